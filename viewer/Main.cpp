// TForm1: the main window's controls, loading a descriptor into the viewer state, and the
// window procedure that takes a descriptor handed over by a second start.
#include "viewer/Main.h"

#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "assets/Pictures.h"
#include "cdlocation/CdLocation.h"
#include "platform/Atoms.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "platform/WinPath.h"
#include "ui/Application.h"
#include "viewer/NumberFormat.h"
#include "viewer/Startup.h"

TForm1* Form1 = nullptr;

namespace {

// Posted, so the items load from the message loop once the current handler (or box) is done.
void LoadPendingDescriptorsLater() {
    if (Form1)
        Form1->LoadPendingDescriptors();
}

} // namespace

namespace {

using cdlocation::Section;

ui::Bitmap picture(std::string_view name) {
    std::span<const unsigned char> bytes = assets::picture(name);
    return ui::Bitmap::fromBmp({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// A store of one look: sized by its picture, hidden or placed beyond the client area.
ui::Image* addLook(TForm1& form, const char* name, int left, int top, bool visible) {
    auto* image = form.add<ui::Image>(name);
    image->Picture = picture(name);
    image->SetBounds(left, top, image->Picture.width(), image->Picture.height());
    image->AutoSize = true;
    image->Visible = visible;
    return image;
}

ui::Label* addLabel(TForm1& form, const char* name, int left, int top, int width, int height) {
    auto* label = form.add<ui::Label>(name);
    label->SetBounds(left, top, width, height);
    label->AutoSize = false;
    label->Transparent = true;
    return label;
}

ui::Label* addTitle(TForm1& form, const char* name, int left, int top, ui::Color color) {
    auto* label = addLabel(form, name, left, top, 321, 16);
    label->Alignment = ui::Alignment::Center;
    label->Bold = true;
    label->FontColor = color;
    label->Caption = "Program";
    label->Ellipsis = ui::Ellipsis::AtEnd;  // a long name keeps its beginning
    return label;
}

ImageButton* addButton(TForm1& form, const char* name, int left, int top, int width, int height) {
    auto* button = form.add<ImageButton>(name);
    button->SetBounds(left, top, width, height);
    return button;
}

// The buttons' looks, and the neighbours whose hover look a move onto a button takes away.
// b1 lies apart from the lower buttons: only the background clears it.
void wireButtons(TForm1* f) {
    struct Looks {
        ImageButton* button;
        const ui::Image* hover;
        const ui::Image* pressed;
        std::vector<ImageButton*> neighbours;
    };
    for (const Looks& l : {Looks{f->inst, f->ins_f, f->ins_d, {f->cop}},
                           Looks{f->cop, f->copy_f, f->copy_d, {f->inst, f->spust}},
                           Looks{f->spust, f->spust_f, f->spust_d, {f->cop, f->konec}},
                           Looks{f->konec, f->konec_f, f->konec_d, {f->spust}},
                           Looks{f->b1, f->b1_f, f->b1_d, {}}}) {
        l.button->Background = f->background;
        l.button->HoverLook = l.hover;
        l.button->PressedLook = l.pressed;
        l.button->Neighbours = l.neighbours;
    }
}

template <class Control>
void wireClick(TForm1* form, Control* control, void (TForm1::*click)(ui::Object*)) {
    control->OnClick = [form, click](ui::Object* s) { (form->*click)(s); };
}

// Every hook goes to the member of the same name, as the form's designer wired them.
void wireEvents(TForm1* f) {
    f->background->OnMouseMove = [f](ui::Object* s, ui::ShiftState sh, int x, int y) {
        f->backgroundMouseMove(s, sh, x, y);
    };
    wireClick(f, f->b1, &TForm1::b1Click);
    wireClick(f, f->spust, &TForm1::spustClick);
    wireClick(f, f->cop, &TForm1::copClick);
    wireClick(f, f->konec, &TForm1::konecClick);
    wireClick(f, f->inst, &TForm1::instClick);
    wireClick(f, f->Button1, &TForm1::Button1Click);
    f->OnShow = [f](ui::Object* s) { f->FormShow(s); };
    f->OnKeyDown = [f](ui::Object* s, int& key, ui::ShiftState sh) { f->FormKeyDown(s, key, sh); };
}

// The commands from the keyboard: Tab reaches them in reading order (the change of target
// beside the target line, stop beside the bar, then the buttons left to right) and skips
// those the item does not offer; Enter or space runs the focused one. Escape stops a running
// copy, as the stop button does, and otherwise does nothing: ending the viewer by a stray
// Escape would lose the window the user opened from the CD's pages.
void wireKeyboard(TForm1* f) {
    int order = 0;
    for (ui::Control* c : std::initializer_list<ui::Control*>{f->b1, f->Button1, f->inst, f->cop, f->spust, f->konec}) {
        c->TabStop = true;
        c->TabOrder = ++order;
    }
    f->b1->Available = [f] { return f->CopyEnabled; };
    f->inst->Available = [f] { return !f->SetupCommand.empty(); };
    f->cop->Available = [f] { return f->CopyEnabled; };
    f->spust->Available = [f] { return !f->RunCommand.empty(); };
    f->CancelControl = f->Button1;
}

} // namespace

TForm1::TForm1() : ui::Form("TForm1") {
    Caption = "Tavo Orvana";
    ClientWidth = 400;
    ClientHeight = 238;
    Color = ui::clBtnFace;
    KeyPreview = false;
    Icon = picture("icon");

    background = add<ui::Image>("background");
    background->SetBounds(0, 0, 400, 240);
    background->AutoSize = true;
    background->Picture = picture("background");
    Label6 = addTitle(*this, "Label6", 40, 17, ui::clWhite);
    Label1 = addLabel(*this, "Label1", 14, 66, 377, 13);
    Label2 = addLabel(*this, "Label2", 14, 106, 315, 13);
    // A path that does not fit keeps its end, which names the item.
    Label1->Ellipsis = Label2->Ellipsis = ui::Ellipsis::AtStart;
    Label3 = addLabel(*this, "Label3", 14, 146, 177, 13);
    Label4 = addTitle(*this, "Label4", 39, 16, ui::clBlack);
    Label5 = addLabel(*this, "Label5", 214, 146, 177, 13);
    b1 = addButton(*this, "b1", 335, 95, 60, 30);
    b1_d = addLook(*this, "b1_d", 584, 8, false);
    copy_f = addLook(*this, "copy_f", 472, 8, false);
    copy_d = addLook(*this, "copy_d", 472, 16, false);
    spust_f = addLook(*this, "spust_f", 472, 72, false);
    spust_d = addLook(*this, "spust_d", 472, 80, false);
    konec_f = addLook(*this, "konec_f", 472, 136, false);
    konec_d = addLook(*this, "konec_d", 472, 144, false);
    spust_i = addLook(*this, "spust_i", 472, 88, false);
    spust = addButton(*this, "spust", 210, 206, 89, 27);
    copy_i = addLook(*this, "copy_i", 472, 24, true);
    cop = addButton(*this, "cop", 110, 206, 83, 27);
    konec = addButton(*this, "konec", 310, 206, 83, 27);
    b1_f = addLook(*this, "b1_f", 584, 16, true);
    inst = addButton(*this, "inst", 10, 206, 79, 27);
    ins_d = addLook(*this, "ins_d", 472, 192, true);
    ins_f = addLook(*this, "ins_f", 472, 208, true);
    ins_i = addLook(*this, "ins_i", 472, 224, true);

    Button1 = add<ui::Panel>("Button1");
    Button1->SetBounds(349, 177, 41, 14);
    Button1->Caption = "stop";
    Button1->Visible = false;
    Gauge1 = add<ui::ProgressBar>("Gauge1");
    Gauge1->SetBounds(11, 178, 379, 14);
    Gauge1->Min = 0;
    Gauge1->Max = 100;

    XCopy1.CheckSrcSize = true;
    XCopy1.Stop = false;
    XCopy1.OnZmenaSize = [this](TXCopy* s, int64_t max, int64_t cur) { XCopy1ZmenaSize(s, max, cur); };

    wireButtons(this);
    wireEvents(this);
    wireKeyboard(this);
    // Items that waited for a message box to close are handed on when it has.
    platform::setMessageBoxClosedHandler([] { ui::application().post(LoadPendingDescriptorsLater); });
}

TForm1::~TForm1() { platform::setMessageBoxClosedHandler({}); }

namespace {

// The picture of an unavailable command. It is painted again even when it is the picture
// the button had: a look drawn on the canvas meanwhile (the normal look of a release) may
// cover it.
void showDisabledLook(TForm1& f, ui::Image* button, const ui::Image* look) {
    button->Picture = look->Picture;
    if (f.peer())
        f.invalidate(button->BoundsRect());
}

// The Windows 95 commands count only on Windows 95 and only when given, else the Windows 3.1
// ones; an unavailable command shows its disabled picture.
void chooseCommands(TForm1& f) {
    if (f.WindowsVersion() < 3.95 || f.Run95.empty()) {
        if (!f.Run31.empty()) {
            f.Win95Run = false;
            f.RunCommand = f.Run31;
        } else {
            f.RunCommand.clear();
            showDisabledLook(f, f.spust, f.spust_i);
        }
    } else {
        f.Win95Run = true;
        f.RunCommand = f.Run95;
    }
    // The version is asked again, as the profile may have changed in between.
    if (f.WindowsVersion() >= 3.95 && !f.Setup95.empty())
        f.SetupCommand = f.Setup95;
    else if (!f.Setup31.empty())
        f.SetupCommand = f.Setup31;
    else {
        f.SetupCommand.clear();
        showDisabledLook(f, f.inst, f.ins_i);
    }
}

// Starts the item's program at once and tells the viewer to end; no window is needed.
bool runImmediately(TForm1& f) {
    using namespace platform::winpath;
    f.LaunchPath = !f.RunCommand.empty() ? f.RunCommand : f.SetupCommand;
    if (f.LaunchPath.empty()) {
        ui::application().Terminate();
        return false;
    }
    if (!f.SrcPath.empty()) {
        f.SrcPath = includeTrailingBackslash(f.SrcPath);
        f.LaunchPath = f.SrcPath + f.LaunchPath;
    }
    if (f.Win95Run && !f.ParamText.empty() && hasFileExtension(f.ParamText))
        f.ParamText = "\"" + f.ParamText + "\"";
    // The viewer ends all the same; a failed start is reported and gives a failure status.
    // The texts go whole to the shell; cutting a path to a fixed buffer would only start the
    // wrong file.
    if (int result = platform::shellOpen(extractFileName(f.LaunchPath), f.ParamText, extractFilePath(f.LaunchPath));
        result <= 32)
        f.ReportFailedStart(f.LaunchPath, result);
    ui::application().Terminate();
    return false;
}

// The default target base folder: the CD's proposal (maincd.ini) replaces an empty profile
// value or one of the "c:\tavo_..." kind, even with an empty text; any other folder stays.
void updateTargetBase() {
    std::string proposed = platform::getPrivateProfileString("ORV", "path", "", 256, MainCdIniPath());
    std::string current = platform::getProfileString(Section, "path", "", 256);
    if (current.empty() || platform::lowerCase(current.substr(0, 8)) == "c:\\tavo_") {
        // A profile that cannot be written keeps its old value, which the next read shows;
        // the window reports nothing here.
        (void)platform::writeProfileString(Section, "path", proposed);
    }
}

void loadNormal(TForm1& f) {
    if (!f.TargetName.empty())
        f.CopyEnabled = true;
    else
        showDisabledLook(f, f.cop, f.copy_i);
    if (!f.SrcPath.empty()) {
        if (!platform::fileExists(f.SrcPath))
            f.SrcPath = platform::winpath::includeTrailingBackslash(f.SrcPath);
        f.Label1->Caption = f.SrcPath;
        updateTargetBase();
        // The separator is added without looking at the end of the base: "C:\" gives "C:\\Demo".
        f.Label2->Caption = platform::getProfileString(Section, "path", "", 256) + "\\" + f.TargetName;
        f.RefreshSourceSize();
    }
    // The buttons' looks and hover marks are reset as moves over them would: each available
    // one shows its hover look for a moment and ends with its normal look and no mark.
    f.backgroundMouseMove(&f, ui::ssShift, 0, 0);
    f.spust->hover();
    f.inst->hover();
    f.cop->hover();
    f.backgroundMouseMove(&f, ui::ssShift, 0, 0);
}

} // namespace

double TForm1::WindowsVersion() {
    // Only two characters are read, so "32bit" counts as 32 and "95" as Windows 3.1.
    return platform::getProfileString(Section, "Windows", "16", 3) == "32" ? 3.95 : 3.1;
}

std::string TForm1::SourcePath() const {
    if (AloneMode == "2") {
        if (!RunCommand.empty())
            return SrcPath + RunCommand;
        if (!SetupCommand.empty())
            return SrcPath + SetupCommand;
    }
    return SrcPath;
}

void TForm1::RefreshSourceSize() {
    const std::string path = SourcePath();
    if (ScanRunning)
        return;  // cannot happen: loads wait while a scan runs
    // A file is measured at once: one that cannot be measured is reported before any window.
    if (ScanAfterShow && platform::directoryExists(path)) {
        ScanAfterShow = false;
        ScanRunning = true;
        ui::application().post([this, path] {
            // The window is painted before the first folder is listed.
            ui::application().ProcessMessages();
            MeasureSource(path);
            UpdateFreeSpace();
        });
        return;
    }
    ScanAfterShow = false;
    MeasureSource(path);
}

void TForm1::MeasureSource(const std::string& path) {
    ScanRunning = true;
    struct ScanEnd {
        TForm1& form;
        ~ScanEnd() { form.ScanRunning = false; }
    } scanEnd{*this};
    try {
        SourceSize = static_cast<double>(XCopy1.ScanSource(path));
    } catch (const ScanAbandoned&) {
        return;
    }
    try {
        Label3->Caption = FormatBajtu(SourceSize);
    } catch (const std::range_error&) {
        // A size that cannot be formatted leaves the previous line; nothing is reported.
    }
    // Items handed over during the scan load now, in the order they came.
    if (!PendingDescriptors.empty())
        ui::application().post(LoadPendingDescriptorsLater);
}

void ProcessMessagesDuringWork() {
    ui::application().ProcessMessagesDuringWork();
    if (Form1 && Form1->ScanRunning && ui::application().Terminated())
        throw ScanAbandoned();
}

bool TForm1::LoadDescriptor(const std::string& path) {
    using namespace platform::winpath;
    // Reads one key of the descriptor; a missing file or key reads as empty.
    auto key = [&path](std::string_view name) {
        return platform::getPrivateProfileString("install", name, "", 2048, path);
    };

    CopyEnabled = false;
    Win95Run = false;
    AloneMode.clear();
    ParamText.clear();
    SrcPath.clear();
    ItemName.clear();
    LaunchPath.clear();
    TargetName.clear();

    SrcPath = key("src");
    TargetName = key("tgt");
    AloneMode = key("alone");
    ParamText = key("param");
    ItemName = key("name");
    // The number format of the whole program ("," for thousands) is fixed in FormatBajtu.
    Label4->Caption = ItemName;
    Label6->Caption = ItemName;

    cdlocation::CdLocation location = cdlocation::viewerCdLocation();
    if (AloneMode == "3")
        location.root = "\\";
    const std::string cdBase = location.path();
    if (!SrcPath.empty())
        SrcPath = SrcPath == "\\" ? cdBase : cdBase + SrcPath;
    if (!ParamText.empty() && hasFileExtension(ParamText))
        ParamText = cdBase + ParamText;

    Run31 = key("3r");
    Run95 = key("95r");
    Setup31 = key("3s");
    Setup95 = key("95s");
    chooseCommands(*this);

    if (AloneMode == "1")
        return runImmediately(*this);
    loadNormal(*this);
    return true;
}

bool TForm1::WndProc(uint32_t msg, uintptr_t, intptr_t lParam, bool* taken) {
    if (taken)
        *taken = false;
    // Registered anew for every message: the number is the one the second start used.
    uint32_t nextInstance = NextInstanceMessage();
    if (nextInstance == 0 || msg != nextInstance)
        return false;
    // 255 with the terminating zero: names of up to 254 characters arrive whole.
    uint16_t atom = static_cast<uint16_t>(lParam & 0xFFFF);
    char buffer[256] = {};
    if (platform::globalGetAtomName(atom, buffer, 255) > 0) {
        std::string name(buffer);
        // A name of 255 characters does not fit: loading its first 254 would open another
        // file, so the window keeps its item, as with a path too long for an atom at all.
        char whole[257] = {};
        if (name.size() == 254 && platform::globalGetAtomName(atom, whole, sizeof whole) > 254)
            return true;
        // A viewer that is ending shows no further item: it is left to the second start,
        // which starts a viewer of its own once this one has gone. A run-immediately item
        // needs no window and is still taken.
        if (ui::application().Terminated() &&
            platform::getPrivateProfileString("install", "alone", "", 2048, name) != "1")
            return true;
        if (taken)
            *taken = true;
        // A running copy works through XCopy1's folder list, total and target, which a load
        // would replace, and a running scan is making them; an open message box speaks of the
        // item shown now. Such items wait, in order, behind any that wait already.
        if (CopyRunning || ScanRunning || platform::openMessageBoxes() > 0 || !PendingDescriptors.empty()) {
            PendingDescriptors.push_back(name);
            if (!CopyRunning && !ScanRunning)
                ui::application().post(LoadPendingDescriptorsLater);
        } else {
            LoadDescriptor(name);  // the result is not needed: a run-immediately item ends us
        }
    }
    return true;
}

void TForm1::backgroundMouseMove(ui::Object*, ui::ShiftState, int, int) {
    for (ImageButton* b : {b1, cop, inst, spust, konec})
        b->clearHover();
}

void TForm1::FormKeyDown(ui::Object*, int&, ui::ShiftState) {
    // Any key, including the one a second start posts, brings the window back from the task bar.
    ui::application().Restore();
}

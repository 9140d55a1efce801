// The window commands of TForm1: copy, run, install, exit, change of target, stop, progress,
// and the free-space line.
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Disk.h"
#include "platform/Machine.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "platform/WinPath.h"
#include "ui/Application.h"
#include "viewer/Main.h"
#include "viewer/NumberFormat.h"
#include "viewer/Sel.h"

namespace {

// Starts a program or opens a document through the shell. The texts go whole, also beyond
// the 255 characters that fixed buffers once held: cutting a path would start another file.
// The caller ends the viewer either way; a start that failed is reported and makes the
// viewer end with a failure status.
void OpenThroughShell(TForm1& form, const std::string& file, const std::string& parameters, const std::string& folder) {
    int result = platform::shellOpen(file, parameters, folder, platform::ShowWindow::Normal);
    if (result <= 32)
        form.ReportFailedStart(platform::winpath::includeTrailingBackslash(folder) + file, result);
}

// Position of the progress bar, 0 to 100 (more shows a full bar): cur div (max div 100).
// Totals below 100 bytes would divide by zero; they show an empty bar until the end and a
// full one there. On 64-bit sizes the formula stays within 0..100 for items over 2 GiB and
// gives the same positions as on 32-bit counters below that.
int ProgressPosition(int64_t max, int64_t cur) {
    int64_t step = max / 100;
    if (step <= 0)
        return cur >= max ? 100 : 0;
    return int(cur / step);
}

// Why the shell could not start a program, for the user (code page 1250).
std::string FailedStartReason(int result) {
    switch (result) {
    case 2:
        return platform::fromUtf8("soubor neexistuje.");
    case 3:
        return platform::fromUtf8("jeho složka neexistuje.");
    case 5:
        return platform::fromUtf8("přístup byl odepřen.");
    case 0:
    case 8:
        return platform::fromUtf8("nedostatek paměti.");
    case 11:
        return platform::fromUtf8("soubor není platný program.");
    case 27:
    case 31:
        // On Linux also a Windows program where wine is missing, or a document without xdg-open.
        return platform::fromUtf8("chybí program, který by soubor spustil nebo otevřel.");
    default:
        return platform::fromUtf8("chyba ") + std::to_string(result) + ".";
    }
}

} // namespace

void TForm1::ReportFailedStart(const std::string& program, int result) {
    std::string reason = platform::shellOpenAdvice(program, result);
    if (reason.empty())
        reason = result == 2   ? "the file does not exist"
                 : result == 3 ? "its folder does not exist"
                               : "nothing can start it (error " + std::to_string(result) + ")";
    std::cerr << "orvana: cannot start " << platform::toUtf8(program) << ": " << reason << "\n";
    StartFailed = true;
    // Started from a browser or a file manager, nobody reads standard error: the user is
    // told in a box as well.
    platform::messageBox(platform::fromUtf8("Program ") + platform::shownPath(program) +
                             platform::fromUtf8(" nelze spustit: ") + FailedStartReason(result),
                         platform::fromUtf8("Chyba"), platform::MessageBoxButtons::Ok,
                         platform::MessageBoxIcon::Error);
}

// A window shown while its item is still measured gets the free space with the size.
void TForm1::FormShow(ui::Object*) {
    if (!ScanRunning)
        UpdateFreeSpace();
}

void TForm1::UpdateFreeSpace() {
    try {
        // The dialog's drive box goes back to drive c:, and its space is the one that counts,
        // wherever the target lies.
        if (Form2)
            Form2->DriveComboBox1->SetDrive('c');
        FreeSpace = double(platform::freeSpace('c'));
    } catch (const std::runtime_error&) {
        // A machine without drive c:: no space to offer, so every copy is refused.
        FreeSpace = -1;
    }
    if (FreeSpace < 0) {
        Label5->Caption = "?";
        return;
    }
    try {
        Label5->Caption = FormatBajtu(FreeSpace);
    } catch (const std::exception&) {
        Label5->Caption = "?";
    }
}

void TForm1::copClick(ui::Object*) {
    // The copy processes messages after each block, and the no-space message leaves the window
    // usable: a second click must not start a second copy.
    if (Gauge1->Tag != 0)
        return;
    // The copy needs the item's size and folder list, which the scan is still making.
    if (ScanRunning)
        return;
    Gauge1->Tag = 1;
    CopyRunning = true;
    try {
        RunCopyCommand();
    } catch (...) {
        // The error leaves the busy mark set and reaches the error report; items handed over
        // during the copy are shown once that report has been closed.
        CopyRunning = false;
        throw;
    }
    CopyRunning = false;
    UpdateFreeSpace();
    Gauge1->Tag = 0;
    // Loaded only now, with the busy mark clear, so the new item's copy button works. A
    // descriptor that came during the no-space message is loaded the same way.
    LoadPendingDescriptors();
}

void TForm1::LoadPendingDescriptors() {
    while (!PendingDescriptors.empty()) {
        if (CopyRunning || ScanRunning || platform::openMessageBoxes() > 0)
            return;  // the end of the copy, scan or box hands them on
        std::string next = std::move(PendingDescriptors.front());
        PendingDescriptors.pop_front();
        // A viewer that is ending shows no further item, but a run-immediately item needs no
        // window: its program is still started.
        if (ui::application().Terminated() &&
            platform::getPrivateProfileString("install", "alone", "", 2048, next) != "1")
            continue;
        // The bar of a finished copy is full and wider than its frame; the next item's copy
        // starts from the layout again. A failed copy keeps its bar, as it keeps its busy mark.
        if (Gauge1->Tag == 0) {
            Gauge1->Position = 0;
            Gauge1->Width = 379;
        }
        LoadDescriptor(next);
    }
}

// The copy command from the free-space refresh to the end of the copy; an error leaves it at
// once.
void TForm1::RunCopyCommand() {
    UpdateFreeSpace();
    if (CopyEnabled) {
        if (SourceSize >= FreeSpace) {
            platform::messageBox(platform::fromUtf8("Na cílové jednotce není dostatek volné kapacity."),
                                 platform::fromUtf8("Upozornění"), platform::MessageBoxButtons::Ok,
                                 platform::MessageBoxIcon::Information);
        } else {
            Gauge1->Width = 343;
            Button1->Visible = true;
            // An error leaves here at once: busy mark set, stop button shown, the viewer
            // running, and the application's error report shows the message.
            XCopy1.CopyTree(SourcePath(), Label2->Caption);
            Button1->Visible = false;
            Gauge1->Width = 385;
            // A descriptor handed over during the copy waits for it; when one came, the
            // window shows that item instead of ending (unless something else asked to end).
            if (PendingDescriptors.empty() || ui::application().Terminated())
                ui::application().Terminate();
        }
    }
}

void TForm1::spustClick(ui::Object*) {
    if (RunCommand.empty())
        return;
    if (Win95Run && !ParamText.empty())
        ParamText = "\"" + ParamText + "\"";
    // The folder comes from the source line, which keeps the previous item's source after a
    // load without src.
    OpenThroughShell(*this, platform::winpath::extractFileName(RunCommand), ParamText,
                     platform::winpath::extractFilePath(Label1->Caption.get() + RunCommand));
    ui::application().Terminate();
}

void TForm1::instClick(ui::Object*) {
    if (SetupCommand.empty())
        return;
    OpenThroughShell(*this, platform::winpath::extractFileName(SetupCommand), std::string(),
                     platform::winpath::extractFilePath(Label1->Caption.get() + SetupCommand));
    ui::application().Terminate();
}

void TForm1::konecClick(ui::Object*) { ui::application().Terminate(); }

void TForm1::b1Click(ui::Object*) {
    if (!CopyEnabled)
        return;
    // A name typed earlier survives: only an empty box gets the item's target name.
    if (Form2->Edit1->Text().empty())
        Form2->Edit1->SetText(TargetName);
    Form2->Show();
    Form2->BringToFront();
}

void TForm1::Button1Click(ui::Object*) {
    XCopy1.Stop = true;
    Gauge1->Position = 0;
    cop->Hovered = false;
}

void TForm1::XCopy1ZmenaSize(TXCopy*, int64_t max, int64_t cur) { Gauge1->Position = ProgressPosition(max, cur); }

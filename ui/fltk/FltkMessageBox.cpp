// Message boxes as small FLTK windows, answered in a nested loop so other windows stay usable.
#include "ui/fltk/FltkMessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

// X11 defines None as a macro, which would hide MessageBoxIcon::None.
#undef None

#include <algorithm>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "ui/Application.h"
#include "ui/Backend.h"
#include "ui/Form.h"
#include "ui/TextFit.h"
#include "ui/fltk/FltkWindow.h"
#include "ui/fltk/X11Desktop.h"

namespace ui {
namespace {

using platform::MessageBoxButtons;
using platform::MessageBoxIcon;
using platform::MessageBoxResult;

struct Answer {
    bool given = false;
    MessageBoxResult result = MessageBoxResult::Ok;
};

struct Choice {
    Answer* answer;
    MessageBoxResult result;
};

void chosen(Fl_Widget*, void* data) {
    auto* c = static_cast<Choice*>(data);
    c->answer->given = true;
    c->answer->result = c->result;
}

// A push button that Enter presses as well as space, while it has the focus.
class BoxButton : public Fl_Button {
public:
    BoxButton(int x, int y, int w, int h, const char* label) : Fl_Button(x, y, w, h, label) {}
    int handle(int event) override {
        if (event == FL_KEYBOARD && Fl::focus() == this &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            do_callback();
            return 1;
        }
        return Fl_Button::handle(event);
    }
};

struct CloseRule {
    Choice* choice;
    bool escapeCloses;
};

// The close box answers as the last button would; Escape only where that button is OK (a
// Yes/No question has no cancel to fall back on).
void closed(Fl_Widget*, void* data) {
    auto* rule = static_cast<CloseRule*>(data);
    bool escape = (Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD) && Fl::event_key() == FL_Escape;
    if (escape && !rule->escapeCloses)
        return;
    chosen(nullptr, rule->choice);
}

std::vector<Fl_Window*>& openBoxes() {
    static std::vector<Fl_Window*> boxes;
    return boxes;
}

// The main form's window when it is on the screen: the box is kept above it.
Fl_Window* mainWindow() {
    Form* main = application().MainForm();
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (main && FltkWindow::formOf(w) == main && w->visible())
            return w;
    return nullptr;
}

// "@" starts a symbol in an FLTK label; doubled it stands for itself.
std::string literalLabel(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '@')
            out += '@';
    }
    return out;
}

} // namespace

const char* windowClassOr(const char* fallback) {
    const std::string& own = application().WindowClass;
    return own.empty() ? fallback : own.c_str();
}

void markAsDialog(Fl_Window* window, Fl_Window* owner) {
    Window xid = fl_xid(window);
    // Set right after FLTK asked for the window to be mapped: window managers follow changes
    // of these properties. (Mapping it again instead loses the keyboard focus where there is
    // no window manager.)
    if (owner && owner->shown())
        XSetTransientForHint(fl_display, xid, fl_xid(owner));
    Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
    // Move and close only, so no minimise or maximise button either where the window manager
    // gives dialogs those (the usual Motif hints: flags, functions, decorations).
    long hints[5] = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
    Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    // A window of its owner has no taskbar entry of its own. A box without a window on the
    // screen keeps its entry, as on Windows: it is all the program shows, and must not be
    // lost behind other windows.
    if (owner && owner->shown())
        skipTaskbar(window);
    XFlush(fl_display);
}

void raiseMessageBoxes() {
    for (Fl_Window* box : openBoxes())
        if (box->shown())
            XRaiseWindow(fl_display, fl_xid(box));
    if (!openBoxes().empty())
        XFlush(fl_display);
}

namespace {

// The text of a box (UTF-8) broken into lines no wider than maxText pixels, and its size.
struct BoxText {
    std::string lines;
    int width = 0, height = 0;
};

BoxText boxText(std::string_view text, int maxText, ScaleFactor k) {
    // Broken here rather than by the label, which breaks only at blanks: a long path without
    // one would run past the box's edge.
    fl_font(FL_HELVETICA, k.px(12));
    std::vector<std::string> lines = wrapText(platform::toUtf8(text), maxText, [](std::string_view t) {
        return int(fl_width(t.data(), int(t.size())) + 0.999);
    });
    BoxText out;
    for (size_t i = 0; i < lines.size(); ++i)
        out.lines += (i ? "\n" : "") + lines[i];
    fl_measure(out.lines.c_str(), out.width, out.height, 0);
    return out;
}

// The sign of an error or of an information, and the text beside it, in the window being built.
void addContent(const BoxText& text, MessageBoxIcon icon, int iconW, ScaleFactor k) {
    if (icon != MessageBoxIcon::None) {
        auto* sign = new Fl_Box(FL_OVAL_BOX, k.px(16), k.px(16), k.px(32), k.px(32),
                                icon == MessageBoxIcon::Error ? "X" : "i");
        sign->color(icon == MessageBoxIcon::Error ? FL_RED : FL_BLUE);
        sign->labelcolor(FL_WHITE);
        sign->labelfont(FL_HELVETICA_BOLD);
        sign->labelsize(k.px(18));
    }
    auto* message = new Fl_Box(k.px(16) + iconW, k.px(16), text.width + k.px(8), std::max(text.height, k.px(32)));
    message->copy_label(literalLabel(text.lines).c_str());
    message->labelsize(k.px(12));
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
}

// The buttons of a box (OK alone, or Ano and Ne), the answer they give, and what the close
// box answers. The callbacks point into it, so it stays where it was made.
struct BoxButtons {
    BoxButtons() = default;
    BoxButtons(const BoxButtons&) = delete;
    BoxButtons& operator=(const BoxButtons&) = delete;

    Answer answer;
    Choice ok{&answer, MessageBoxResult::Ok}, yes{&answer, MessageBoxResult::Yes}, no{&answer, MessageBoxResult::No};
    CloseRule rule{&ok, true};
    Fl_Button* first = nullptr;  // the one in the focus when the box comes

    void add(MessageBoxButtons buttons, int width, int height, ScaleFactor k) {
        int by = height - k.px(38);
        if (buttons == MessageBoxButtons::Ok) {
            first = new BoxButton((width - k.px(80)) / 2, by, k.px(80), k.px(26), "OK");
            first->callback(chosen, &ok);
        } else {
            first = new BoxButton(width / 2 - k.px(88), by, k.px(80), k.px(26), "Ano");
            auto* second = new BoxButton(width / 2 + k.px(8), by, k.px(80), k.px(26), "Ne");
            second->labelsize(k.size(FL_NORMAL_SIZE));
            first->callback(chosen, &yes);
            second->callback(chosen, &no);
            rule = {&no, false};
        }
        first->labelsize(k.size(FL_NORMAL_SIZE));
    }
};

// Shows the finished box centred on the screen, above the main window, with the keyboard;
// then runs the program's events until it is answered or closed.
void showAndWait(Fl_Window& window, BoxButtons& choices) {
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    window.position(sx + (sw - window.w()) / 2, sy + (sh - window.h()) / 2);
    Fl_Window* owner = mainWindow();
    window.show();
    // The box has no owner in the programs' sense, but a window manager keeps it above the
    // main window only when told that it belongs to it.
    markAsDialog(&window, owner);
    centreFrame(&window);
    openBoxes().push_back(&window);
    raiseMessageBoxes();
    // As on Windows, a new box has the keyboard, its first button in the focus; also where
    // no window manager hands the focus to new windows.
    choices.first->take_focus();
    // Not modal: the other windows keep getting their events while this one waits.
    while (!choices.answer.given && window.shown()) {
        application().backend().processEvents(true);
        application().ProcessMessages();
    }
    openBoxes().erase(std::find(openBoxes().begin(), openBoxes().end(), &window));
    window.hide();
}

} // namespace

MessageBoxResult fltkMessageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons,
                                MessageBoxIcon icon) {
    // Sizes in pixels of scale 1, times the desktop's scale.
    const ScaleFactor k{std::max(1.0, application().Scale)};
    int iconW = icon == MessageBoxIcon::None ? 0 : k.px(48);
    // Long texts wrap, as on Windows, at a width that keeps the box on a 640-pixel screen.
    const BoxText body = boxText(text, k.px(maxMessageBoxWidth - 40) - iconW, k);
    int width = std::min(k.px(maxMessageBoxWidth), std::max(k.px(220), iconW + body.width + k.px(40)));
    int height = std::max(body.height, k.px(32)) + k.px(70);

    Fl_Window window(width, height);
    window.copy_label(platform::toUtf8(caption).c_str());
    window.xclass(windowClassOr("OrvanaMessage"));
    addContent(body, icon, iconW, k);
    BoxButtons choices;
    choices.add(buttons, width, height, k);
    window.callback(closed, &choices.rule);
    window.end();
    window.size_range(width, height, width, height);
    showAndWait(window, choices);
    if (choices.answer.given)
        return choices.answer.result;
    return buttons == MessageBoxButtons::Ok ? MessageBoxResult::Ok : MessageBoxResult::No;
}

} // namespace ui

// Message boxes as small FLTK windows, answered in a nested loop so other windows stay usable.
#include "ui/fltk/FltkMessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

// X11 defines None as a macro, which would hide MessageBoxIcon::None.
#undef None

#include <algorithm>
#include <string>

#include "platform/CodePage.h"
#include "ui/Application.h"
#include "ui/Backend.h"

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

// The close box answers as the last button would; Escape answers nothing.
void closed(Fl_Widget*, void* data) {
    if ((Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD) && Fl::event_key() == FL_Escape)
        return;
    chosen(nullptr, data);
}

} // namespace

MessageBoxResult fltkMessageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons,
                                MessageBoxIcon icon) {
    std::string body = platform::toUtf8(text);
    std::string title = platform::toUtf8(caption);
    fl_font(FL_HELVETICA, 12);
    int tw = 0, th = 0;
    fl_measure(body.c_str(), tw, th, 0);
    int iconW = icon == MessageBoxIcon::None ? 0 : 48;
    int width = std::max(220, iconW + tw + 40), height = std::max(th, 32) + 70;

    Fl_Window window(width, height);
    window.copy_label(title.c_str());
    window.xclass("OrvanaMessage");
    if (icon != MessageBoxIcon::None) {
        auto* sign = new Fl_Box(FL_OVAL_BOX, 16, 16, 32, 32, icon == MessageBoxIcon::Error ? "X" : "i");
        sign->color(icon == MessageBoxIcon::Error ? FL_RED : FL_BLUE);
        sign->labelcolor(FL_WHITE);
        sign->labelfont(FL_HELVETICA_BOLD);
        sign->labelsize(18);
    }
    auto* message = new Fl_Box(16 + iconW, 16, tw + 8, std::max(th, 32));
    message->copy_label(body.c_str());
    message->labelsize(12);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);

    Answer answer;
    Choice ok{&answer, MessageBoxResult::Ok}, yes{&answer, MessageBoxResult::Yes}, no{&answer, MessageBoxResult::No};
    int by = height - 38;
    if (buttons == MessageBoxButtons::Ok) {
        auto* b = new Fl_Button((width - 80) / 2, by, 80, 26, "OK");
        b->callback(chosen, &ok);
        window.callback(closed, &ok);
    } else {
        auto* b1 = new Fl_Button(width / 2 - 88, by, 80, 26, "Ano");
        auto* b2 = new Fl_Button(width / 2 + 8, by, 80, 26, "Ne");
        b1->callback(chosen, &yes);
        b2->callback(chosen, &no);
        window.callback(closed, &no);
    }
    window.end();
    window.size_range(width, height, width, height);
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    window.position(sx + (sw - width) / 2, sy + (sh - height) / 2);
    window.show();
    // Not modal: the other windows keep getting their events while this one waits.
    while (!answer.given && window.shown()) {
        application().backend().processEvents(true);
        application().ProcessMessages();
    }
    window.hide();
    return answer.given ? answer.result : (buttons == MessageBoxButtons::Ok ? MessageBoxResult::Ok : MessageBoxResult::No);
}

} // namespace ui

// Label control.
#include "ui/Label.h"

#include "ui/Application.h"
#include "ui/Backend.h"
#include "ui/Painter.h"
#include "platform/CodePage.h"

namespace ui {

std::string Label::shownText() const {
    std::string text = platform::toUtf8(Caption);
    if (Ellipsis == ui::Ellipsis::Clip || !application().initialized())
        return text;
    const Backend& backend = application().backend();
    return fitText(text, Width, Ellipsis, [&](std::string_view t) { return backend.textSize(t, Bold).width; });
}

bool Label::cut() const { return Ellipsis != ui::Ellipsis::Clip && shownText() != platform::toUtf8(Caption); }

void Label::paint(Painter& p) const {
    Rect r = BoundsRect();
    if (!Transparent)
        p.fillRect(r, Color);
    p.drawText(r, shownText(), Alignment, Bold, FontColor);
}

std::string Label::hint() const { return cut() ? platform::toUtf8(Caption) : std::string(); }

void Label::adjustSize() {
    if (!AutoSize || !application().initialized())
        return;
    BackendKind backend = application().backend().kind();
    if (!measured_ || measured_->caption != Caption || measured_->bold != Bold || measured_->backend != backend) {
        Size s = application().backend().textSize(platform::toUtf8(Caption), Bold);
        measured_ = Measure{Caption, Bold, backend, s.width, s.height};
    }
    Width = measured_->width;
    Height = measured_->height;
}

} // namespace ui

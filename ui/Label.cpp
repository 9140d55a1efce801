// Label control.
#include "ui/Label.h"

#include "ui/Application.h"
#include "ui/Backend.h"
#include "platform/CodePage.h"

namespace ui {

std::string Label::paintKey() const {
    return Control::paintKey() + "|" + std::to_string(int(Alignment)) + (Bold ? "b" : "n") +
           (Transparent ? "t" : "o") + std::to_string(FontColor) + "," + std::to_string(Color) + "|" + Caption;
}

void Label::adjustSize() {
    if (!AutoSize || !application().initialized())
        return;
    Size s = application().backend().textSize(platform::toUtf8(Caption), Bold);
    Width = s.width;
    Height = s.height;
}

} // namespace ui

// The viewer's image buttons: their looks and hover marks.
#include "viewer/ImageButton.h"

#include "ui/Form.h"

ImageButton::ImageButton(ui::Form& owner, std::string name) : ui::Image(owner, std::move(name)) {
    // Every mouse button presses and releases; only the left one also clicks.
    OnMouseDown = [this](ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { press(); };
    OnMouseMove = [this](ui::Object*, ui::ShiftState, int, int) { hover(); };
    OnMouseUp = [this](ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { release(); };
}

void ImageButton::hover() {
    if (reacts()) {
        if (!Hovered)
            drawLook(*HoverLook);
        Hovered = true;
    }
    for (ImageButton* neighbour : Neighbours)
        neighbour->clearHover();
}

void ImageButton::press() {
    if (reacts())
        drawLook(*PressedLook);
}

void ImageButton::release() {
    if (reacts())
        drawNormal();
}

void ImageButton::clearHover() {
    if (!Hovered)
        return;
    release();
    Hovered = false;
}

void ImageButton::drawLook(const ui::Image& look) { owner().Canvas.draw(Left, Top, look.Picture); }

void ImageButton::drawNormal() { owner().Canvas.copyRect(BoundsRect(), Background->Picture, BoundsRect()); }

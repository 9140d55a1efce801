// An image button of the viewer's window: it draws its hover and pressed looks straight onto
// the window and brings back its normal look from the background picture beneath it.
#pragma once

#include <string>
#include <vector>

#include "ui/Image.h"

class ImageButton : public ui::Image {
public:
    // Takes its own mouse moves, presses and releases.
    ImageButton(ui::Form& owner, std::string name);

    // Its looks. The normal one is the button's rectangle of Background, which lies at 0, 0;
    // the hover and pressed looks are drawn whole at the button's corner. Whether the button
    // reacts at all is Available (unset: always). Picture, when set, is the disabled look.
    const ui::Image* Background = nullptr;
    const ui::Image* HoverLook = nullptr;
    const ui::Image* PressedLook = nullptr;
    // The buttons whose hover look a move onto this one takes away, in this order.
    std::vector<ImageButton*> Neighbours;
    // The hover mark: set when the hover look has been drawn; a release keeps it, so the
    // hover look is not drawn again until a move elsewhere has cleared the mark.
    bool Hovered = false;

    // The pointer moved onto the button: the hover look once per mark, then the neighbours
    // are cleared, also when the button itself does not react.
    void hover();
    void press();
    // The normal look, when the button reacts.
    void release();
    // Back to the normal look when the hover look is up, and the mark cleared.
    void clearHover();

private:
    bool reacts() const { return !Available || Available(); }
    // Drawing straight onto the window: what a larger look drew beside the button stays
    // until the window repaints there.
    void drawLook(const ui::Image& look);
    void drawNormal();
};

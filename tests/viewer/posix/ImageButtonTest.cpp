// The image buttons: hover and pressed looks on the canvas, normal looks copied back from the
// background, hover marks and the clearing of neighbours.
#include <algorithm>
#include <array>

#include "ViewerWindows.h"

using namespace viewertest;

namespace {

// The five buttons in a fixed order for the tables: inst, cop, spust, konec, b1.
struct Looks {
    ImageButton* button;
    ui::Image* hover;
    ui::Image* pressed;
};
std::array<Looks, 5> buttons() {
    return {{{Form1->inst, Form1->ins_f, Form1->ins_d},
             {Form1->cop, Form1->copy_f, Form1->copy_d},
             {Form1->spust, Form1->spust_f, Form1->spust_d},
             {Form1->konec, Form1->konec_f, Form1->konec_d},
             {Form1->b1, Form1->b1_f, Form1->b1_d}}};
}

// A pixel inside the button's rectangle where the look differs from the background, so that
// the window shows which of the two is up.
bool tellingPixel(ui::Control* b, const ui::Bitmap& look, int& x, int& y) {
    for (y = b->Top; y < b->Top + std::min(b->Height, look.height()); ++y)
        for (x = b->Left; x < b->Left + std::min(b->Width, look.width()); ++x)
            if (look.pixel(x - b->Left, y - b->Top) != Form1->background->Picture.pixel(x, y))
                return true;
    return false;
}

bool shows(ui::Control* b, const ui::Bitmap& look) {
    int x, y;
    EXPECT_TRUE(tellingPixel(b, look, x, y)) << b->Name;
    return Form1->pixel(x, y) == look.pixel(x - b->Left, y - b->Top);
}

bool showsNormal(ui::Control* b, const ui::Bitmap& look) {
    int x, y;
    EXPECT_TRUE(tellingPixel(b, look, x, y)) << b->Name;
    return Form1->pixel(x, y) == Form1->background->Picture.pixel(x, y);
}

} // namespace

class ImageButtons : public ViewerWindows {};

// Each button before and after, in the order inst, cop, spust, konec, b1: '.' no mark and
// the normal look, 'h' marked with the hover look up, 'r' marked but released (normal look).
TEST_F(ImageButtons, MoveDrawsTheHoverLookAndClearsTheNeighbours) {
    struct Case {
        const char* before;
        const char* over;  // a button's name, or "background"
        const char* after;
    } cases[] = {
        {".....", "cop", ".h..."},       {"h....", "cop", ".h..."},       // cop clears inst
        {"..h..", "cop", ".h..."},       {".h...", "konec", ".h.h."},     // konec leaves cop
        {".h.h.", "spust", "..h.."},     {"..h..", "konec", "...h."},     // konec clears spust
        {".h...", "inst", "h...."},      {"..h..", "inst", "h.h.."},      // inst clears only cop
        {"h...h", "cop", ".h..h"},       {"hh..h", "b1", "hh..h"},        // b1 clears nothing
        {".r...", "cop", ".r..."},       {"...r.", "konec", "...r."},     // released: no new look
        {"hrhhh", "background", "....."}, {".....", "b1", "....h"},
    };
    open("demo.kdx");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " over " + c.over);
        auto all = buttons();
        for (size_t i = 0; i < all.size(); ++i) {
            auto& [b, hover, pressed] = all[i];
            Form1->Canvas.copyRect(b->BoundsRect(), Form1->background->Picture, b->BoundsRect());
            if (c.before[i] == 'h')
                Form1->Canvas.draw(b->Left, b->Top, hover->Picture);
            b->Hovered = c.before[i] != '.';
        }
        ui::Control* target = std::string(c.over) == "background" ? nullptr : Form1->findControl(c.over);
        if (target)
            moveOver(target);
        else
            Form1->mouseMove(0, 5, 5);
        for (size_t i = 0; i < all.size(); ++i) {
            auto& [b, hover, pressed] = all[i];
            SCOPED_TRACE(b->Name);
            EXPECT_EQ(b->Hovered, c.after[i] != '.');
            if (c.after[i] == 'h')
                EXPECT_TRUE(shows(b, hover->Picture));
            else
                EXPECT_TRUE(showsNormal(b, hover->Picture));
        }
    }
}

TEST_F(ImageButtons, DisabledButtonDrawsNothingButClearsItsNeighbours) {
    write("items/jen.kdx", "[install]\nname=Jen kopie\nsrc=demo\ntgt=Demo\n");
    open("jen.kdx");
    ASSERT_TRUE(Form1->RunCommand.empty());
    ASSERT_TRUE(shows(Form1->spust, Form1->spust_i->Picture));
    moveOver(Form1->cop);
    moveOver(Form1->konec);
    ASSERT_TRUE(Form1->cop->Hovered);
    ASSERT_TRUE(Form1->konec->Hovered);
    moveOver(Form1->spust);
    Form1->mouseDown(ui::MouseButton::Left, 0, Form1->spust->Left + 5, Form1->spust->Top + 5);
    EXPECT_TRUE(shows(Form1->spust, Form1->spust_i->Picture));
    Form1->mouseUp(ui::MouseButton::Left, 0, Form1->spust->Left + 5, Form1->spust->Top + 5);
    EXPECT_TRUE(shows(Form1->spust, Form1->spust_i->Picture));
    EXPECT_FALSE(Form1->spust->Hovered);
    EXPECT_FALSE(Form1->cop->Hovered);
    EXPECT_FALSE(Form1->konec->Hovered);
    EXPECT_TRUE(showsNormal(Form1->cop, Form1->copy_f->Picture));
    EXPECT_TRUE(showsNormal(Form1->konec, Form1->konec_f->Picture));
    EXPECT_FALSE(terminated());
}

TEST_F(ImageButtons, ExitReactsWhenNothingElseIsAvailable) {
    open("konec.kdx");
    moveOver(Form1->konec);
    EXPECT_TRUE(shows(Form1->konec, Form1->konec_f->Picture));
    moveOver(Form1->b1);
    EXPECT_FALSE(Form1->b1->Hovered);  // copy unavailable: b1 draws nothing, keeps no mark
    EXPECT_TRUE(showsNormal(Form1->b1, Form1->b1_f->Picture));
    clickOn(Form1->konec);
    EXPECT_TRUE(terminated());
}

TEST_F(ImageButtons, PressThenReleaseShowsPressedThenNormalAndKeepsTheMark) {
    open("nocopy.kdx");  // run available; a left click on it would end the viewer
    ImageButton* b = Form1->spust;
    moveOver(b);
    int x = b->Left + 5, y = b->Top + 5;
    Form1->mouseDown(ui::MouseButton::Right, 0, x, y);
    EXPECT_TRUE(shows(b, Form1->spust_d->Picture));
    Form1->mouseUp(ui::MouseButton::Right, 0, x, y);
    EXPECT_TRUE(showsNormal(b, Form1->spust_d->Picture));
    EXPECT_FALSE(terminated());  // other mouse buttons run no command
    EXPECT_TRUE(b->Hovered);
    // Moving on it again draws no hover look until the mark has been cleared elsewhere.
    moveOver(b);
    EXPECT_TRUE(showsNormal(b, Form1->spust_f->Picture));
    Form1->mouseMove(0, 5, 5);
    moveOver(b);
    EXPECT_TRUE(shows(b, Form1->spust_f->Picture));
}

TEST_F(ImageButtons, ClickRunsTheCommandBeforeTheRelease) {
    // Drive c: without free blocks: the copy is refused with a message, shown while the
    // button is still down.
    fs::remove(machine.machine() / "dosdevices" / "c:");
    fs::create_directory_symlink("/proc", machine.machine() / "dosdevices" / "c:");
    Form1->CopyEnabled = true;
    Form1->Show();
    bool pressedDuringCommand = false;
    whileMessageShown = [&] { pressedDuringCommand = shows(Form1->cop, Form1->copy_d->Picture); };
    moveOver(Form1->cop);
    clickOn(Form1->cop);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(pressedDuringCommand);
    EXPECT_TRUE(showsNormal(Form1->cop, Form1->copy_d->Picture));
}

TEST_F(ImageButtons, LoadEndsWithEveryMarkClear) {
    open("demo.kdx");
    for (auto& [b, hover, pressed] : buttons()) {
        moveOver(b);
        b->Hovered = true;
    }
    ASSERT_TRUE(Form1->LoadDescriptor("E:\\items\\demo.kdx"));
    for (auto& [b, hover, pressed] : buttons()) {
        SCOPED_TRACE(b->Name);
        EXPECT_FALSE(b->Hovered);
        EXPECT_TRUE(showsNormal(b, hover->Picture));
    }
}

TEST_F(ImageButtons, DisabledLookIsDrawnAgainByTheNextLoadThatDisablesTheButton) {
    write("items/jen.kdx", "[install]\nname=Jen kopie\nsrc=demo\ntgt=Demo\n");
    open("jen.kdx");
    open("demo.kdx");  // spust available, but its picture stays the disabled one
    moveOver(Form1->spust);
    Form1->mouseDown(ui::MouseButton::Left, 0, Form1->spust->Left + 5, Form1->spust->Top + 5);
    Form1->mouseUp(ui::MouseButton::Right, 0, Form1->spust->Left + 5, Form1->spust->Top + 5);
    ASSERT_TRUE(showsNormal(Form1->spust, Form1->spust_i->Picture)) << "the release restored the background";
    ASSERT_TRUE(Form1->LoadDescriptor("E:\\items\\jen.kdx"));
    ui::application().ProcessMessages();
    EXPECT_TRUE(shows(Form1->spust, Form1->spust_i->Picture));
}

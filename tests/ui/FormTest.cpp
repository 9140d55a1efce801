// Tests of forms on the headless backend: painting, the canvas, mouse routing and keys.
#include "ui/Form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "UiTestSupport.h"
#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/Painter.h"
#include "ui/headless/HeadlessWindow.h"

using namespace ui;

namespace {

constexpr Color kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// A window with a background picture and a small image on it, like the viewer's.
struct PictureForm : uitest::HeadlessApp {
    Form form{"TTestForm"};
    Image* background;
    Image* button;
    PictureForm() {
        form.ClientWidth = 40;
        form.ClientHeight = 30;
        background = form.add<Image>("background");
        background->AutoSize = true;
        background->Picture = Bitmap(40, 30, kGreen);
        button = form.add<Image>("button");
        button->SetBounds(10, 10, 8, 6);
        button->Picture = Bitmap(8, 6, kBlue);
        form.Show();
    }
};

} // namespace

TEST(Form, LaterImageCoversEarlierAndWindowedControlsLieAbove) {
    PictureForm t;
    EXPECT_EQ(t.form.pixel(0, 0), kGreen);
    EXPECT_EQ(t.form.pixel(12, 12), kBlue);
    // A panel made before the image still lies above it.
    auto* panel = t.form.add<Panel>("panel");
    panel->SetBounds(0, 0, 40, 30);
    panel->Color = kRed;
    EXPECT_EQ(t.form.pixel(12, 12), kRed);
    panel->Visible = false;
    EXPECT_EQ(t.form.pixel(12, 12), kBlue);
}

TEST(Form, CanvasDrawingsStayUntilTheAreaRepaints) {
    PictureForm t;
    t.form.Canvas.draw(20, 0, Bitmap(4, 4, kRed));
    t.form.Canvas.copyRect(bounds(0, 20, 2, 2), Bitmap(10, 10, kBlue), bounds(3, 3, 2, 2));
    EXPECT_EQ(t.form.pixel(21, 1), kRed);
    EXPECT_EQ(t.form.pixel(1, 21), kBlue);
    EXPECT_EQ(t.form.pixel(2, 21), kGreen);  // only the destination rectangle
    // A change of a control repaints its own rectangle only.
    t.button->Picture = Bitmap(8, 6, kRed);
    EXPECT_EQ(t.form.pixel(12, 12), kRed);
    EXPECT_EQ(t.form.pixel(21, 1), kRed);
    t.form.Repaint();
    EXPECT_EQ(t.form.pixel(21, 1), kGreen);
    EXPECT_EQ(t.form.pixel(1, 21), kGreen);
}

TEST(Form, ProgressBarAndTransparentLabelPaint) {
    PictureForm t;
    auto* bar = t.form.add<ProgressBar>("bar");
    bar->SetBounds(0, 20, 22, 6);
    bar->Position = 50;
    EXPECT_EQ(t.form.pixel(5, 22), clHighlight);
    EXPECT_EQ(t.form.pixel(15, 22), clBtnFace);
    bar->Position = 109;  // beyond the range: a full bar
    EXPECT_EQ(t.form.pixel(19, 22), clHighlight);

    auto* label = t.form.add<Label>("label");
    label->AutoSize = false;
    label->Transparent = true;
    label->FontColor = kRed;
    label->SetBounds(0, 0, 40, 13);
    label->Caption = "W";
    EXPECT_EQ(t.form.pixel(1, 4), kRed);
    EXPECT_EQ(t.form.pixel(30, 4), kGreen);  // the picture shows through
}

// A pass repaints a control when its look or place changed, and nothing that did not change:
// a mark drawn on the canvas over the control shows which.
TEST(Form, APassRepaintsOnlyControlsThatChanged) {
    PictureForm t;
    auto* label = t.form.add<Label>("label");
    label->SetBounds(0, 0, 0, 0);
    label->Color = kRed;
    label->Caption = "W";
    auto* panel = t.form.add<Panel>("panel");
    panel->SetBounds(20, 0, 20, 8);
    auto* bar = t.form.add<ProgressBar>("bar");
    bar->SetBounds(0, 20, 22, 6);
    bar->Position = 50;
    t.form.sync();
    const int labelWidth = label->Width;
    ASSERT_GT(labelWidth, 0);
    constexpr Color kMark = 0x123456;

    struct Case {
        const char* change;
        int x, y;  // the mark
        std::function<void()> apply;
        bool repaints;
    };
    const Case cases[] = {
        {"nothing", 1, 1, [] {}, false},
        {"label: same caption again", 1, 1, [&] { label->Caption = std::string("W"); }, false},
        {"label: tag", 1, 1, [&] { label->Tag = 7; }, false},
        {"label: caption", 1, 1, [&] { label->Caption = "V"; }, true},
        {"label: font colour", 1, 1, [&] { label->FontColor = kBlue; }, true},
        // Auto-size measures the longer caption: the new width is painted too.
        {"label: longer caption", labelWidth + 2, 1, [&] { label->Caption = "VVVV"; }, true},
        {"panel: caption", 21, 1, [&] { panel->Caption = "x"; }, true},
        {"panel: hidden", 21, 1, [&] { panel->Visible = false; }, true},
        {"bar: same fill", 1, 22, [&] { bar->Position = 50; }, false},
        {"bar: position", 1, 22, [&] { bar->Position = 10; }, true},
        {"bar: moved", 1, 22, [&] { bar->Left = 1; }, true},
        {"image: picture", 12, 12, [&] { t.button->Picture = Bitmap(8, 6, kRed); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        t.form.Canvas.draw(c.x, c.y, Bitmap(1, 1, kMark));
        c.apply();
        application().ProcessMessages();
        EXPECT_EQ(t.form.pixel(c.x, c.y) != kMark, c.repaints);
    }
    EXPECT_GT(label->Width, labelWidth);
}

TEST(Form, MouseGoesToTheTopMostControlWithClickBeforeRelease) {
    PictureForm t;
    std::vector<std::string> log;
    t.background->OnMouseMove = [&](Object* s, ShiftState, int, int) {
        log.push_back(std::string("move ") + (s == t.background ? "background" : "?"));
    };
    t.button->OnMouseMove = [&](Object*, ShiftState, int x, int y) {
        log.push_back("move button " + std::to_string(x) + "," + std::to_string(y));
    };
    t.button->OnMouseDown = [&](Object*, MouseButton b, ShiftState, int, int) {
        log.push_back(b == MouseButton::Left ? "down left" : "down right");
    };
    t.button->OnClick = [&](Object*) { log.push_back("click"); };
    t.button->OnMouseUp = [&](Object*, MouseButton, ShiftState, int, int) { log.push_back("up"); };

    t.form.mouseMove(0, 1, 1);
    t.form.mouseMove(0, 12, 13);
    t.form.click(12, 13);
    t.form.click(12, 13, MouseButton::Right);  // no click for other buttons
    // A press on the button keeps the mouse until the release, even over the background.
    t.form.mouseDown(MouseButton::Left, 0, 12, 13);
    t.form.mouseMove(0, 30, 25);
    t.form.mouseUp(MouseButton::Left, 0, 30, 25);  // released outside: no click
    EXPECT_EQ(log, (std::vector<std::string>{"move background", "move button 2,3", "down left", "click", "up",
                                             "down right", "up", "down left", "move button 20,15", "up"}));
}

TEST(Form, LabelWithoutHooksStillTakesTheMouseAndDisabledControlsDoNot) {
    PictureForm t;
    int backgroundMoves = 0;
    t.background->OnMouseMove = [&](Object*, ShiftState, int, int) { ++backgroundMoves; };
    auto* label = t.form.add<Label>("label");
    label->AutoSize = false;
    label->SetBounds(0, 0, 5, 5);
    label->Transparent = true;
    t.form.mouseMove(0, 2, 2);
    EXPECT_EQ(backgroundMoves, 0);
    EXPECT_EQ(t.form.controlAt(2, 2), label);
    label->Enabled = false;
    t.form.mouseMove(0, 2, 2);
    EXPECT_EQ(backgroundMoves, 1);
}

TEST(Form, KeyPreviewSeesKeysBeforeTheFocusedControl) {
    uitest::HeadlessApp app;
    Form form("TDialog");
    auto* edit = form.add<Edit>("edit");
    auto* ok = form.add<Button>("ok");
    auto* cancel = form.add<Button>("cancel");
    std::vector<std::string> log;
    ok->OnClick = [&](Object*) { log.push_back("ok"); };
    cancel->OnClick = [&](Object*) { log.push_back("cancel"); };
    form.OnKeyDown = [&](Object*, int& key, ShiftState) { log.push_back("form " + std::to_string(key)); };

    struct Case {
        bool preview;
        Control* focus;
        int key;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases = {
        {true, edit, VK_RETURN, {"form 13"}},
        {true, edit, VK_ESCAPE, {"form 27"}},
        {true, cancel, VK_RETURN, {"cancel"}},  // a focused button presses itself first
        {true, ok, VK_SPACE, {"ok"}},
        {false, edit, VK_RETURN, {"form 13"}},  // the edit box does not take Enter
        {false, nullptr, 'A', {"form 65"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + (c.preview ? " with preview" : " without"));
        log.clear();
        form.KeyPreview = c.preview;
        form.SetFocus(c.focus);
        form.keyDown(c.key);
        EXPECT_EQ(log, c.expected);
    }
    form.Show();
    form.keyDown(VK_ESCAPE);
    EXPECT_TRUE(form.Visible());  // Escape closes nothing
}

TEST(Form, KeyWithoutACodeReachesTheFocusedControlAndOnlyTheFormSwallowsKeys) {
    uitest::HeadlessApp app;
    Form form("TDialog");
    form.KeyPreview = true;
    auto* edit = form.add<Edit>("edit");
    form.SetFocus(edit);
    bool swallow = false;
    form.OnKeyDown = [&](Object*, int& key, ShiftState) {
        if (swallow)
            key = 0;
    };
    std::vector<int> reached;
    int sent = 0;
    const NativeKey native{edit, [&] {
                               reached.push_back(sent);
                               return true;
                           }};
    // 0: a national letter (a Czech one, say); the editing keys have codes of their own.
    const std::vector<int> keys = {0, 'A', VK_HOME, VK_END, VK_PRIOR, VK_NEXT};
    for (int key : keys)
        EXPECT_TRUE(form.keyDown(sent = key, 0, &native));
    EXPECT_EQ(reached, keys);
    swallow = true;
    reached.clear();
    EXPECT_TRUE(form.keyDown('A', 0, &native));
    EXPECT_TRUE(reached.empty()) << "a key the form set to 0 is swallowed";
}

TEST(Form, CloseBoxEndsTheProgramOnlyForTheMainForm) {
    uitest::HeadlessApp app;
    Form main("TMain"), dialog("TDialog");
    main.Show();
    dialog.Show();
    dialog.closeBox();
    EXPECT_FALSE(dialog.Visible());
    EXPECT_FALSE(application().Terminated());
    main.closeBox();
    EXPECT_TRUE(application().Terminated());
}

namespace {

// Three picture buttons the form draws itself, as the viewer's are, and a stop panel.
struct KeyboardForm : uitest::HeadlessApp {
    Form form{"TTestForm"};
    Image* background;
    Label* first;
    Label* second;
    Label* third;
    Panel* stop;
    std::vector<std::string> clicked;
    bool secondAvailable = true;
    KeyboardForm() {
        form.ClientWidth = 100;
        form.ClientHeight = 40;
        background = form.add<Image>("background");
        background->AutoSize = true;
        background->Picture = Bitmap(100, 40, kGreen);
        // Made in another order than the one Tab takes.
        third = addButton("third", 70, 3);
        first = addButton("first", 10, 1);
        second = addButton("second", 40, 2);
        second->Available = [this] { return secondAvailable; };
        stop = form.add<Panel>("stop");
        stop->SetBounds(0, 30, 20, 10);
        stop->Visible = false;
        stop->OnClick = [this](Object*) { clicked.push_back("stop"); };
        form.CancelControl = stop;
        form.Show();
    }
    Label* addButton(const char* name, int left, int order) {
        auto* b = form.add<Label>(name);
        b->SetBounds(left, 5, 20, 20);
        b->AutoSize = false;
        b->Transparent = true;
        b->TabStop = true;
        b->TabOrder = order;
        b->OnClick = [this, name](Object*) { clicked.push_back(name); };
        return b;
    }
    // Whether a dotted focus frame lies just inside the control: black and white in turn.
    bool markedAt(const Control* c) {
        int x = c->Left + 3, y = c->Top + 3;
        return form.pixel(x, y) == clBlack && form.pixel(x + 1, y) == clWhite && form.pixel(x, y + 1) == clWhite &&
               form.pixel(x, y + 2) == clBlack;
    }
};

} // namespace

TEST(FormKeyboard, TabMovesThroughAvailableStopsInOrderAndShiftTabBack) {
    KeyboardForm t;
    EXPECT_EQ(t.form.ActiveControl(), nullptr);
    struct Step {
        int key;
        ShiftState shift;
        Control* focused;
    } steps[] = {
        {VK_TAB, 0, t.first}, {VK_TAB, 0, t.second}, {VK_TAB, 0, t.third},
        {VK_TAB, 0, t.first},  // round again
        {VK_TAB, ssShift, t.third}, {VK_TAB, ssShift, t.second},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.focused->Name);
        EXPECT_TRUE(t.form.keyDown(s.key, s.shift));
        EXPECT_EQ(t.form.ActiveControl(), s.focused);
        for (Control* c : {static_cast<Control*>(t.first), static_cast<Control*>(t.second), static_cast<Control*>(t.third)})
            EXPECT_EQ(t.markedAt(c), c == s.focused) << c->Name;
    }
    // An unavailable or hidden command is skipped; the stop panel counts once it shows.
    t.secondAvailable = false;
    t.third->Visible = false;
    t.stop->TabStop = true;
    t.stop->TabOrder = 4;
    t.stop->Visible = true;
    t.form.keyDown(VK_TAB, 0);
    EXPECT_EQ(t.form.ActiveControl(), t.stop);
    t.form.keyDown(VK_TAB, 0);
    EXPECT_EQ(t.form.ActiveControl(), t.first);
    t.form.keyDown(VK_TAB, ssShift);
    EXPECT_EQ(t.form.ActiveControl(), t.stop);
    // Alt+Tab and Ctrl+Tab belong to the desktop.
    EXPECT_FALSE(t.form.keyDown(VK_TAB, ssAlt));
    EXPECT_FALSE(t.form.keyDown(VK_TAB, ssCtrl));
}

TEST(FormKeyboard, EnterAndSpaceRunTheFocusedCommandAndEscapeTheCancelOne) {
    KeyboardForm t;
    t.form.keyDown(VK_RETURN, 0);  // nothing focused yet: nothing runs
    t.form.keyDown(VK_ESCAPE, 0);  // the stop panel is hidden: Escape does nothing
    EXPECT_TRUE(t.clicked.empty());
    t.form.keyDown(VK_TAB, 0);
    t.form.keyDown(VK_RETURN, 0);
    t.form.keyDown(VK_TAB, 0);
    t.form.keyDown(VK_SPACE, 0);
    t.secondAvailable = false;  // became unavailable while focused
    t.form.keyDown(VK_RETURN, 0);
    t.stop->Visible = true;
    t.form.keyDown(VK_ESCAPE, 0);
    EXPECT_EQ(t.clicked, (std::vector<std::string>{"first", "second", "stop"}));
}

TEST(FormKeyboard, FocusMarkOutlivesButtonLooksAndMouseLeavesTheFocusAlone) {
    KeyboardForm t;
    t.form.keyDown(VK_TAB, 0);
    ASSERT_TRUE(t.markedAt(t.first));
    // A look drawn straight onto the window over the button, and the normal look copied back.
    t.form.Canvas.draw(t.first->Left, t.first->Top, Bitmap(22, 22, kBlue));
    EXPECT_TRUE(t.markedAt(t.first));
    EXPECT_EQ(t.form.pixel(t.first->Left + 10, t.first->Top + 10), kBlue);
    t.form.Canvas.copyRect(t.first->BoundsRect(), t.background->Picture, t.first->BoundsRect());
    EXPECT_TRUE(t.markedAt(t.first));
    // A click runs the command under the mouse; the keyboard's focus stays where it was.
    t.form.click(t.third->Left + 5, t.third->Top + 5);
    EXPECT_EQ(t.clicked, std::vector<std::string>{"third"});
    EXPECT_EQ(t.form.ActiveControl(), t.first);
    EXPECT_FALSE(t.markedAt(t.third));
}

TEST(FormKeyboard, FocusFollowsTheNativeWidgetsButAPictureButtonKeepsIt) {
    KeyboardForm t;
    auto* edit = t.form.add<Edit>("edit");
    edit->SetBounds(0, 0, 50, 20);
    int delivered = 0;
    auto keyWith = [&](Control* systemFocus) {
        const NativeKey native{systemFocus, [&] { return ++delivered, true; }};
        t.form.keyDown('A', 0, &native);
        return t.form.ActiveControl();
    };
    // A native widget that took the system's focus (a click on it) has the form's too.
    EXPECT_EQ(keyWith(edit), edit);
    EXPECT_EQ(delivered, 1);
    // It lost it to a window of its own (no widget of the form): the form's goes too.
    EXPECT_EQ(keyWith(nullptr), nullptr);
    // A picture button the form draws has no widget to hold the system's focus.
    t.form.keyDown(VK_TAB, 0);
    EXPECT_EQ(keyWith(nullptr), t.first);
    EXPECT_EQ(delivered, 1);
}

TEST(FormKeyboard, FormWithoutTabStopsPassesTabOn) {
    uitest::HeadlessApp app;
    Form form{"TTestForm"};
    auto* edit = form.add<Edit>("edit");
    edit->SetBounds(0, 0, 50, 20);
    form.Show();
    int seen = -1;
    form.OnKeyDown = [&](Object*, int& key, ShiftState) { seen = key; };
    form.keyDown(VK_TAB, 0);
    EXPECT_EQ(seen, VK_TAB);  // the native widgets' own Tab, as the dialog has it
}

TEST(Label, CaptionThatDoesNotFitIsCutAndWholeInTheHint) {
    uitest::HeadlessApp app;
    Form form{"TTestForm"};
    form.ClientWidth = 200;
    auto* path = form.add<Label>("path");
    path->AutoSize = false;
    path->SetBounds(10, 10, 60, 13);  // ten characters of the headless font
    path->Ellipsis = Ellipsis::AtStart;
    path->Caption = "C:\\TAVO\\Demo";
    form.Show();
    EXPECT_EQ(path->shownText(), "…TAVO\\Demo");
    Rect area;
    EXPECT_EQ(form.hintAt(15, 15, &area), "C:\\TAVO\\Demo");
    EXPECT_EQ(area, path->BoundsRect());
    // Ten blocks of text, the last at the label's right end: the end of the path shows.
    EXPECT_NE(form.pixel(path->Left + 9 * 6 + 1, path->Top + 5), clBtnFace);
    path->Caption = "C:\\Demo";
    EXPECT_EQ(path->shownText(), "C:\\Demo");
    EXPECT_EQ(form.hintAt(15, 15), "");  // nothing cut, no hint
}

namespace {

// A form with a bit of everything the form layer paints, shown at the application's scale.
// Returns what the window shows (at that scale).
Bitmap screenOfSampleForm() {
    Form form{"TTestForm"};
    form.ClientWidth = 60;
    form.ClientHeight = 40;
    auto* picture = form.add<Image>("picture");
    picture->AutoSize = true;
    picture->Picture = Bitmap(60, 40, kGreen);
    picture->Picture.fill(bounds(5, 5, 3, 2), kRed);
    auto* text = form.add<Label>("text");
    text->AutoSize = false;
    text->SetBounds(3, 10, 40, 13);
    text->Alignment = Alignment::Center;
    text->Ellipsis = Ellipsis::AtEnd;
    text->Transparent = true;
    text->Caption = "Dlouhý název";
    auto* button = form.add<Label>("button");
    button->SetBounds(40, 25, 17, 12);
    button->AutoSize = false;
    button->TabStop = true;
    auto* bar = form.add<ProgressBar>("bar");
    bar->SetBounds(2, 28, 30, 8);
    bar->Position = 40;
    form.Show();
    form.keyDown(VK_TAB, 0);  // the focus mark
    form.Canvas.draw(50, 2, Bitmap(3, 3, kBlue));
    form.sync();
    return static_cast<const HeadlessWindow&>(form.window()).screen();
}

} // namespace

TEST(FormScale, WindowAtScaleTwoIsTheScaleOnePictureEnlarged) {
    uitest::HeadlessApp app;
    Bitmap one = screenOfSampleForm();
    application().Scale = 2;
    Bitmap two = screenOfSampleForm();
    application().Scale = 1;
    ASSERT_EQ(one.width(), 60);
    ASSERT_EQ(two.width(), 120);
    ASSERT_EQ(two.height(), 80);
    EXPECT_TRUE(two == one.enlarged(bounds(0, 0, 60, 40), 2));
    // Not a picture of one colour: the red pixels of the picture are 2 x 2 blocks.
    EXPECT_EQ(two.pixel(10, 10), kRed);
    EXPECT_EQ(two.pixel(11, 11), kRed);
    EXPECT_EQ(two.pixel(12, 10), kRed);
    EXPECT_EQ(two.pixel(16, 10), kGreen);
}

namespace {

int channelDifference(Color a, Color b) {
    return std::max({std::abs(red(a) - red(b)), std::abs(green(a) - green(b)), std::abs(blue(a) - blue(b))});
}

// A painter that keeps what it is given in a picture, for drawing through ScaledPainter.
class PicturePainter : public Painter {
public:
    explicit PicturePainter(Bitmap& target) : target_(target) {}
    void fillRect(const Rect& r, Color c) override { target_.fill(r, c); }
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override { target_.blit(x, y, src, srcRect); }
    void drawText(const Rect&, std::string_view, Alignment, bool, Color) override {}
    bool nativeWidgets() const override { return false; }

private:
    Bitmap& target_;
};

} // namespace

TEST(FormScale, EveryPixelBelongsToTheUnitWhoseEdgesHoldIt) {
    for (double k : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
        SCOPED_TRACE(k);
        ScaleFactor s{k};
        for (int u = -3; u < 400; ++u) {
            ASSERT_LT(s.px(u), s.px(u + 1)) << u;  // no unit without a pixel
            for (int p = s.px(u); p < s.px(u + 1); ++p)
                ASSERT_EQ(s.units(p), u) << "pixel " << p;
        }
        EXPECT_EQ(s.px(400), static_cast<int>(400 * k + 0.5));
        EXPECT_EQ(s.unitsCovering(s.pixels(bounds(7, 9, 30, 11))), bounds(7, 9, 30, 11));
    }
}

TEST(FormScale, PictureScalesSmoothlyBetweenWholeFactorsAndAPartDrawsAsTheWholeDoes) {
    // Stripes one pixel wide: repeating pixels keeps them pure, scaling between mixes them.
    Bitmap stripes(8, 6, clBlack);
    for (int x = 0; x < 8; x += 2)
        stripes.fill(bounds(x, 0, 1, 6), clWhite);
    for (double k : {1.25, 1.5, 1.75, 2.0}) {
        SCOPED_TRACE(k);
        ScaleFactor s{k};
        Bitmap whole(s.px(20), s.px(20), kRed), part = whole;
        PicturePainter wholeTarget(whole), partTarget(part);
        ScaledPainter(wholeTarget, s).drawBitmap(3, 5, stripes, {0, 0, 8, 6});
        // The middle of the picture alone, as a hover look is restored from a background.
        ScaledPainter(partTarget, s).drawBitmap(5, 6, stripes, bounds(2, 1, 5, 4));
        Rect middle = s.pixels(bounds(5, 6, 5, 4));
        bool mixed = false;
        for (int y = middle.Top; y < middle.Bottom; ++y)
            for (int x = middle.Left; x < middle.Right; ++x) {
                ASSERT_EQ(part.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
                mixed |= whole.pixel(x, y) != clWhite && whole.pixel(x, y) != clBlack;
            }
        EXPECT_EQ(mixed, !s.whole());
        EXPECT_EQ(part.pixel(middle.Left - 1, middle.Top), kRed) << "nothing drawn beside the part";
        EXPECT_EQ(whole.pixel(s.px(3) - 1, s.px(5)), kRed);
        EXPECT_NE(whole.pixel(s.px(3), s.px(5)), kRed);
    }
}

TEST(FormScale, WindowAtAnyScaleIsTheScaleOnePictureScaledTheSameWay) {
    uitest::HeadlessApp app;
    Bitmap one = screenOfSampleForm();
    for (double k : {1.25, 1.5, 1.75, 2.0}) {
        SCOPED_TRACE(k);
        application().Scale = k;
        Bitmap shown = screenOfSampleForm();
        application().Scale = 1;
        ScaleFactor s{k};
        ASSERT_EQ(shown.width(), s.px(60));
        ASSERT_EQ(shown.height(), s.px(40));
        Bitmap reference(shown.width(), shown.height(), clBlack);
        PicturePainter target(reference);
        ScaledPainter(target, s).drawBitmap(0, 0, one, {0, 0, 60, 40});
        if (s.whole()) {
            EXPECT_TRUE(shown == reference);
            continue;
        }
        // Every control lands where the picture at 1 has it; only the pixels on the edges
        // between two colours may be mixed otherwise (a scaled picture mixes them, a filled
        // rectangle or text does not).
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += channelDifference(shown.pixel(x, y), reference.pixel(x, y)) > 64;
        EXPECT_LT(differing, shown.width() * shown.height() / 10);
        // The red part of the picture (5, 5, 3 x 2) in its middle, the green around it.
        EXPECT_EQ(shown.pixel(s.px(6), s.px(5) + 1), kRed);
        EXPECT_EQ(shown.pixel(s.px(4) - 1, s.px(5)), kGreen);
        EXPECT_EQ(shown.pixel(s.px(8) + 1, s.px(6)), kGreen);
    }
}

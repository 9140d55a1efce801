// The scale rules shared by the window backends: the user's setting as read, and the fit to
// the screen.
#include <gtest/gtest.h>

#include "ui/Types.h"

using namespace ui;

TEST(Scale, SettingIsReadWithoutTheLocaleAndOnlyInItsRange) {
    struct Case {
        const char* text;
        double least, expected;
    } cases[] = {
        {"2", 1, 2},     {"1.5", 1, 1.5}, {"1,25", 1, 1.25}, {"", 1, 0},     {"x", 1, 0},
        {"2x", 1, 0},    {"0.5", 1, 0},   {"0.5", 0.25, 0.5}, {"9", 1, 0},   {"8", 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scaleSetting(c.text, c.least), c.expected);
    }
}

TEST(Scale, FitLeavesRoomForTheWidestMessageBoxAndFourHundredRows) {
    EXPECT_EQ(fitScale(2, 1920, 1080), 2);
    EXPECT_EQ(fitScale(3, 1500, 1080), 2.5);   // 600 units across
    EXPECT_EQ(fitScale(3, 1920, 1000), 2.5);   // 400 rows down
    EXPECT_EQ(fitScale(2, 500, 300), 1);       // never below 1
    EXPECT_EQ(fitScale(12, 20000, 20000), 8);  // nor above 8
}

// Sizes as the window shows them: thousands separated by ",", no decimals, " bajtů".
#include "viewer/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/CodePage.h"

TEST(FormatBajtu, GroupsThousandsWithCommas) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0 bajtů"},
        {999, "999 bajtů"},
        {1000, "1,000 bajtů"},
        {1234567, "1,234,567 bajtů"},
        {4294967296.0, "4,294,967,296 bajtů"},  // beyond 32 bits: free space of a large disk
        {-1, "-1 bajtů"},
        {1499.5, "1,500 bajtů"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatBajtu(c.value), platform::fromUtf8(c.text));
    }
}

TEST(FormatBajtu, RefusesWhatIsNoNumber) {
    EXPECT_THROW(FormatBajtu(std::nan("")), std::range_error);
    EXPECT_THROW(FormatBajtu(INFINITY), std::range_error);
}

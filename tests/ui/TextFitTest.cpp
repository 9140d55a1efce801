// Tests of fitting texts to a width: ellipses at either end and line breaks.
#include "ui/TextFit.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// One unit per character, as a fixed-width font would measure.
int charactersOf(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

TEST(TextFit, EllipsisKeepsTheChosenEndAndNeverSplitsACharacter) {
    struct Case {
        const char* text;
        int width;
        Ellipsis where;
        const char* shown;
    } cases[] = {
        {"C:\\TAVO\\Demo", 12, Ellipsis::AtStart, "C:\\TAVO\\Demo"},  // fits: unchanged
        {"C:\\TAVO\\Demo", 8, Ellipsis::AtStart, "…VO\\Demo"},
        {"Ukázkový program", 8, Ellipsis::AtEnd, "Ukázkov…"},
        {"C:\\ŠKOLA\\Čtení", 7, Ellipsis::AtStart, "…\\Čtení"},
        {"abcdef", 1, Ellipsis::AtEnd, "…"},           // room for the ellipsis only
        {"abcdef", 0, Ellipsis::AtStart, "…"},         // not even that: still marked as cut
        {"abcdef", 3, Ellipsis::Clip, "abcdef"},       // clipped by the painter, not here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        std::string shown = fitText(c.text, c.width, c.where, charactersOf);
        EXPECT_EQ(shown, c.shown);
        if (c.width > 0 && c.where != Ellipsis::Clip) {
            EXPECT_LE(charactersOf(shown), c.width);
        }
    }
}

TEST(TextFit, WrapBreaksAtBlanksAndInsideWordsTooLongForALine) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"Na cílové jednotce není", 11, {"Na cílové", "jednotce", "není"}},
        {"C:\\TAVO\\velmi_dlouha_cesta", 10, {"C:\\TAVO\\ve", "lmi_dlouha", "_cesta"}},
        {"Soubor C:\\dlouha\\cesta\\bez\\mezer chybí", 12, {"Soubor", "C:\\dlouha\\ce", "sta\\bez\\meze", "r chybí"}},
        {"první\n\ndruhá", 20, {"první", "", "druhá"}},
        {"krátký", 20, {"krátký"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> lines = wrapText(c.text, c.width, charactersOf);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines)
            EXPECT_LE(charactersOf(line), c.width) << line;
    }
}

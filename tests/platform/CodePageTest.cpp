// Code page 1250 conversion and letter case.
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(CodePage, EveryByteSurvivesARoundTripThroughUtf8) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(fromUtf8(toUtf8(all)), all);
}

TEST(CodePage, CzechLettersMapToTheirUnicodeForms) {
    struct Case { std::string cp1250; std::string utf8; };
    const Case cases[] = {
        {"\xE8\xE1\xF8\xEC", "čářě"},
        {"\x8A\x8E\xD9\xDD", "ŠŽŮÝ"},
        {"Zdrojov\xFD adres\xE1\xF8", "Zdrojový adresář"},
        {"\x80 \x84\x93\x96", "€ „“–"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(toUtf8(c.cp1250), c.utf8);
        EXPECT_EQ(fromUtf8(c.utf8), c.cp1250);
    }
}

TEST(CodePage, MissingCharactersAndBrokenUtf8BecomeQuestionMarks) {
    struct Case { std::string utf8; std::string cp1250; };
    const Case cases[] = {
        {"\xCE\xA9mega", "?mega"},         // Greek omega is not in the code page
        {"a\xF0\x9F\x98\x80z", "a?z"},     // nor is anything beyond the basic plane
        {"x\xC3", "x?"},                   // cut-off sequence
        {"\xC0\xAF", "??"},                // overlong form of "/"
        {"\xED\xA0\x80", "???"},           // surrogate
        {"\xFF", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp1250);
        EXPECT_EQ(fromUtf8(c.utf8), c.cp1250);
    }
}

TEST(CodePage, CaseFoldsAccentedLettersOfTheCodePage) {
    const std::string small = fromUtf8("abcz áčďéěíňóřšťúůýž ľĺŕąęłńśźżőűöüäôâăîç");
    const std::string capital = fromUtf8("ABCZ ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ ĽĹŔĄĘŁŃŚŹŻŐŰÖÜÄÔÂĂÎÇ");
    EXPECT_EQ(upperCase(small), capital);
    EXPECT_EQ(lowerCase(capital), small);
    EXPECT_TRUE(sameText(small, capital));
}

TEST(CodePage, CaseLeavesSignsAndCaselessLettersAlone) {
    const std::string signs = fromUtf8("0-9_.\\ ß×÷µ§°˙€");
    EXPECT_EQ(upperCase(signs), signs);
    EXPECT_EQ(lowerCase(signs), signs);
    EXPECT_FALSE(sameText("abc", "abd"));
    EXPECT_FALSE(sameText("abc", "abcd"));
}

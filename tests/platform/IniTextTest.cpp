// The INI text rules: reading by the Windows rules, and writes that change only their line.
#include "platform/IniText.h"

#include <gtest/gtest.h>

using platform::IniText;

namespace {

struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(IniText, ReadsValuesByTheWindowsRules) {
    const ReadCase cases[] = {
        {"plain", "[install]\nsrc=demo\n", "install", "src", "demo"},
        {"section case", "[Install]\nsrc=demo\n", "INSTALL", "src", "demo"},
        {"key case", "[install]\nSrc=demo\n", "install", "SRC", "demo"},
        {"accented key case", "[s]\n\xC8\xE1st=1\n", "s", "\xE8\xC1ST", "1"},
        {"blanks around", "[install]\n  src \t=  demo dir \t\n", "install", "src", "demo dir"},
        {"blanks in header", "[ install ]\nsrc=x\n", "install", "src", "x"},
        {"one pair of quotes", "[a]\nk=\"quoted\"\n", "a", "k", "quoted"},
        {"only one pair", "[a]\nk=\"\"two\"\"\n", "a", "k", "\"two\""},
        {"quotes inside blanks", "[a]\nk=  \"x y\"  \n", "a", "k", "x y"},
        {"unpaired quote kept", "[a]\nk=\"open\n", "a", "k", "\"open"},
        {"single quote char", "[a]\nk=\"\n", "a", "k", "\""},
        {"after first equals", "[a]\nk=b=c\n", "a", "k", "b=c"},
        {"empty value", "[a]\nk=\n", "a", "k", ""},
        {"crlf", "[a]\r\nk=v\r\n", "a", "k", "v"},
        {"lone cr", "[a]\rk=v\r", "a", "k", "v"},
        {"no final line end", "[a]\nk=v", "a", "k", "v"},
        {"missing key", "[a]\nk=v\n", "a", "other", std::nullopt},
        {"missing section", "[a]\nk=v\n", "b", "k", std::nullopt},
        {"key of another section", "[a]\nx=1\n[b]\nk=v\n", "a", "k", std::nullopt},
        {"key before any section", "k=v\n[a]\nx=1\n", "a", "k", std::nullopt},
        {"key before any section, no section name", "k=v\n", "", "k", std::nullopt},
        {"first of two sections", "[a]\nk=1\n[A]\nk=2\n", "a", "k", "1"},
        {"first of two keys", "[a]\nk=1\nK=2\n", "a", "k", "1"},
        {"comment is no key", "[a]\n;k=1\n", "a", ";k", std::nullopt},
        {"empty text", "", "a", "k", std::nullopt},
        {"single quotes", "[a]\nDrive='E'\n", "a", "drive", "E"},
        {"mixed quotes kept", "[a]\nk='x\"\n", "a", "k", "'x\""},
        {"header without bracket", "[a]\nk=1\n[b\nk=2\nz=3\n", "b", "z", std::nullopt},
        {"no header, still the section before", "[a]\n[b\nz=3\n", "a", "z", "3"},
        {"utf-8 mark skipped", "\xEF\xBB\xBF[Orvana]\nDrive=E\n", "orvana", "drive", "E"},
        {"utf-8 read as code page 1250", "\xEF\xBB\xBF[a]\n\xC4\x8D\xC3\xA1st=\xC5\xA0\xC3\xADp \xE2\x82\xAC \xD0\xB6\n",
         "a", "\xC8\xC1ST", "\x8A\xEDp \x80 ?"},
        {"mark only at the start", "[a]\n\xEF\xBB\xBFk=1\n", "a", "k", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IniText(c.text).value(c.section, c.key), c.expected);
    }
}

TEST(IniText, ClipsToTheBufferLessOne) {
    const std::string long300(300, 'x');
    const struct {
        size_t buffer;
        size_t length;
    } cases[] = {{0, 0}, {1, 0}, {3, 2}, {127, 126}, {256, 255}, {301, 300}, {1000, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buffer);
        EXPECT_EQ(platform::clipToBuffer(long300, c.buffer), std::string(c.length, 'x'));
    }
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST(IniText, WritesChangeOnlyTheirLine) {
    const WriteCase cases[] = {
        {"replace in place", "; top\n[a]\nk=old\nz=1\n", "a", "k", "new", "; top\n[a]\nk=new\nz=1\n"},
        {"replace keeps key spelling", "[A]\n  Key = old\n", "a", "KEY", "v", "[A]\n  Key =v\n"},
        {"add key at end of its section", "[a]\nx=1\n\n[b]\ny=2\n", "a", "k", "v", "[a]\nx=1\nk=v\n\n[b]\ny=2\n"},
        {"add key after a comment of the section", "[a]\nx=1\n;note\n\n[b]\n", "a", "k", "v",
         "[a]\nx=1\n;note\nk=v\n\n[b]\n"},
        {"add key to empty section", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n"},
        {"add section at end", "[a]\nx=1\n", "b", "k", "v", "[a]\nx=1\n\n[b]\nk=v\n"},
        {"add section keeps crlf", "[a]\r\nx=1\r\n", "b", "k", "v", "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
        {"add key keeps crlf", "[a]\r\nx=1\r\n", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n"},
        {"last line without end", "[a]\nx=1", "a", "k", "v", "[a]\nx=1\nk=v\n"},
        {"new file is crlf", "", "a", "k", "v", "[a]\r\nk=v\r\n"},
        {"odd lines kept byte for byte", "garbage line\n\t[a] trailing\n;c=1\nx\t= 1 \n", "a", "x", "2",
         "garbage line\n\t[a] trailing\n;c=1\nx\t=2\n"},
        {"empty value", "[a]\nk=v\n", "a", "k", "", "[a]\nk=\n"},
        {"utf-8 file stays utf-8", "\xEF\xBB\xBF[a]\nx=1\n", "a", "\xE8", "\x8A", "\xEF\xBB\xBF[a]\nx=1\n\xC4\x8D=\xC5\xA0\n"},
        {"utf-8 new section", "\xEF\xBB\xBF[a]\n", "\xE8", "k", "v", "\xEF\xBB\xBF[a]\n\n[\xC4\x8D]\nk=v\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniText ini(c.before);
        EXPECT_FALSE(ini.setValue(c.section, c.key, c.value));
        EXPECT_EQ(ini.text(), c.after);
    }
}

TEST(IniText, RefusesNamesAndValuesThatWouldBreakTheLines) {
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"a", "k", "v\n[evil]\nx=1"}, {"a", "k\r\nx", "v"}, {"a]", "k", "v"},
        {"a\n", "k", "v"},            {"a", "k=x", "v"},    {"a", "", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        IniText ini("[a]\nk=old\n");
        EXPECT_EQ(ini.setValue(c.section, c.key, c.value), std::errc::invalid_argument);
        EXPECT_EQ(ini.text(), "[a]\nk=old\n");
    }
}

TEST(IniText, ValueEndsAtItsFirstNul) {
    using namespace std::string_literals;
    EXPECT_EQ(IniText("[a]\nDrive=\0E\n"s).value("a", "Drive"), "");
    EXPECT_EQ(IniText("[a]\nk= \"ab\0cd\"\n"s).value("a", "k"), "\"ab");
    IniText ini("[a]\n");
    EXPECT_FALSE(ini.setValue("a", "k", "x\0y"s));
    EXPECT_EQ(ini.text(), "[a]\nk=x\n");
}

TEST(IniText, UntouchedTextComesBackByteForByte) {
    const char* texts[] = {"", "\r\n\r\n", "[a]\r\nk=v\nx\r", "no sections at all", "\xEF\xBB\xBF[a]\n"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        EXPECT_EQ(IniText(t).text(), t);
    }
}

} // namespace

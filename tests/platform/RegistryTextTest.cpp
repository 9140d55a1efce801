// REGEDIT4 text of one root: what parses, how values are read and written, which keys are
// found, and that a change rewrites only its own lines.
#include "platform/RegistryText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::RegistryText;
using platform::RegistryValue;
using platform::regBinary;
using platform::regDword;
using platform::regExpandString;
using platform::regString;

namespace {

const char* const hklm = "HKEY_LOCAL_MACHINE";

// A string value's data: its text and the terminating zero.
std::string sz(const std::string& text) {
    return text + '\0';
}

std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list)
        out += static_cast<char>(b);
    return out;
}

TEST(RegistryText, ReadTextComesBackByteForByte) {
    const char* const texts[] = {
        "",
        "REGEDIT4\n",
        "REGEDIT4",
        "\n \nREGEDIT4\n\n; a comment before the keys\n\n",
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=\"1\"\r\n\r\n",
        "REGEDIT4\n[HKEY_LOCAL_MACHINE]\n@=\"root\"\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"",
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\t\"b\" = hex:01,\\\n    02 , 03\n; note\n  \"d\"=DWORD:0000001F  \n",
        "REGEDIT4\n\n[hkey_local_machine\\Z\\Y]\n\n[HKEY_LOCAL_MACHINE\\A\\]\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto store = RegistryText::parse(text, hklm);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->text(), *text ? std::string(text) : std::string("REGEDIT4\n\n"));
        EXPECT_EQ(store->source(), text);
    }
}

TEST(RegistryText, MalformedTextIsRefusedWhole) {
    struct Case {
        const char* why;
        const char* text;
    };
    const Case cases[] = {
        {"no signature", "[HKEY_LOCAL_MACHINE\\A]\n"},
        {"signature in other case", "regedit4\n"},
        {"newer signature", "Windows Registry Editor Version 5.00\n"},
        {"another root", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n"},
        {"root name only as a prefix", "REGEDIT4\n[HKEY_LOCAL_MACHINEX\\A]\n"},
        {"header not closed", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\n"},
        {"empty key path", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\]\n"},
        {"empty part inside the path", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\\\\B]\n"},
        {"value before any key", "REGEDIT4\n\"x\"=\"1\"\n"},
        {"line of no known kind", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\nx=1\n"},
        {"name not quoted to its end", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x=\"1\"\n"},
        {"no equals sign", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n@\"1\"\n"},
        {"unknown escape", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"a\\nb\"\n"},
        {"string not closed", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"abc\n"},
        {"text after a string", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"a\" b\n"},
        {"dword of nine digits", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:000000001\n"},
        {"dword without digits", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:\n"},
        {"dword not hex", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:0000001g\n"},
        {"hex byte of three digits", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:100\n"},
        {"hex ending in a comma", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:01,\n"},
        {"hex with an empty byte", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:01,,02\n"},
        {"hex type without a number", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex():00\n"},
        {"hex type not closed", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex(2:00\n"},
        {"data of no known form", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=42\n"},
        {"continuation at the end of the text", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:01,\\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(RegistryText::parse(c.text, hklm));
    }
}

TEST(RegistryText, ValuesAreDecodedFromEachForm) {
    struct Case {
        const char* line;
        const char* name;
        uint32_t type;
        std::string data;
    };
    const Case cases[] = {
        {"\"s\"=\"text\"", "s", regString, sz("text")},
        {"@=\"default\"", "", regString, sz("default")},
        {"\"empty\"=\"\"", "empty", regString, sz("")},
        {"\"q\\\"\\\\\"=\"a\\\\b\\\"c\"", "q\"\\", regString, sz("a\\b\"c")},
        {"\"code page\"=\"\xE8\xE1st\"", "code page", regString, sz("\xE8\xE1st")},
        {"  \"blanks\"  =  \"v\"  ", "blanks", regString, sz("v")},
        {"\"d\"=dword:0000001f", "d", regDword, bytes({0x1f, 0, 0, 0})},
        {"\"D\"=DWORD:12345678", "D", regDword, bytes({0x78, 0x56, 0x34, 0x12})},
        {"\"short\"=dword:1", "short", regDword, bytes({1, 0, 0, 0})},
        {"\"b\"=hex:01, 02 ,ff", "b", regBinary, bytes({1, 2, 0xff})},
        {"\"none\"=hex:", "none", regBinary, ""},
        {"\"x\"=hex(2):41,00", "x", regExpandString, sz("A")},
        {"\"big\"=hex(7fffffff):00", "big", 0x7fffffffu, bytes({0})},
        {"\"c\"=hex:01,\\\n  02,\\\r\n\t03", "c", regBinary, bytes({1, 2, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto store = RegistryText::parse(std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n") + c.line + "\n", hklm);
        ASSERT_TRUE(store);
        const RegistryText::Key* key = store->findKey("K");
        ASSERT_TRUE(key);
        auto value = RegistryText::findValue(*key, c.name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->name, c.name);
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
        std::vector<RegistryValue> all = key->values();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].data, c.data);
    }
}

// Each value is written in the form REGEDIT4 has for it, and reads back the same.
TEST(RegistryText, ValuesAreWrittenInTheirFormAndReadBack) {
    struct Case {
        RegistryValue value;
        const char* line;
    };
    const Case cases[] = {
        {{"s", regString, sz("text")}, "\"s\"=\"text\""},
        {{"", regString, sz("default")}, "@=\"default\""},
        {{"q\"\\", regString, sz("a\\b\"c")}, "\"q\\\"\\\\\"=\"a\\\\b\\\"c\""},
        {{"s", regString, sz("")}, "\"s\"=\"\""},
        {{"no zero", regString, "ab"}, "\"no zero\"=hex(1):61,62"},
        {{"two zeros", regString, std::string("a\0b\0", 4)}, "\"two zeros\"=hex(1):61,00,62,00"},
        {{"break", regString, sz("a\nb")}, "\"break\"=hex(1):61,0a,62,00"},
        {{"d", regDword, bytes({0x1f, 0, 0, 0})}, "\"d\"=dword:0000001f"},
        {{"d", regDword, bytes({0x78, 0x56, 0x34, 0x12})}, "\"d\"=dword:12345678"},
        {{"three bytes", regDword, bytes({1, 2, 3})}, "\"three bytes\"=hex(4):01,02,03"},
        {{"b", regBinary, bytes({0, 0xff, 0x10})}, "\"b\"=hex:00,ff,10"},
        {{"b", regBinary, ""}, "\"b\"=hex:"},
        {{"x", regExpandString, sz("%A%")}, "\"x\"=hex(2):25,41,25,00"},
        {{"n", 0x7fffffffu, bytes({0})}, "\"n\"=hex(7fffffff):00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RegistryText store(hklm);
        store.setValue(store.createKey("K"), c.value);
        EXPECT_EQ(store.text(), std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n") + c.line + "\n\n");
        auto again = RegistryText::parse(store.text(), hklm);
        ASSERT_TRUE(again);
        auto value = RegistryText::findValue(*again->findKey("K"), c.value.name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, c.value.type);
        EXPECT_EQ(value->data, c.value.data);
    }
}

TEST(RegistryText, PathsAreNormalisedOrRefused) {
    struct Case {
        const char* path;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"SOFTWARE\\Classes", "SOFTWARE\\Classes"},
        {"\\\\SOFTWARE\\Classes\\", "SOFTWARE\\Classes"},
        {"", ""},
        {"\\", ""},
        {"A\\\\B", std::nullopt},
        {"A\nB", std::nullopt},
        {"A\rB", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RegistryText::normalisePath(c.path), c.expected);
    }
}

TEST(RegistryText, KeysAndValuesAreFoundWhateverTheirLetterCase) {
    auto store = RegistryText::parse("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.kdx]\n@=\"Orvana\"\n"
                                     "\"Content Type\"=\"x\"\n\"content type\"=\"y\"\n\n"
                                     "[HKEY_LOCAL_MACHINE\\Other]\n\n[HKEY_LOCAL_MACHINE\\software\\CLASSES\\.KDX]\n"
                                     "\"Late\"=\"z\"\n",
                                     hklm);
    ASSERT_TRUE(store);
    struct Lookup {
        const char* path;
        const char* spelling;  // as stored; nullptr: not found
    };
    const Lookup lookups[] = {
        {"software\\classes\\.KDX", "SOFTWARE\\Classes\\.kdx"},
        {"SOFTWARE\\Classes", "SOFTWARE\\Classes"},  // a parent without a header of its own
        {"Software", "SOFTWARE"},
        {"other", "Other"},
        {"SOFTWARE\\Other", nullptr},
        {"SOFTWARE\\Classes\\.kdx\\shell", nullptr},
        {"SOFT", nullptr},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.path);
        const RegistryText::Key* key = store->findKey(l.path);
        if (!l.spelling) {
            EXPECT_FALSE(key);
            continue;
        }
        ASSERT_TRUE(key);
        EXPECT_EQ(key->path, l.spelling);
    }
    // A key written twice is one key; of a name given twice the later line counts.
    const RegistryText::Key& kdx = *store->findKey("SOFTWARE\\Classes\\.kdx");
    EXPECT_EQ(RegistryText::findValue(kdx, "CONTENT TYPE")->data, sz("y"));
    EXPECT_EQ(RegistryText::findValue(kdx, "late")->data, sz("z"));
    EXPECT_EQ(RegistryText::findValue(kdx, "")->data, sz("Orvana"));
    EXPECT_FALSE(RegistryText::findValue(kdx, "Missing"));
    std::vector<RegistryValue> values = kdx.values();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1].name, "Content Type");
    EXPECT_EQ(values[1].data, sz("y"));
    EXPECT_TRUE(store->findKey("SOFTWARE\\Classes")->values().empty());
}

// A change rewrites the lines of what it sets; every other byte (line ends, blanks,
// comments, spelling) stays as it was read.
TEST(RegistryText, ChangeRewritesOnlyItsOwnLines) {
    struct Case {
        const char* what;
        const char* before;
        const char* key;  // created when missing
        RegistryValue value;
        const char* after;
    };
    const Case cases[] = {
        {"replaced in place, the name keeps its spelling and the line its end",
         "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n  \"Name\" = \"old\"  \r\n\"z\"=\"1\"\r\n",
         "a", {"NAME", regString, sz("new")},
         "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"Name\"=\"new\"\r\n\"z\"=\"1\"\r\n"},
        {"a replaced line keeps its own end where the file mixes them",
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=\"old\"\r\n\"z\"=\"1\"\n",
         "A", {"x", regString, sz("new")},
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=\"new\"\r\n\"z\"=\"1\"\n"},
        {"equal data leaves the line as it is",
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"d\"=DWORD:0000001F\n\"b\"=hex:01,\\\n  02\n",
         "A", {"b", regBinary, bytes({1, 2})},
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"d\"=DWORD:0000001F\n\"b\"=hex:01,\\\n  02\n"},
        {"a continued value becomes one line",
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"b\"=hex:01,\\\n  02\n; after\n",
         "A", {"b", regBinary, bytes({3})},
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"b\"=hex:03\n; after\n"},
        {"of a key written twice the later line changes",
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"y\"=\"1\"\n\n[HKEY_LOCAL_MACHINE\\a]\n\"Y\"=\"2\"\n",
         "A", {"y", regString, sz("3")},
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"y\"=\"1\"\n\n[HKEY_LOCAL_MACHINE\\a]\n\"Y\"=\"3\"\n"},
        {"a new value follows the last value, before blank and comment lines",
         "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=\"1\"\r\n\r\n; B next\r\n[HKEY_LOCAL_MACHINE\\B]\r\n",
         "A", {"new", regDword, bytes({2, 0, 0, 0})},
         "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=\"1\"\r\n\"new\"=dword:00000002\r\n\r\n; B next\r\n"
         "[HKEY_LOCAL_MACHINE\\B]\r\n"},
        {"a last line without its end gets the file's line end",
         "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=\"1\"",
         "A", {"y", regString, sz("2")},
         "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=\"1\"\r\n\"y\"=\"2\"\r\n"},
        {"a new key goes after its parent's last descendant",
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\n[HKEY_LOCAL_MACHINE\\A\\One]\n\"x\"=\"1\"\n\n"
         "[HKEY_LOCAL_MACHINE\\B]\n",
         "a\\Two", {"y", regString, sz("2")},
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\n[HKEY_LOCAL_MACHINE\\A\\One]\n\"x\"=\"1\"\n\n"
         "[HKEY_LOCAL_MACHINE\\A\\Two]\n\"y\"=\"2\"\n\n[HKEY_LOCAL_MACHINE\\B]\n"},
        {"a new key at the end is set apart by a blank line",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"",
         "B", {"y", regString, sz("2")},
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"\n\n[HKEY_LOCAL_MACHINE\\B]\n\"y\"=\"2\"\n\n"},
        {"a parent known only through its children gets a header of its own",
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A\\B\\C]\n\"x\"=\"1\"\n",
         "a\\b", {"y", regString, sz("2")},
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A\\B]\n\"y\"=\"2\"\n\n[HKEY_LOCAL_MACHINE\\A\\B\\C]\n\"x\"=\"1\"\n"},
        {"the key's default value",
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"\n",
         "A", {"", regString, sz("d")},
         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"\n@=\"d\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = RegistryText::parse(c.before, hklm);
        ASSERT_TRUE(store);
        RegistryText::Key* key = store->findKey(c.key);
        store->setValue(key ? *key : store->createKey(c.key), c.value);
        EXPECT_EQ(store->text(), c.after);
        EXPECT_EQ(store->source(), c.before);
        auto again = RegistryText::parse(store->text(), hklm);
        ASSERT_TRUE(again);
        EXPECT_EQ(RegistryText::findValue(*again->findKey(c.key), c.value.name)->data, c.value.data);
    }
}

// Keys made after a parse outgrow the index it was made with; every key stays found in any case,
// the parsed keys before and after the new ones keep their bytes.
TEST(RegistryText, KeysAddedPastTheParsedSizeAreAllFound) {
    const std::string before = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Deep\\Below]\r\n\"bin\"=hex:01,\\\r\n  02\r\n\r\n"
                               "; note\r\n[HKEY_CURRENT_USER\\Other]\r\n\"v\"=\"1\"\r\n";
    auto store = RegistryText::parse(before, "HKEY_CURRENT_USER");
    ASSERT_TRUE(store);
    for (int i = 0; i < 300; ++i)
        store->setValue(store->createKey("Deep\\New" + std::to_string(i)), {"n", regDword, std::string(4, char(i))});
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const RegistryText::Key* key = store->findKey("dEEP\\new" + std::to_string(i));
        ASSERT_TRUE(key);
        EXPECT_EQ(key->path, "Deep\\New" + std::to_string(i));
        EXPECT_EQ(RegistryText::findValue(*key, "N")->data, std::string(4, char(i)));
    }
    ASSERT_TRUE(store->findKey("DEEP"));  // a parent without a header of its own
    EXPECT_EQ(RegistryText::findValue(*store->findKey("deep\\below"), "bin")->data, "\x01\x02");
    const std::string text = store->text();
    const size_t otherKey = before.find("[HKEY_CURRENT_USER\\Other]");
    EXPECT_EQ(text.substr(0, otherKey), before.substr(0, otherKey));  // the new keys follow the comment
    EXPECT_TRUE(text.ends_with("\\New299]\r\n\"n\"=dword:2b2b2b2b\r\n\r\n" + before.substr(otherKey)));
    auto again = RegistryText::parse(text, "HKEY_CURRENT_USER");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), text);
    EXPECT_EQ(RegistryText::findValue(*again->findKey("deep\\new299"), "n")->data, std::string(4, char(299)));
}

} // namespace

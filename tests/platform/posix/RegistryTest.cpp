// The registry on disk: REGEDIT4 hives in a temporary machine folder.
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/RegistryText.h"
#include "support/TempMachine.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

using testsupport::readFile;

class Registry : public ::testing::Test {
protected:
    testsupport::TempMachine machine;
    fs::path hklm() { return machine.machine() / "hklm.reg"; }
    fs::path hkcu() { return machine.machine() / "hkcu.reg"; }
};

TEST_F(Registry, WritesTheRegedit4Form) {
    auto dotKdx = RegistryKey::create(RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\.kdx");
    ASSERT_TRUE(dotKdx);
    ASSERT_FALSE(dotKdx->setString("", "kdxfile"));
    auto kdx = RegistryKey::create(RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\kdxfile");
    ASSERT_TRUE(kdx);
    ASSERT_FALSE(kdx->setString("", "TavoCD extend file"));
    ASSERT_FALSE(kdx->setBinary("EditFlags", {0x00, 0x00, 0x01, 0x00}));
    ASSERT_FALSE(kdx->setDword("Count", 0x1f));
    ASSERT_FALSE(kdx->setValue({"Expand", regExpandString, std::string("%x%\0", 4)}));
    ASSERT_FALSE(kdx->setString("Quote \"\\", "E:\\data\\orv32.exe \"%1\""));
    EXPECT_EQ(readFile(hklm()),
              "REGEDIT4\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.kdx]\n@=\"kdxfile\"\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\kdxfile]\n"
              "@=\"TavoCD extend file\"\n"
              "\"EditFlags\"=hex:00,00,01,00\n"
              "\"Count\"=dword:0000001f\n"
              "\"Expand\"=hex(2):25,78,25,00\n"
              "\"Quote \\\"\\\\\"=\"E:\\\\data\\\\orv32.exe \\\"%1\\\"\"\n\n");
    EXPECT_FALSE(fs::exists(hkcu()));
}

TEST_F(Registry, HiveFarLargerThanAProfileFileIsReadAndKept) {
    // A user's hive of many programs' settings runs to megabytes; none of it may read as missing.
    std::string text = "REGEDIT4\n\n";
    for (int i = 0; text.size() < 6 * 1024 * 1024; ++i)
        text += "[HKEY_CURRENT_USER\\Software\\Other\\Key" + std::to_string(i) + "]\n\"v\"=\"" +
                std::string(100, 'x') + "\"\n\n";
    testsupport::TempMachine::writeFile(hkcu(), text);
    auto key = RegistryKey::open(RegistryRoot::CurrentUser, "Software\\Other\\Key7");
    ASSERT_TRUE(key);
    EXPECT_EQ(*key->readString("v"), std::string(100, 'x'));
    auto added = RegistryKey::create(RegistryRoot::CurrentUser, "Software\\Netscape");
    ASSERT_TRUE(added);
    ASSERT_FALSE(added->setString("", "n"));
    EXPECT_EQ(readFile(hkcu()).substr(0, text.size()), text);
}

TEST_F(Registry, ValuesRoundTripThroughTheFile) {
    auto key = RegistryKey::create(RegistryRoot::CurrentUser, "\\SOFTWARE\\Netscape\\Netscape Navigator\\Viewers\\");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->path(), "SOFTWARE\\Netscape\\Netscape Navigator\\Viewers");
    const RegistryValue values[] = {
        {"TYPE0", regString, std::string("text/html\0", 10)},
        {"empty string", regString, std::string("\0", 1)},
        {"no data", regString, ""},
        {"line break", regString, std::string("a\r\nb\0", 5)},
        {"\xE8\xED\x9A", regString, std::string("\xC8\xE1st \\ \"\0", 9)},
        {"binary", regBinary, std::string("\0\xff\x10", 3)},
        {"empty binary", regBinary, ""},
        {"dword", regDword, std::string("\x78\x56\x34\x12", 4)},
        {"short dword", regDword, std::string("\x01", 1)},
        {"multi", 7, std::string("a\0b\0\0", 5)},
    };
    for (const auto& v : values)
        ASSERT_FALSE(key->setValue(v)) << v.name;
    auto reopened = RegistryKey::open(RegistryRoot::CurrentUser, "software\\NETSCAPE\\netscape navigator\\viewers");
    ASSERT_TRUE(reopened);
    auto stored = reopened->values();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), std::size(values));
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(values[i].name);
        EXPECT_EQ((*stored)[i].name, values[i].name);
        EXPECT_EQ((*stored)[i].type, values[i].type);
        EXPECT_EQ((*stored)[i].data, values[i].data);
    }
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    auto key = RegistryKey::create(RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\KdxFile");
    ASSERT_TRUE(key);
    ASSERT_FALSE(key->setString("EditFlags", "a"));
    auto again = RegistryKey::create(RegistryRoot::LocalMachine, "software\\CLASSES\\kdxfile\\Shell");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path(), "SOFTWARE\\Classes\\KdxFile\\Shell");
    ASSERT_FALSE(key->setString("EDITFLAGS", "b"));
    EXPECT_TRUE(key->valueExists("editflags"));
    EXPECT_EQ(*key->readString("editFlags"), "b");
    auto values = key->values();
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 1u);
    EXPECT_EQ((*values)[0].name, "EditFlags");
    EXPECT_TRUE(RegistryKey::exists(RegistryRoot::LocalMachine, "SOFTWARE\\CLASSES\\KDXFILE\\SHELL"));
}

TEST_F(Registry, MissingKeysValuesAndWrongTypesAreToldApart) {
    EXPECT_FALSE(RegistryKey::exists(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\Internet Explorer"));
    EXPECT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "SOFTWARE").error(), RegistryError::KeyNotFound);
    auto key = RegistryKey::create(RegistryRoot::CurrentUser, "SOFTWARE\\Viewers");
    ASSERT_TRUE(key);
    ASSERT_FALSE(key->setBinary("TYPE1", {1, 2}));
    ASSERT_FALSE(key->setValue({"TYPE2", regString, ""}));
    EXPECT_TRUE(RegistryKey::exists(RegistryRoot::CurrentUser, "SOFTWARE"));
    EXPECT_FALSE(RegistryKey::exists(RegistryRoot::LocalMachine, "SOFTWARE"));  // roots are apart
    EXPECT_FALSE(key->valueExists("TYPE0"));
    EXPECT_EQ(key->readString("TYPE0").error(), RegistryError::ValueNotFound);
    EXPECT_EQ(key->readString("TYPE1").error(), RegistryError::WrongType);
    EXPECT_EQ(*key->readString("TYPE2"), "");
    EXPECT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "a\\\\b").error(), RegistryError::InvalidName);
    EXPECT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "").error(), RegistryError::InvalidName);
    EXPECT_EQ(key->setString("a\nb", "x"), RegistryError::InvalidName);
}

TEST_F(Registry, UnparsableFileIsLeftUntouchedAndItsKeysCannotBeOpened) {
    const char* files[] = {
        "not a registry file\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE]\n\"x\"=unknown:1\n",
        "REGEDIT4\n\n\"value\"=\"before any key\"\n",
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n",  // a key of another root
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE]\n\"x\"=hex:0g\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE]\n\"x\"=\"bad \\q escape\"\n",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        testsupport::TempMachine::writeFile(hkcu(), text);
        EXPECT_FALSE(RegistryKey::exists(RegistryRoot::CurrentUser, "SOFTWARE"));
        EXPECT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "SOFTWARE\\New").error(), RegistryError::Unparsable);
        EXPECT_EQ(readFile(hkcu()), text);
    }
}

TEST_F(Registry, ReadOnlyHiveOpensExistingKeysButIsNotWritten) {
    auto key = RegistryKey::create(RegistryRoot::CurrentUser, "SOFTWARE\\Netscape");
    ASSERT_TRUE(key);
    const std::string before = readFile(hkcu());
    fs::permissions(hkcu(), fs::perms::owner_read);
    EXPECT_TRUE(RegistryKey::create(RegistryRoot::CurrentUser, "software\\netscape"));
    EXPECT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "SOFTWARE\\New").error(), std::errc::permission_denied);
    EXPECT_EQ(key->setString("x", "y"), std::errc::permission_denied);
    EXPECT_EQ(readFile(hkcu()), before);
}

TEST_F(Registry, ReadsHandWrittenFilesWithContinuedHexAndCrlf) {
    testsupport::TempMachine::writeFile(hklm(),
                                        "REGEDIT4\r\n\r\n; a comment\r\n[HKEY_LOCAL_MACHINE\\A\\B]\r\n"
                                        "\"bin\"=hex:01,02,\\\r\n  03\r\n\"D\"=DWORD:1F\r\n@=\"x\"\r\n");
    auto key = RegistryKey::open(RegistryRoot::LocalMachine, "a\\b");
    ASSERT_TRUE(key);
    EXPECT_TRUE(RegistryKey::exists(RegistryRoot::LocalMachine, "A"));
    EXPECT_EQ(key->readValue("bin")->data, "\x01\x02\x03");
    EXPECT_EQ(key->readValue("d")->data, std::string("\x1f\0\0\0", 4));
    EXPECT_EQ(*key->readString(""), "x");
}

TEST_F(Registry, NewKeysGoBesideTheirParent) {
    ASSERT_TRUE(RegistryKey::create(RegistryRoot::LocalMachine, "A\\One"));
    ASSERT_TRUE(RegistryKey::create(RegistryRoot::LocalMachine, "B"));
    ASSERT_TRUE(RegistryKey::create(RegistryRoot::LocalMachine, "A\\Two\\Deep"));
    auto store = RegistryText::parse(readFile(hklm()), "HKEY_LOCAL_MACHINE");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->text(),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\n[HKEY_LOCAL_MACHINE\\A\\One]\n\n"
              "[HKEY_LOCAL_MACHINE\\A\\Two]\n\n[HKEY_LOCAL_MACHINE\\A\\Two\\Deep]\n\n[HKEY_LOCAL_MACHINE\\B]\n\n");
}

TEST_F(Registry, RewriteChangesOnlyTheLinesOfWhatItSets) {
    // A hand-kept file: root values, CR LF, a wrapped hex value, an upper-case DWORD spelling,
    // keys out of order and a key whose parents have no header of their own.
    const std::string before =
        "REGEDIT4\r\n\r\n; kept by hand\r\n"
        "[HKEY_CURRENT_USER]\r\n@=\"root default\"\r\n\"RootValue\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Zeta]\r\n\"bin\"=hex:01,02,\\\r\n  03\r\n\"D\"=DWORD:0000001F\r\n\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Netscape\\Netscape Navigator\\Viewers]\r\n"
        "\"TYPE0\"=\"text/html\"\r\n\"TYPE1\"=hex:\r\n\r\n"
        "[HKEY_CURRENT_USER\\Alpha]\r\n\"old\"=\"1\"";
    testsupport::TempMachine::writeFile(hkcu(), before);
    auto viewers = RegistryKey::open(RegistryRoot::CurrentUser, "software\\netscape\\netscape navigator\\viewers");
    ASSERT_TRUE(viewers);
    EXPECT_TRUE(RegistryKey::exists(RegistryRoot::CurrentUser, "SOFTWARE\\Netscape"));
    EXPECT_EQ(*viewers->readString("TYPE1"), "");  // no data: an empty string, no error
    ASSERT_FALSE(viewers->setString("TYPE2", "text/x-orvana"));
    ASSERT_FALSE(viewers->setString("type0", "text/plain"));
    auto zeta = RegistryKey::open(RegistryRoot::CurrentUser, "Zeta");
    ASSERT_FALSE(zeta->setDword("d", 0x1f));  // the same data: the line keeps its spelling
    auto alpha = RegistryKey::open(RegistryRoot::CurrentUser, "Alpha");
    ASSERT_FALSE(alpha->setString("new", "2"));
    ASSERT_TRUE(RegistryKey::create(RegistryRoot::CurrentUser, "SOFTWARE\\Netscape\\Netscape Navigator\\Suffixes"));
    EXPECT_EQ(readFile(hkcu()),
              "REGEDIT4\r\n\r\n; kept by hand\r\n"
              "[HKEY_CURRENT_USER]\r\n@=\"root default\"\r\n\"RootValue\"=dword:00000001\r\n\r\n"
              "[HKEY_CURRENT_USER\\Zeta]\r\n\"bin\"=hex:01,02,\\\r\n  03\r\n\"D\"=DWORD:0000001F\r\n\r\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Netscape\\Netscape Navigator\\Viewers]\r\n"
              "\"TYPE0\"=\"text/plain\"\r\n\"TYPE1\"=hex:\r\n\"TYPE2\"=\"text/x-orvana\"\r\n\r\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Netscape\\Netscape Navigator\\Suffixes]\r\n\r\n"
              "[HKEY_CURRENT_USER\\Alpha]\r\n\"old\"=\"1\"\r\n\"new\"=\"2\"\r\n");
}

TEST_F(Registry, ParentWithoutHeaderGetsOneWhenAValueIsSet) {
    testsupport::TempMachine::writeFile(hklm(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A\\B\\C]\n\"x\"=\"1\"");
    auto b = RegistryKey::open(RegistryRoot::LocalMachine, "a\\b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->path(), "A\\B");  // the spelling of the key below it
    EXPECT_TRUE(b->values()->empty());
    ASSERT_FALSE(b->setString("y", "2"));
    EXPECT_EQ(readFile(hklm()), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A\\B]\n\"y\"=\"2\"\n\n"
                                "[HKEY_LOCAL_MACHINE\\A\\B\\C]\n\"x\"=\"1\"");
    EXPECT_EQ(*RegistryKey::open(RegistryRoot::LocalMachine, "A\\B\\C")->readString("X"), "1");
}

TEST_F(Registry, KeyWrittenTwiceIsOneKey) {
    testsupport::TempMachine::writeFile(hklm(),
                                        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"\n\"y\"=\"1\"\n\n"
                                        "[HKEY_LOCAL_MACHINE\\B]\n\n[HKEY_LOCAL_MACHINE\\a]\n\"Y\"=\"2\"\n");
    auto a = RegistryKey::open(RegistryRoot::LocalMachine, "A");
    ASSERT_TRUE(a);
    EXPECT_EQ(*a->readString("y"), "2");  // the later line counts, as an import would leave it
    ASSERT_EQ(a->values()->size(), 2u);
    ASSERT_FALSE(a->setString("y", "3"));
    EXPECT_EQ(readFile(hklm()), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"\n\"y\"=\"1\"\n\n"
                                "[HKEY_LOCAL_MACHINE\\B]\n\n[HKEY_LOCAL_MACHINE\\a]\n\"Y\"=\"3\"\n");
}

} // namespace

// A run reads a hive at its first use only and writes it once at its end; what another writer
// put there meanwhile stays beside the run's changes.
TEST_F(Registry, RunReadsEachHiveOnceWritesItOnceAndKeepsAnotherWritersChanges) {
    for (bool otherWriter : {false, true}) {
        SCOPED_TRACE(otherWriter ? "another writer meanwhile" : "alone");
        const std::string start = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Kept]\r\n\"a\"=\"1\"\r\n";
        testsupport::TempMachine::writeFile(hkcu(), start);
        {
            RegistryRun run;
            auto key = RegistryKey::create(RegistryRoot::CurrentUser, "SOFTWARE\\Tavo");
            ASSERT_TRUE(key);
            ASSERT_FALSE(key->setString("x", "1"));
            ASSERT_FALSE(key->setString("y", "2"));
            ASSERT_FALSE(key->setString("x", "3"));
            if (otherWriter) {
                testsupport::TempMachine::writeFile(
                    hkcu(), start + "\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Other]\r\n\"b\"=\"2\"\r\n");
                // Not read again: the run goes on with the hive as it read it.
                EXPECT_FALSE(RegistryKey::exists(RegistryRoot::CurrentUser, "SOFTWARE\\Other"));
            } else {
                EXPECT_EQ(readFile(hkcu()), start);  // nothing written before the run ends
            }
            EXPECT_EQ(*key->readString("x"), "3");
        }
        auto values = [](const char* path) {
            std::string all;
            auto key = RegistryKey::open(RegistryRoot::CurrentUser, path);
            auto list = key ? key->values() : Result<std::vector<RegistryValue>>(std::vector<RegistryValue>{});
            for (const RegistryValue& value : *list)
                all += value.name + "=" + value.data.c_str() + ";";
            return all;
        };
        EXPECT_EQ(values("SOFTWARE\\Kept"), "a=1;");
        EXPECT_EQ(values("SOFTWARE\\Tavo"), "x=3;y=2;");
        EXPECT_EQ(values("SOFTWARE\\Other"), otherWriter ? "b=2;" : "");
        EXPECT_EQ(readFile(hkcu()).rfind(start, 0), 0u);  // the bytes before stay as they were
    }
}

TEST_F(Registry, RunThatChangesNothingLeavesTheFileAsItIs) {
    const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Tavo]\n\"x\"=\"1\"\n";
    testsupport::TempMachine::writeFile(hkcu(), text);
    struct stat before {};
    ASSERT_EQ(::stat(hkcu().c_str(), &before), 0);
    {
        RegistryRun run;
        auto key = RegistryKey::create(RegistryRoot::CurrentUser, "software\\tavo");
        ASSERT_TRUE(key);
        ASSERT_FALSE(key->setString("X", "1"));
        EXPECT_FALSE(run.commit());
    }
    struct stat after {};
    ASSERT_EQ(::stat(hkcu().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced
    EXPECT_EQ(readFile(hkcu()), text);
}

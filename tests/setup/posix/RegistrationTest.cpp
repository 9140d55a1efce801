// Browser registration of the descriptor type, run in a temporary machine folder: the INI
// files of both browsers, the registry of both, the type lists and the failures.
#include "setup/Registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/posix/MachineFolder.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "support/TempMachine.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

const std::string Mime = "text/x-orvana";
const std::string W = "C:\\WINDOWS\\";
const std::string NetscapeKey = "SOFTWARE\\Netscape\\Netscape Navigator";

using testsupport::readFile;

struct Shown {
    std::string text, caption;
};

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        windows = fs::path(machineFolder()) / "drive_c" / "windows";
        previous = setMessageBoxHandler([this](std::string_view text, std::string_view caption,
                                               MessageBoxButtons, MessageBoxIcon) {
            shown.push_back({std::string(text), std::string(caption)});
            return MessageBoxResult::Ok;
        });
    }
    void TearDown() override { setMessageBoxHandler(previous); }

    void run() { RegisterDescriptorType("E", "\\", W); }

    void addExplorerIni(const std::string& text = "") {
        testsupport::TempMachine::writeFile(windows / "iexplore.ini", text);
    }
    // A Netscape INI file at C:\NETSCAPE\netscape.ini, named in win.ini.
    void addNetscapeIni(const std::string& text = "") {
        testsupport::TempMachine::writeFile(machine.machine() / "drive_c" / "NETSCAPE" / "netscape.ini", text);
        ASSERT_FALSE(writePrivateProfileString("Netscape", "ini", "C:\\NETSCAPE\\netscape.ini", W + "win.ini"));
    }
    static void addUserKey(const std::string& path) {
        ASSERT_TRUE(RegistryKey::create(RegistryRoot::CurrentUser, path));
    }
    static RegistryKey netscapeViewers() {
        auto key = RegistryKey::open(RegistryRoot::CurrentUser, NetscapeKey + "\\Viewers");
        EXPECT_TRUE(key);
        return *key;
    }
    // The values of an INI list TYPE0 .. TYPE1001 that are present.
    static std::map<int, std::string> iniList(const std::string& file) {
        std::map<int, std::string> list;
        for (int n = 0; n <= 1001; ++n) {
            std::string v = getPrivateProfileString("Viewers", "TYPE" + std::to_string(n), "<none>", 256, file);
            if (v != "<none>")
                list[n] = v;
        }
        return list;
    }
    static std::map<int, std::string> registryList() {
        std::map<int, std::string> list;
        auto values = netscapeViewers().values();
        for (const RegistryValue& v : *values)
            if (v.name.starts_with("TYPE"))
                list[std::stoi(v.name.substr(4))] = v.type == regString ? v.data.substr(0, v.data.size() - 1) : "<binary>";
        return list;
    }

    testsupport::TempMachine machine;
    fs::path windows;
    std::vector<Shown> shown;
    MessageBoxHandler previous;
};

// A type list given by the entries it holds; the expected list after the registration is
// the same with `added` (when set) at its index.
struct ListCase {
    const char* name;
    std::map<int, std::string> before;
    std::optional<int> added;
};

std::map<int, std::string> fullList(int last) {
    std::map<int, std::string> list;
    for (int n = 0; n <= last; ++n)
        list[n] = "type/" + std::to_string(n);
    return list;
}

std::vector<ListCase> commonListCases() {
    return {
        {"no list", {}, 0},
        {"two other types", {{0, "text/html"}, {1, "image/gif"}}, 2},
        {"four other types", {{0, "a/a"}, {1, "b/b"}, {2, "c/c"}, {3, "d/d"}}, 4},
        {"gap before the type", {{0, "text/html"}, {2, Mime}}, 1},
        {"other letter case", {{0, "Text/X-Orvana"}}, 1},
        {"type already there", {{0, "text/html"}, {1, Mime}, {2, "image/gif"}}, std::nullopt},
    };
}

TEST_F(Registration, IniTypeScanAddsTheTypeWhereTheListEnds) {
    auto cases = commonListCases();
    cases.push_back({"TYPE1 holds Error", {{0, "text/html"}, {1, "Error"}}, 1});
    cases.push_back({"list full up to TYPE1000", fullList(1000), std::nullopt});
    cases.push_back({"list up to TYPE999", fullList(999), 1000});
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "[Viewers]\n";
        for (const auto& [n, v] : c.before)
            text += "TYPE" + std::to_string(n) + "=" + v + "\n";
        addExplorerIni(text);
        run();
        auto expected = c.before;
        if (c.added)
            expected[*c.added] = Mime;
        EXPECT_EQ(iniList(W + "iexplore.ini"), expected);
    }
}

TEST_F(Registration, RegistryTypeScanAddsTheTypeWhereTheListEnds) {
    auto cases = commonListCases();
    cases.push_back({"list full up to TYPE999", fullList(999), std::nullopt});
    cases.push_back({"list up to TYPE998", fullList(998), 999});
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written as a hive text: a thousand single writes would each rewrite the file.
        std::string hive = "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + NetscapeKey + "\\Viewers]\n";
        for (const auto& [n, v] : c.before)
            hive += "\"TYPE" + std::to_string(n) + "\"=\"" + v + "\"\n";
        testsupport::TempMachine::writeFile(machine.machine() / "hkcu.reg", hive + "\n");
        run();
        auto expected = c.before;
        if (c.added)
            expected[*c.added] = Mime;
        EXPECT_EQ(registryList(), expected);
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(Registration, RunningTwiceLeavesOneEntryInEachList) {
    addExplorerIni("[Viewers]\nTYPE0=text/html\n");
    addNetscapeIni("[Viewers]\nTYPE0=text/html\nTYPE1=image/gif\n");
    addUserKey("SOFTWARE\\Microsoft\\Internet Explorer");
    addUserKey(NetscapeKey);
    ASSERT_FALSE(RegistryKey::create(RegistryRoot::CurrentUser, NetscapeKey + "\\Viewers")->setString("TYPE0", "a/b"));
    run();
    run();
    auto count = [](const std::map<int, std::string>& list) {
        int n = 0;
        for (const auto& [index, v] : list)
            n += v == Mime;
        return n;
    };
    EXPECT_EQ(iniList(W + "iexplore.ini"), (std::map<int, std::string>{{0, "text/html"}, {1, Mime}}));
    EXPECT_EQ(count(iniList("C:\\NETSCAPE\\netscape.ini")), 1);
    EXPECT_EQ(registryList(), (std::map<int, std::string>{{0, "a/b"}, {1, Mime}}));
    EXPECT_EQ(count(registryList()), 1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Registration, WritesTheIniEntriesOfBothBrowsers) {
    addExplorerIni("; settings\r\n[Viewers]\r\nTYPE0=text/html\r\n");
    addNetscapeIni();
    RegisterDescriptorType("F", "\\cd\\", W);
    EXPECT_EQ(readFile(windows / "iexplore.ini"),
              "; settings\r\n[Viewers]\r\nTYPE0=text/html\r\n"
              "text/x-orvana=F:\\cd\\data\\orv16.exe %s\r\nTYPE1=text/x-orvana\r\n"
              "\r\n[Suffixes]\r\ntext/x-orvana=.kdx\r\n"
              "\r\n[Encodings]\r\ntext/x-orvana=8bit\r\n"
              "\r\n[MIME Descriptions]\r\ntext/x-orvana=TavoCD extend file\r\n"
              "\r\n[SDI_Viewers]\r\ntext/x-orvana=\r\n");
    const std::string netscape = "C:\\NETSCAPE\\netscape.ini";
    EXPECT_EQ(getPrivateProfileString("Viewers", Mime, "", 256, netscape), "F:\\cd\\data\\orv16.exe");
    EXPECT_EQ(getPrivateProfileString("Viewers", "TYPE0", "", 256, netscape), Mime);
    EXPECT_EQ(getPrivateProfileString("Suffixes", Mime, "", 256, netscape), "kdx");
    EXPECT_FALSE(fs::exists(machine.machine() / "hklm.reg"));
    EXPECT_FALSE(fs::exists(machine.machine() / "hkcu.reg"));
}

// What a Windows user finds when importing or reading the hives.
TEST_F(Registration, FreshRegistryTextIsTheRegedit4Form) {
    addUserKey("SOFTWARE\\Microsoft\\Internet Explorer");
    addUserKey(NetscapeKey);
    run();
    EXPECT_EQ(readFile(machine.machine() / "hklm.reg"),
              "REGEDIT4\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.kdx]\n@=\"kdxfile\"\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\kdxfile]\n"
              "@=\"TavoCD extend file\"\n"
              "\"EditFlags\"=hex:00,00,01,00\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\kdxfile\\Shell]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\kdxfile\\Shell\\open]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\kdxfile\\Shell\\open\\command]\n"
              "@=\"E:\\\\data\\\\orv32.exe \\\"%1\\\"\"\n\n");
    EXPECT_EQ(readFile(machine.machine() / "hkcu.reg"),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE]\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft]\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Internet Explorer]\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Netscape]\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Netscape\\Netscape Navigator]\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Netscape\\Netscape Navigator\\Suffixes]\n"
              "\"text/x-orvana\"=\"kdx\"\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Netscape\\Netscape Navigator\\User Trusted External Applications]\n"
              "\"E:\\\\data\\\\orv32.exe\"=\"Yes\"\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Netscape\\Netscape Navigator\\Viewers]\n"
              "\"text/x-orvana\"=\"E:\\\\data\\\\orv32.exe\"\n"
              "\"TYPE0\"=\"text/x-orvana\"\n\n");
    EXPECT_TRUE(shown.empty());
}

TEST_F(Registration, BinaryTypeValueShowsTheMessageAndKeepsWhatWasSet) {
    addUserKey("SOFTWARE\\Microsoft\\Internet Explorer");
    auto viewers = RegistryKey::create(RegistryRoot::CurrentUser, NetscapeKey + "\\Viewers");
    ASSERT_TRUE(viewers);
    ASSERT_FALSE(viewers->setString("TYPE0", "text/html"));
    ASSERT_FALSE(viewers->setBinary("TYPE1", {1, 2}));
    run();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, fromUtf8("Problém při zápisu do registrů Windows"));
    EXPECT_EQ(shown[0].caption, "Chyba");
    auto command = RegistryKey::open(RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\kdxfile\\Shell\\open\\command");
    ASSERT_TRUE(command);
    EXPECT_EQ(*command->readString(""), "E:\\data\\orv32.exe \"%1\"");
    auto suffixes = RegistryKey::open(RegistryRoot::CurrentUser, NetscapeKey + "\\Suffixes");
    ASSERT_TRUE(suffixes);
    EXPECT_EQ(*suffixes->readString(Mime), "kdx");
    auto trusted = RegistryKey::open(RegistryRoot::CurrentUser, NetscapeKey + "\\User Trusted External Applications");
    ASSERT_TRUE(trusted);
    EXPECT_EQ(*trusted->readString("E:\\data\\orv32.exe"), "Yes");
    EXPECT_EQ(*netscapeViewers().readString(Mime), "E:\\data\\orv32.exe");
    EXPECT_EQ(registryList(), (std::map<int, std::string>{{0, "text/html"}, {1, "<binary>"}}));
}

TEST_F(Registration, UnwritableExplorerIniRaisesBeforeTheRegistry) {
    addExplorerIni("[Viewers]\n");
    fs::permissions(windows / "iexplore.ini", fs::perms::owner_write, fs::perm_options::remove);
    addUserKey("SOFTWARE\\Microsoft\\Internet Explorer");
    addUserKey(NetscapeKey);
    const std::string hkcuBefore = readFile(machine.machine() / "hkcu.reg");
    try {
        run();
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_NE(std::string(e.what()).find("C:\\WINDOWS\\iexplore.ini"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(windows / "iexplore.ini"), "[Viewers]\n");
    EXPECT_FALSE(fs::exists(machine.machine() / "hklm.reg"));
    EXPECT_EQ(readFile(machine.machine() / "hkcu.reg"), hkcuBefore);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Registration, NoBrowserWritesNothingAndShowsNothing) {
    // A Netscape INI file that win.ini does not name, and a win.ini naming a missing one.
    testsupport::TempMachine::writeFile(machine.machine() / "drive_c" / "NETSCAPE" / "netscape.ini", "[Viewers]\n");
    testsupport::TempMachine::writeFile(windows / "win.ini", "[Netscape]\nini=C:\\NONE\\netscape.ini\n");
    run();
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(fs::exists(windows / "iexplore.ini"));
    EXPECT_EQ(readFile(machine.machine() / "drive_c" / "NETSCAPE" / "netscape.ini"), "[Viewers]\n");
    EXPECT_FALSE(fs::exists(machine.machine() / "drive_c" / "NONE"));
    EXPECT_FALSE(fs::exists(machine.machine() / "hklm.reg"));
    EXPECT_FALSE(fs::exists(machine.machine() / "hkcu.reg"));
}

TEST_F(Registration, UnparsableHiveShowsTheMessageAndStaysUntouched) {
    struct Case {
        const char* name;
        const char* brokenHive;  // the other hive holds both browsers' keys
    };
    for (const Case& c : {Case{"user hive", "hkcu.reg"}, Case{"machine hive", "hklm.reg"}}) {
        SCOPED_TRACE(c.name);
        shown.clear();
        fs::remove(machine.machine() / "hkcu.reg");
        fs::remove(machine.machine() / "hklm.reg");
        addUserKey("SOFTWARE\\Microsoft\\Internet Explorer");
        addUserKey(NetscapeKey);
        const std::string garbage = "this is no registry\n[unclosed\n";
        testsupport::TempMachine::writeFile(machine.machine() / c.brokenHive, garbage);
        run();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, fromUtf8("Problém při zápisu do registrů Windows"));
        EXPECT_EQ(readFile(machine.machine() / c.brokenHive), garbage);
    }
    // Each hive stands alone: the user's hive above got the Netscape Navigator entries
    // although the machine hive could not be parsed.
    EXPECT_EQ(*netscapeViewers().readString(Mime), "E:\\data\\orv32.exe");
    EXPECT_EQ(registryList(), (std::map<int, std::string>{{0, Mime}}));
}

// A user who may not write the machine's classes gets the same class in the user's own; a
// machine that takes the class leaves the user's classes alone.
TEST_F(Registration, MachineClassesRefusedGoToTheUsersClasses) {
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "machine writes refused" : "machine writes allowed");
        fs::remove(machine.machine() / "hkcu.reg");
        fs::remove(machine.machine() / "hklm.reg");
        addUserKey("SOFTWARE\\Microsoft\\Internet Explorer");
        refuseMachineWrites(refused);
        run();
        refuseMachineWrites(false);
        EXPECT_TRUE(shown.empty());
        const RegistryRoot classRoot = refused ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
        const std::string classes = refused ? "Software\\Classes\\" : "SOFTWARE\\Classes\\";
        auto suffix = RegistryKey::open(classRoot, classes + ".kdx");
        ASSERT_TRUE(suffix);
        EXPECT_EQ(*suffix->readString(""), "kdxfile");
        auto kdxfile = RegistryKey::open(classRoot, classes + "kdxfile");
        ASSERT_TRUE(kdxfile);
        EXPECT_EQ(*kdxfile->readString(""), "TavoCD extend file");
        EXPECT_EQ(kdxfile->readValue("EditFlags")->data, std::string("\0\0\1\0", 4));
        auto command = RegistryKey::open(classRoot, classes + "kdxfile\\Shell\\open\\command");
        ASSERT_TRUE(command);
        EXPECT_EQ(*command->readString(""), "E:\\data\\orv32.exe \"%1\"");
        if (refused)
            EXPECT_FALSE(fs::exists(machine.machine() / "hklm.reg"));
        else
            EXPECT_FALSE(RegistryKey::exists(RegistryRoot::CurrentUser, "Software\\Classes\\.kdx"));
    }
}

TEST_F(Registration, RegistryTypeWithoutDataReadsAsEmptyAndIsNoError) {
    for (const char* data : {"hex:", "hex(0):"}) {
        SCOPED_TRACE(data);
        shown.clear();
        testsupport::TempMachine::writeFile(machine.machine() / "hkcu.reg",
                                            "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + NetscapeKey + "\\Viewers]\n"
                                            "\"TYPE0\"=\"text/html\"\n\"TYPE1\"=" + data + "\n");
        run();
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(*netscapeViewers().readString("TYPE2"), Mime);
    }
}

} // namespace

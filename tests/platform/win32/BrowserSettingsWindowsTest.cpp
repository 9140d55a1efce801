// Today's browsers' settings on Windows, under a user folder whose name code page 1250
// cannot spell: the profiles are found where Firefox, Chrome and Edge keep them, only our
// entries change, and a browser that holds its lock is named.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "support/WinTempFolder.h"

namespace fs = std::filesystem;
using testsupport::WinTempFolder;

namespace {

void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UserFolder {
public:
    UserFolder(const wchar_t* variable, const fs::path& value) : variable_(variable) {
        wchar_t old[32768];
        DWORD n = ::GetEnvironmentVariableW(variable, old, 32768);
        if (n > 0 && n < 32768)
            old_ = std::wstring(old, n);
        ::SetEnvironmentVariableW(variable, value.wstring().c_str());
    }
    ~UserFolder() { ::SetEnvironmentVariableW(variable_, old_.empty() ? nullptr : old_.c_str()); }

private:
    const wchar_t* variable_;
    std::wstring old_;
};

platform::DesktopFileType type() {
    platform::DesktopFileType t;
    t.mimeType = "application/x-orvana";
    t.extension = "kdx";
    return t;
}

class BrowserSettingsWindows : public ::testing::Test {
protected:
    WinTempFolder temp;
    // "Jiří ☺": a user name outside every ANSI code page.
    fs::path user = fs::path(temp.path()) / fs::path(L"Ji\u0159\u00ed \u263a");
    fs::path roaming = user / "AppData" / "Roaming";
    fs::path local = user / "AppData" / "Local";
    UserFolder appData{L"APPDATA", roaming};
    UserFolder localAppData{L"LOCALAPPDATA", local};
    fs::path firefox = roaming / "Mozilla" / "Firefox";
    fs::path chrome = local / "Google" / "Chrome" / "User Data";
    fs::path edge = local / "Microsoft" / "Edge" / "User Data";
};

TEST_F(BrowserSettingsWindows, EveryProfileGetsOurEntriesOnce) {
    const fs::path elsewhere = user / L"profil \u017e";
    write(firefox / "profiles.ini",
          "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/a.default\r\n\r\n"
          "[Profile1]\r\nIsRelative=0\r\nPath=" + utf8(elsewhere) + "\r\n\r\n"
          "[Profile2]\r\nIsRelative=1\r\nPath=Profiles/never.made\r\n");
    fs::create_directories(firefox / "Profiles" / "a.default");
    write(elsewhere / "handlers.json", R"({"defaultHandlersVersion":{"cs":2},"mimeTypes":{},"schemes":{}})");
    write(chrome / "Default" / "Preferences", R"({"download":{"extensions_to_open":"pdf"},"x":[1,2.5]})");
    write(chrome / "Local State", "{}");
    write(edge / "Profile 1" / "Preferences", "{broken");
    write(edge / "Default" / "Preferences", "{}");

    std::vector<std::string> notes = platform::declareBrowserFileType(type());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("Profile 1\\Preferences"), std::string::npos) << notes[0];
    const std::string ours = R"("application/x-orvana":{"action":4,"ask":false,"extensions":["kdx"]})";
    EXPECT_EQ(read(firefox / "Profiles" / "a.default" / "handlers.json"),
              R"({"defaultHandlersVersion":{},"mimeTypes":{)" + ours +
                  R"(},"schemes":{},"isDownloadsImprovementsAlreadyMigrated":false})");
    EXPECT_EQ(read(elsewhere / "handlers.json"),
              R"({"defaultHandlersVersion":{"cs":2},"mimeTypes":{)" + ours + R"(},"schemes":{}})");
    EXPECT_FALSE(fs::exists(firefox / "Profiles" / "never.made"));
    EXPECT_EQ(read(chrome / "Default" / "Preferences"), R"({"download":{"extensions_to_open":"pdf:kdx"},"x":[1,2.5]})");
    EXPECT_EQ(read(edge / "Default" / "Preferences"), R"({"download":{"extensions_to_open":"kdx"}})");
    EXPECT_EQ(read(edge / "Profile 1" / "Preferences"), "{broken");

    // The second run finds everything in place and writes nothing; nothing stays beside.
    const auto written = fs::last_write_time(chrome / "Default" / "Preferences");
    EXPECT_EQ(platform::declareBrowserFileType(type()).size(), 1u);
    EXPECT_EQ(fs::last_write_time(chrome / "Default" / "Preferences"), written);
    for (const fs::path& folder : {elsewhere, chrome / "Default", edge / "Default", edge / "Profile 1"})
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << folder;
}

TEST_F(BrowserSettingsWindows, BrowserHoldingItsLockIsNamed) {
    write(firefox / "profiles.ini", "[Profile0]\r\nPath=Profiles/p\r\n");
    const fs::path profile = firefox / "Profiles" / "p";
    write(profile / "parent.lock", "");
    write(chrome / "Default" / "Preferences", "{}");
    // A lock left by a browser that ended is no sign.
    EXPECT_TRUE(platform::declareBrowserFileType(type()).empty());

    // The ways the browsers hold their locks while they run.
    HANDLE firefoxLock = ::CreateFileW((profile / "parent.lock").wstring().c_str(), GENERIC_READ, 0, nullptr,
                                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE chromeLock = ::CreateFileW((chrome / "lockfile").wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(firefoxLock, INVALID_HANDLE_VALUE);
    ASSERT_NE(chromeLock, INVALID_HANDLE_VALUE);
    std::vector<std::string> notes = platform::declareBrowserFileType(type());
    ::CloseHandle(firefoxLock);
    ::CloseHandle(chromeLock);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].rfind("Firefox is running", 0), 0u) << notes[0];
    EXPECT_EQ(notes[1].rfind("Chrome is running", 0), 0u) << notes[1];
    EXPECT_NE(notes[0].find(utf8(profile)), std::string::npos) << notes[0];
}

TEST_F(BrowserSettingsWindows, SettingsThatAreNoFileOfOursStayAsTheyAre) {
    const fs::path file = chrome / "Default" / "Preferences";
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
    } cases[] = {
        {"folder", [](const fs::path& f) { fs::create_directories(f); }},
        {"huge", [](const fs::path& f) { write(f, "{\"a\":\"" + std::string(5 << 20, 'x') + "\"}"); }},
        {"read-only", [](const fs::path& f) {
             write(f, "{}");
             ::SetFileAttributesW(f.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
         }},
        {"not JSON", [](const fs::path& f) { write(f, "{\"download\":"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetFileAttributesW(file.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(file);
        c.make(file);
        const bool regular = fs::is_regular_file(file);
        const std::string before = regular ? read(file) : "";
        EXPECT_EQ(platform::declareBrowserFileType(type()).size(), 1u);
        EXPECT_EQ(fs::is_regular_file(file), regular);
        if (regular) {
            EXPECT_TRUE(read(file) == before);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    }
}

} // namespace

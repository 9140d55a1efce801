// Declaring a file type to the desktop: the files written below the user's XDG folders, and
// a mimeapps.list of any shape left whole when it cannot be edited as a text file.
#include "platform/Desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/EnvVar.h"
#include "support/TempMachine.h"

namespace fs = std::filesystem;
using testsupport::EnvVar;
using testsupport::readFile;
using testsupport::TempMachine;

namespace {

class Desktop : public ::testing::Test {
protected:
    TempMachine machine;
    fs::path home = machine.root() / "home";
    fs::path config = machine.root() / "config";
    fs::path data = machine.root() / "data";
    EnvVar homeVar{"HOME", home.string()};
    EnvVar configVar{"XDG_CONFIG_HOME", config.string()};
    EnvVar dataVar{"XDG_DATA_HOME", data.string()};
    // No cache tools: the test looks at the files alone.
    EnvVar pathVar{"PATH", (machine.root() / "no-tools").string()};
    fs::path cd = machine.addDrive('e');

    void SetUp() override {
        TempMachine::writeFile(cd / "data" / "orv32.exe", "viewer");
        fs::create_directories(home);
    }

    platform::DesktopFileType type() const {
        platform::DesktopFileType t;
        t.mimeType = "application/x-orvana";
        t.formerMimeTypes = {"text/x-orvana"};
        t.description = "TavoCD extend file";
        t.globs = {"*.kdx", "*.KDX"};
        t.handlerId = "orvana-cd";
        t.handlerName = "Tavo Orvana";
        t.handlerProgram = "E:\\data\\orv32.exe";
        t.extension = "kdx";
        return t;
    }
    fs::path entry() const { return data / "applications" / "orvana-cd.desktop"; }
    fs::path package() const { return data / "mime" / "packages" / "orvana-cd.xml"; }
};

TEST_F(Desktop, TwiceLeavesOneOfEachAndNothingBeside) {
    ASSERT_FALSE(platform::declareDesktopFileType(type()));
    const std::string firstEntry = readFile(entry());
    ASSERT_FALSE(platform::declareDesktopFileType(type()));
    EXPECT_EQ(readFile(entry()), firstEntry);
    EXPECT_NE(firstEntry.find("Exec=" + fs::canonical(cd / "data" / "orv32.exe").string() + " %f\n"),
              std::string::npos) << firstEntry;
    EXPECT_NE(readFile(package()).find("<glob pattern=\"*.KDX\"/>"), std::string::npos);
    EXPECT_EQ(readFile(config / "mimeapps.list"), "[Default Applications]\napplication/x-orvana=orvana-cd.desktop;\n");
    for (const fs::path& folder : {config, data / "applications", data / "mime" / "packages"})
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << folder;
    EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(Desktop, MimeappsListThatIsNoTextFileStaysAsItIs) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& list);
    } cases[] = {
        {"pipe", [](const fs::path& list) { ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0); }},
        {"dangling link", [](const fs::path& list) { fs::create_symlink("nowhere", list); }},
        {"link loop", [](const fs::path& list) { fs::create_symlink("mimeapps.list", list); }},
        {"folder", [](const fs::path& list) { fs::create_directory(list); }},
        {"huge", [](const fs::path& list) { TempMachine::writeFile(list, std::string(5 << 20, '#')); }},
        {"read-only", [](const fs::path& list) {
             TempMachine::writeFile(list, "[Default Applications]\n");
             fs::permissions(list, fs::perms::owner_read);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        fs::remove_all(data);
        fs::create_directories(config);
        const fs::path list = config / "mimeapps.list";
        c.make(list);
        const auto before = fs::symlink_status(list);
        const uintmax_t size = fs::is_regular_file(before) ? fs::file_size(list) : 0;

        EXPECT_TRUE(platform::declareDesktopFileType(type()));  // reported, and the rest done
        EXPECT_TRUE(fs::exists(entry()));
        EXPECT_TRUE(fs::exists(package()));
        EXPECT_EQ(fs::symlink_status(list).type(), before.type());
        if (fs::is_regular_file(before)) {
            EXPECT_EQ(fs::file_size(list), size);
            EXPECT_EQ(readFile(list).find("x-orvana"), std::string::npos);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(config), fs::directory_iterator()), 1);
    }
}

// A home with Firefox profiles in both of its places and a Chromium profile.
TEST_F(Desktop, BrowsersGetTheirEntriesOnce) {
    const fs::path xdgFirefox = config / "mozilla" / "firefox";
    const fs::path oldFirefox = home / ".mozilla" / "firefox";
    const fs::path elsewhere = machine.root() / "elsewhere";
    TempMachine::writeFile(xdgFirefox / "profiles.ini",
                           "[Install4F96D1932A9F858E]\nDefault=a.default-esr\n\n"
                           "[Profile1]\nName=default\nIsRelative=1\nPath=b.default\n\n"
                           "[Profile0]\r\nName=default-esr\r\nIsRelative=1\r\nPath=a.default-esr\r\n\r\n"
                           "[Profile2]\nIsRelative=1\nPath=never.made\n\n[General]\nVersion=2\n"
                           "[ProfileGroups]\nPath=a.default-esr/not-a-profile\n");
    fs::create_directories(xdgFirefox / "a.default-esr" / "not-a-profile");
    TempMachine::writeFile(oldFirefox / "profiles.ini",
                           "[Profile0]\nIsRelative=0\nPath=" + elsewhere.string() + "\n");
    fs::create_directories(xdgFirefox / "a.default-esr");
    fs::create_directories(elsewhere);
    // Firefox's own file is kept, the link to it too.
    TempMachine::writeFile(machine.root() / "handlers.json", R"({"defaultHandlersVersion":{},"mimeTypes":{},"schemes":{}})");
    fs::create_directories(xdgFirefox / "b.default");
    fs::create_symlink(machine.root() / "handlers.json", xdgFirefox / "b.default" / "handlers.json");
    const fs::path chromium = config / "chromium";
    TempMachine::writeFile(chromium / "Default" / "Preferences", R"({"download":{"extensions_to_open":"pdf"}})");
    TempMachine::writeFile(chromium / "Profile 1" / "Preferences", "{broken");
    TempMachine::writeFile(chromium / "Local State", "{}");

    const std::string ours = R"("application/x-orvana":{"action":4,"ask":false,"extensions":["kdx"]})";
    const std::string made = R"({"defaultHandlersVersion":{},"mimeTypes":{)" + ours +
                             R"(},"schemes":{},"isDownloadsImprovementsAlreadyMigrated":false})";
    std::vector<std::string> notes = platform::declareBrowserFileType(type());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find((chromium / "Profile 1" / "Preferences").string()), std::string::npos) << notes[0];
    EXPECT_EQ(readFile(chromium / "Profile 1" / "Preferences"), "{broken");
    EXPECT_EQ(readFile(xdgFirefox / "a.default-esr" / "handlers.json"), made);
    EXPECT_EQ(readFile(elsewhere / "handlers.json"), made);
    EXPECT_TRUE(fs::is_symlink(xdgFirefox / "b.default" / "handlers.json"));
    EXPECT_EQ(readFile(machine.root() / "handlers.json"),
              R"({"defaultHandlersVersion":{},"mimeTypes":{)" + ours + R"(},"schemes":{}})");
    EXPECT_FALSE(fs::exists(xdgFirefox / "never.made"));
    EXPECT_EQ(readFile(chromium / "Default" / "Preferences"), R"({"download":{"extensions_to_open":"pdf:kdx"}})");

    // The second run finds everything in place and writes nothing.
    const auto written = fs::last_write_time(chromium / "Default" / "Preferences");
    EXPECT_EQ(platform::declareBrowserFileType(type()).size(), 1u);
    EXPECT_EQ(fs::last_write_time(chromium / "Default" / "Preferences"), written);
    EXPECT_EQ(readFile(elsewhere / "handlers.json"), made);
    EXPECT_FALSE(fs::exists(xdgFirefox / "a.default-esr" / "not-a-profile" / "handlers.json"));
    for (const fs::path& folder : {xdgFirefox / "b.default", elsewhere,
                                   chromium / "Default", chromium / "Profile 1"})
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << folder;
}

TEST_F(Desktop, BrowserSettingsThatAreNoFileOfOursStayAsTheyAre) {
    const fs::path profile = config / "chromium" / "Default";
    fs::create_directories(profile);
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
    } cases[] = {
        {"pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"dangling link", [](const fs::path& file) { fs::create_symlink("nowhere", file); }},
        {"folder", [](const fs::path& file) { fs::create_directory(file); }},
        {"huge", [](const fs::path& file) { TempMachine::writeFile(file, "{\"a\":\"" + std::string(5 << 20, 'x') + "\"}"); }},
        {"read-only", [](const fs::path& file) {
             TempMachine::writeFile(file, "{}");
             fs::permissions(file, fs::perms::owner_read);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = profile / "Preferences";
        fs::remove_all(file);
        c.make(file);
        const auto before = fs::symlink_status(file);
        const uintmax_t size = fs::is_regular_file(before) ? fs::file_size(file) : 0;
        EXPECT_EQ(platform::declareBrowserFileType(type()).size(), 1u);
        EXPECT_EQ(fs::symlink_status(file).type(), before.type());
        if (fs::is_regular_file(before)) {
            EXPECT_EQ(fs::file_size(file), size);
            fs::permissions(file, fs::perms::owner_all);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(profile), fs::directory_iterator()), 1);
    }
}

// A profile folder, or a file in one, that another user owns could be swapped for a link to
// any file of ours between our check and our write: nothing there is written, and no link
// leads a write out of the user's own files.
TEST_F(Desktop, BrowserFilesOfAnotherUserAreNotWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of another user needs root";
    const uid_t other = 65534;  // nobody
    const fs::path firefox = config / "mozilla" / "firefox";
    const fs::path foreign = machine.root() / "shared-profile";
    const fs::path own = firefox / "own";
    const fs::path preferences = config / "chromium" / "Default" / "Preferences";
    TempMachine::writeFile(firefox / "profiles.ini", "[Profile0]\nIsRelative=0\nPath=" + foreign.string() +
                                                         "\n[Profile1]\nPath=own\n[Profile2]\nPath=linked\n");
    TempMachine::writeFile(preferences, R"({"download":{"extensions_to_open":"pdf"}})");
    // A folder anyone may write, of another user, with a link planted to the user's own file.
    fs::create_directories(foreign);
    fs::permissions(foreign, fs::perms::all);
    ASSERT_EQ(::chown(foreign.c_str(), other, other), 0);
    fs::create_symlink(preferences, foreign / "handlers.json");
    ASSERT_EQ(::lchown((foreign / "handlers.json").c_str(), other, other), 0);
    // The user's own folder with a link to a file of another user.
    const fs::path theirs = machine.root() / "theirs.json";
    TempMachine::writeFile(theirs, "{}");
    fs::permissions(theirs, fs::perms::all);
    ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
    fs::create_directories(own);
    fs::create_symlink(theirs, own / "handlers.json");
    // A profile reached through a link of another user.
    fs::create_directories(machine.root() / "target");
    fs::create_symlink(machine.root() / "target", firefox / "linked");
    ASSERT_EQ(::lchown((firefox / "linked").c_str(), other, other), 0);

    std::vector<std::string> notes = platform::declareBrowserFileType(type());
    ASSERT_EQ(notes.size(), 3u);
    for (const std::string& note : notes)
        EXPECT_NE(note.find("belongs to another user"), std::string::npos) << note;
    EXPECT_EQ(readFile(preferences), R"({"download":{"extensions_to_open":"pdf:kdx"}})");
    EXPECT_EQ(readFile(theirs), "{}");
    EXPECT_TRUE(fs::is_symlink(foreign / "handlers.json"));
    EXPECT_TRUE(fs::is_symlink(own / "handlers.json"));
    EXPECT_TRUE(fs::is_empty(machine.root() / "target"));
}

TEST_F(Desktop, RunningBrowserIsNamedWithWhatToDo) {
    const fs::path chromium = config / "chromium";
    TempMachine::writeFile(chromium / "Default" / "Preferences", "{}");
    const fs::path profile = config / "mozilla" / "firefox" / "p";
    TempMachine::writeFile(config / "mozilla" / "firefox" / "profiles.ini", "[Profile0]\nPath=p\n");
    fs::create_directories(profile);
    // A lock left by a browser that died says nothing.
    fs::create_symlink("host-999999999", chromium / "SingletonLock");
    fs::create_symlink("127.0.0.1:+999999999", profile / "lock");
    EXPECT_TRUE(platform::declareBrowserFileType(type()).empty());

    fs::remove(chromium / "SingletonLock");
    fs::remove(profile / "lock");
    fs::create_symlink("host-" + std::to_string(::getpid()), chromium / "SingletonLock");
    fs::create_symlink("127.0.0.1:+" + std::to_string(::getpid()), profile / "lock");
    std::vector<std::string> notes = platform::declareBrowserFileType(type());
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("Firefox"), std::string::npos) << notes[0];
    EXPECT_NE(notes[1].find("chromium"), std::string::npos) << notes[1];
    for (const std::string& note : notes)
        EXPECT_NE(note.find("run orvset again"), std::string::npos) << note;
}

} // namespace

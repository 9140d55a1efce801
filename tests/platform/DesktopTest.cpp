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
        return {"text/x-orvana", "TavoCD extend file", {"*.kdx", "*.KDX"}, "orvana-cd", "Tavo Orvana",
                "E:\\data\\orv32.exe"};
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
    EXPECT_EQ(readFile(config / "mimeapps.list"), "[Default Applications]\ntext/x-orvana=orvana-cd.desktop;\n");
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

} // namespace

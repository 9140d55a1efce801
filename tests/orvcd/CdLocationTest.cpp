// The launcher's portable part: its options, the CD location of a folder, and the choice
// among the folders that hold the CD.
#include "orvcd/CdLocation.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvcd;

namespace {

TEST(LauncherOptions, ParsesWhatTheLinuxLauncherTakesAndRefusesTheRest) {
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::string drive, root, windows, folder;
        bool setup;
        bool error;
    };
    const Case cases[] = {
        {{}, "", "\\", "32", "", true, false},
        {{"E:\\"}, "", "\\", "32", "E:\\", true, false},
        {{"--drive", "f", "--root", "\\tavo", "--windows", "16", "--no-setup"}, "F", "\\tavo", "16", "", false, false},
        {{"--drive", "EF"}, "", "", "", "", true, true},
        {{"--drive", "1"}, "", "", "", "", true, true},
        {{"--windows", "95"}, "", "", "", "", true, true},
        {{"--root", "E:\\tavo"}, "", "", "", "", true, true},  // a root has no drive
        {{"--root", "tavo/cd"}, "", "", "", "", true, true},
        {{"--drive", "E", "D:\\cd"}, "", "", "", "", true, true},  // the folder names its drive
        {{"E:\\", "F:\\"}, "", "", "", "", true, true},
        {{"--bogus"}, "", "", "", "", true, true},
        {{"--drive"}, "", "", "", "", true, true},  // an option without its value
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args)
            trace += a + " ";
        SCOPED_TRACE(trace);
        const Options o = parseOptions(c.args);
        EXPECT_EQ(!o.error.empty(), c.error) << o.error;
        if (c.error)
            continue;
        EXPECT_EQ(o.drive, c.drive);
        EXPECT_EQ(o.root, c.root);
        EXPECT_EQ(o.windows, c.windows);
        EXPECT_EQ(o.cdFolder, c.folder);
        EXPECT_EQ(o.setup, c.setup);
    }
    EXPECT_TRUE(parseOptions({"--help"}).help);
    EXPECT_TRUE(parseOptions({"--version"}).version);
}

TEST(CdLocationOf, SplitsAFolderIntoDriveAndNormalisedRoot) {
    struct Case { const char* folder; const char* drive; const char* root; };
    const Case cases[] = {
        {"E:\\", "E", "\\"},
        {"e:\\Tavo", "E", "\\Tavo\\"},
        {"D:\\cd\\tavo\\", "D", "\\cd\\tavo\\"},
        {"\\\\server\\share\\tavo", nullptr, nullptr},  // a network path has no drive letter
        {"E:tavo", nullptr, nullptr},                    // relative to the drive's current folder
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::optional<CdLocation> location = locationOf(c.folder);
        ASSERT_EQ(location.has_value(), c.drive != nullptr);
        if (location) {
            EXPECT_EQ(location->drive, c.drive);
            EXPECT_EQ(location->root, c.root);
        }
    }
}

// One CD is taken without a question; of several, the user is asked about each in turn until
// one is accepted; none found or none accepted leaves nothing chosen.
TEST(ChooseCd, AsksOnlyWhenSeveralFoldersHoldTheCd) {
    using Folders = std::vector<std::string>;
    struct Case {
        const char* what;
        Folders holding;   // of the candidates D:\, E:\, F:\ those that hold the CD
        Folders accepted;  // what the user says yes to
        std::string chosen;
        Folders asked;
    };
    const Case cases[] = {
        {"none", {}, {"E:\\"}, "", {}},
        {"one", {"E:\\"}, {}, "E:\\", {}},
        {"two, second accepted", {"D:\\", "F:\\"}, {"F:\\"}, "F:\\", {"D:\\", "F:\\"}},
        {"two, first accepted", {"D:\\", "F:\\"}, {"D:\\", "F:\\"}, "D:\\", {"D:\\"}},
        {"two, none accepted", {"D:\\", "E:\\"}, {}, "", {"D:\\", "E:\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folders asked;
        const std::set<std::string> holding(c.holding.begin(), c.holding.end());
        const std::set<std::string> accepted(c.accepted.begin(), c.accepted.end());
        const Choice choice = chooseCd(
            {"D:\\", "E:\\", "F:\\"}, [&](const std::string& f) { return holding.count(f) > 0; },
            [&](const std::string& f) {
                asked.push_back(f);
                return accepted.count(f) > 0;
            });
        EXPECT_EQ(choice.chosen, c.chosen);
        EXPECT_EQ(choice.found, c.holding.size());
        EXPECT_EQ(asked, c.asked);
    }
}

} // namespace

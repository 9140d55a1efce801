// The machine folder: its layout, drive links, and Windows <-> Linux path mapping.
#include "platform/posix/MachineFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/CodePage.h"
#include "platform/Program.h"
#include "support/TempMachine.h"

namespace fs = std::filesystem;
using namespace platform;
using testsupport::TempMachine;

TEST(Machine, FirstUseLaysOutDrivesAndWindowsFolder) {
    TempMachine tm;
    EXPECT_EQ(machineFolder(), tm.machine().string());
    EXPECT_TRUE(fs::is_directory(tm.machine() / "drive_c" / "windows"));
    EXPECT_EQ(fs::read_symlink(tm.machine() / "dosdevices" / "c:"), "../drive_c");
    EXPECT_EQ(fs::read_symlink(tm.machine() / "dosdevices" / "z:"), "/");
    EXPECT_EQ(driveLetters(), (std::vector<char>{'c', 'z'}));
    EXPECT_EQ(windowsDirectory(), "C:\\WINDOWS\\");
    EXPECT_EQ(toLinuxPath("C:\\WINDOWS\\win.ini"), (tm.machine() / "drive_c/windows/win.ini").string());
}

TEST(Machine, DrivesMadeBeforeFirstUseAreKept) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    fs::create_directories(tm.root() / "elsewhere");
    fs::create_directory_symlink(tm.root() / "elsewhere", tm.machine() / "dosdevices" / "c:");
    EXPECT_EQ(driveLetters(), (std::vector<char>{'c', 'e', 'z'}));
    EXPECT_EQ(driveFolder('E'), cd.string());
    EXPECT_EQ(driveFolder('c'), (tm.root() / "elsewhere").string());
    EXPECT_EQ(driveFolder('q'), std::nullopt);
}

TEST(Machine, WindowsPathFindsComponentsWithoutRegardToCase) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    TempMachine::writeFile(cd / "DEMO" / "Setup" / "GO.EXE", "x");
    TempMachine::writeFile(cd / "DEMO" / "readme.txt", "x");
    struct Case { const char* win; fs::path linux; };
    const Case cases[] = {
        {"E:\\DEMO\\Setup\\GO.EXE", cd / "DEMO/Setup/GO.EXE"},     // as it stands
        {"e:\\demo\\setup\\go.exe", cd / "DEMO/Setup/GO.EXE"},     // every component by case
        {"E:\\Demo\\README.TXT", cd / "DEMO/readme.txt"},
        {"E:\\demo\\new\\File.Txt", cd / "DEMO/new/File.Txt"},     // missing: names as given
        {"E:\\demo\\", cd / "DEMO"},
        {"E:/demo/./setup/../readme.txt", cd / "DEMO/readme.txt"},
        {"E:\\", cd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.win);
        EXPECT_EQ(toLinuxPath(c.win), c.linux.string());
    }
    EXPECT_EQ(toLinuxPath("Q:\\x"), std::nullopt);
}

TEST(Machine, AccentedNamesMatchWithoutCase) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    TempMachine::writeFile(cd / "ŽLUŤOUČKÝ" / "kůň.txt", "x");
    EXPECT_EQ(toLinuxPath(fromUtf8("E:\\žluťoučký\\KŮŇ.TXT")), (cd / "ŽLUŤOUČKÝ/kůň.txt").string());
}

TEST(Machine, RelativeWindowsPathStartsAtCurrentFolder) {
    TempMachine tm;
    fs::path work = tm.root() / "Work";
    TempMachine::writeFile(work / "Data.INI", "x");
    fs::path old = fs::current_path();
    fs::current_path(work);
    EXPECT_EQ(toLinuxPath("data.ini"), (work / "Data.INI").string());
    EXPECT_EQ(toLinuxPath("..\\work\\DATA.ini"), (work / "Data.INI").string());
    // In a drive's folder, ".." stops at the drive's root as on Windows.
    fs::path cd = tm.addDrive('e');
    TempMachine::writeFile(cd / "items" / "t.kdx", "x");
    fs::current_path(cd / "items");
    EXPECT_EQ(toLinuxPath("t.kdx"), (cd / "items" / "t.kdx").string());
    EXPECT_EQ(toLinuxPath("..\\..\\..\\..\\items\\T.KDX"), (cd / "items" / "t.kdx").string());
    fs::current_path(old);
}

TEST(Machine, CurrentDirectoryAndIdentityFollowTheMachine) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    fs::create_directories(cd / "Sub");
    fs::path old = fs::current_path();
    fs::current_path(cd / "Sub");
    EXPECT_EQ(currentDirectory(), "E:\\Sub");
    fs::current_path(cd);
    EXPECT_EQ(currentDirectory(), "E:\\");
    fs::current_path(old);

    const std::string identity = machineIdentity();
    {
        TempMachine other;
        EXPECT_NE(machineIdentity(), identity);
    }
    EXPECT_EQ(machineIdentity(), identity);
}

TEST(Machine, LinuxPathTakesTheDriveWithTheLongestFolder) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    fs::create_directories(cd / "sub");
    fs::create_directories(tm.root() / "other");
    fs::create_directory_symlink(cd / "sub", tm.machine() / "dosdevices" / "f:");
    machineFolder();
    struct Case { fs::path linux; std::string win; };
    const Case cases[] = {
        {cd / "items" / "demo.kdx", "E:\\items\\demo.kdx"},
        {cd / "sub" / "x.kdx", "F:\\x.kdx"},
        {cd, "E:\\"},
        {tm.machine() / "drive_c" / "windows", "C:\\windows"},
        {tm.root() / "other" / "missing.kdx",
         "Z:" + fs::canonical(tm.root()).string() + "/other/missing.kdx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linux.string());
        std::string expected = c.win;
        std::replace(expected.begin(), expected.end(), '/', '\\');
        EXPECT_EQ(toWindowsPath(c.linux.string()), expected);
    }
}

TEST(Machine, LinuxPathThroughALinkIsMappedByItsRealFolder) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    fs::create_directories(cd / "items");
    fs::create_directory_symlink(cd / "items", tm.root() / "shortcut");
    machineFolder();
    EXPECT_EQ(toWindowsPath((tm.root() / "shortcut" / "demo.kdx").string()), "E:\\items\\demo.kdx");
}

TEST(Machine, LinuxPathWithAccentsBecomesCodePageText) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    fs::create_directories(cd / "položky");
    machineFolder();
    EXPECT_EQ(toWindowsPath((cd / "položky" / "ω.kdx").string()), fromUtf8("E:\\položky\\?.kdx"));
}

// Lookups remember folder listings; what another process does to the folder in between must
// show all the same, names added as well as names taken away.
TEST(Machine, CaseBlindLookupSeesChangesMadeByOthers) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    TempMachine::writeFile(cd / "Items" / "First.TXT", "x");
    ASSERT_EQ(toLinuxPath("E:\\ITEMS\\first.txt"), (cd / "Items/First.TXT").string());
    ASSERT_EQ(toLinuxPath("E:\\items\\later.txt"), (cd / "Items/later.txt").string());

    TempMachine::writeFile(cd / "Items" / "LATER.Txt", "x");
    EXPECT_EQ(toLinuxPath("E:\\items\\later.txt"), (cd / "Items/LATER.Txt").string());
    fs::rename(cd / "Items" / "First.TXT", cd / "Items" / "Other.txt");
    EXPECT_EQ(toLinuxPath("E:\\items\\FIRST.txt"), (cd / "Items/FIRST.txt").string());
    EXPECT_EQ(toLinuxPath("E:\\items\\OTHER.TXT"), (cd / "Items/Other.txt").string());
    // The folder itself replaced by another of the same name.
    fs::remove_all(cd / "Items");
    TempMachine::writeFile(cd / "Items" / "Fresh.txt", "x");
    EXPECT_EQ(toLinuxPath("E:\\items\\FRESH.TXT"), (cd / "Items/Fresh.txt").string());
    EXPECT_EQ(toLinuxPath("E:\\items\\later.txt"), (cd / "Items/later.txt").string());
}

// A folder resolved without case is remembered for its next files; changes made since by
// others still decide: an exact name that appears wins, a renamed folder is found again.
TEST(Machine, FolderResolvedWithoutCaseFollowsChangesMadeByOthers) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    TempMachine::writeFile(cd / "Items" / "Sub" / "a.txt", "x");
    ASSERT_EQ(toLinuxPath("E:\\ITEMS\\Sub\\a.txt"), (cd / "Items/Sub/a.txt").string());
    ASSERT_EQ(toLinuxPath("E:\\ITEMS\\Sub\\new.txt"), (cd / "Items/Sub/new.txt").string());

    fs::rename(cd / "Items" / "Sub", cd / "Items" / "sub");
    EXPECT_EQ(toLinuxPath("E:\\ITEMS\\Sub\\A.TXT"), (cd / "Items/sub/a.txt").string());
    EXPECT_EQ(toLinuxPath("E:\\ITEMS\\Sub\\new.txt"), (cd / "Items/sub/new.txt").string());

    fs::create_directories(cd / "ITEMS" / "Sub");
    EXPECT_EQ(toLinuxPath("E:\\ITEMS\\Sub\\new.txt"), (cd / "ITEMS/Sub/new.txt").string());
    EXPECT_EQ(toLinuxPath("E:\\ITEMS\\Sub\\a.txt"), (cd / "ITEMS/Sub/a.txt").string());
}

// More folders than the lookups keep in memory, visited in turn: each still finds its own.
TEST(Machine, CaseBlindLookupAcrossManyFolders) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    for (int i = 0; i < 40; ++i)
        TempMachine::writeFile(cd / ("Dir" + std::to_string(i)) / ("File" + std::to_string(i) + ".Txt"), "x");
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            std::string n = std::to_string(i);
            SCOPED_TRACE(n);
            EXPECT_EQ(toLinuxPath("E:\\DIR" + n + "\\FILE" + n + ".TXT"),
                      (cd / ("Dir" + n) / ("File" + n + ".Txt")).string());
        }
    }
}

// A Windows path ends at its first NUL, as a C string does: nothing after it is looked up.
TEST(Machine, WindowsPathEndsAtItsFirstNul) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    fs::create_directories(cd / "demo");
    EXPECT_EQ(toLinuxPath(std::string("E:\\demo\0x\\y", 11)), (cd / "demo").string());
}

// Names code page 1250 cannot spell all read as "?" there; found without regard to case,
// one would stand for another. Each is reached only by its own spelling.
TEST(Machine, NameOutsideTheCodePageNeverStandsForAnother) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    TempMachine::writeFile(cd / "Тест.kdx", "other");
    EXPECT_EQ(toWindowsPath((cd / "Пуск.kdx").string()), "E:\\????.kdx");
    std::optional<std::string> path = toLinuxPath("E:\\????.kdx");
    ASSERT_TRUE(path);
    EXPECT_NE(*path, (cd / "Тест.kdx").string());
    EXPECT_FALSE(fs::exists(*path));
    TempMachine::writeFile(cd / "Пуск.kdx", "own");
    EXPECT_NE(toLinuxPath("E:\\????.kdx"), (cd / "Тест.kdx").string());
}

// A descriptor path the code page cannot spell reaches the programs in a form that leads back
// to exactly that file, and is shown as its Windows path; any other argument stays a Windows
// path.
TEST(Machine, ArgumentTheCodePageCannotSpellLeadsBackToItsOwnFile) {
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    const std::string latin = "caf\xe9.kdx";  // a Latin-1 byte: no UTF-8
    for (const std::string& name : {latin, std::string("Пуск.kdx"), std::string("Тест.kdx")})
        TempMachine::writeFile(cd / name, name);
    TempMachine::writeFile(cd / "caf?.kdx", "other");
    TempMachine::writeFile(cd / "demo.kdx", "demo");
    struct Case {
        std::string argument;
        std::string shown;
        std::string file;  // the Linux file the argument must lead to
    };
    const Case cases[] = {
        {(cd / latin).string(), "E:\\caf?.kdx", (cd / latin).string()},
        {(cd / "Пуск.kdx").string(), "E:\\????.kdx", (cd / "Пуск.kdx").string()},
        {(cd / "Тест.kdx").string(), "E:\\????.kdx", (cd / "Тест.kdx").string()},
        {(cd / "demo.kdx").string(), "E:\\demo.kdx", (cd / "demo.kdx").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::string program = "orvana";
        std::string argument = c.argument;
        char* argv[] = {program.data(), argument.data()};
        std::vector<std::string> arguments = programArguments(2, argv);
        ASSERT_EQ(arguments.size(), 1u);
        EXPECT_EQ(toLinuxPath(arguments[0]), c.file);
        EXPECT_EQ(shownPath(arguments[0]), c.shown);
    }
    // A relative name is made absolute for the hand-off, whose receiver has another folder.
    fs::path old = fs::current_path();
    fs::current_path(cd);
    std::string program = "orvana", argument = latin;
    char* argv[] = {program.data(), argument.data()};
    std::vector<std::string> arguments = programArguments(2, argv);
    fs::current_path(old);
    EXPECT_EQ(toLinuxPath(arguments[0]), (cd / latin).string());
    // The exact form reaches no further than the machine's drives, as every other path.
    fs::remove(tm.machine() / "dosdevices" / "z:");
    EXPECT_EQ(toLinuxPath("\\\\?\\/etc/passwd"), std::nullopt);
    EXPECT_EQ(toLinuxPath("\\\\?\\" + (cd / ".." / ".." / "etc").string()), std::nullopt);
    EXPECT_EQ(toLinuxPath(arguments[0]), (cd / latin).string());
}

TEST(Machine, DriveLinkIsMadeOrReplacedInOneStep) {
    TempMachine tm;
    const fs::path devices = tm.machine() / "dosdevices";
    fs::create_directories(tm.root() / "first");
    fs::create_directories(tm.root() / "second");
    const std::string first = (tm.root() / "first").string(), second = (tm.root() / "second").string();
    std::string previous = "stale";
    EXPECT_FALSE(linkDrive('E', first, previous));
    EXPECT_EQ(previous, "");
    EXPECT_EQ(fs::read_symlink(devices / "e:"), first);
    // Made meanwhile by another run for the same folder: taken as it is.
    EXPECT_FALSE(linkDrive('e', first, previous));
    EXPECT_EQ(previous, "");
    EXPECT_FALSE(linkDrive('e', second, previous));
    EXPECT_EQ(previous, first);
    EXPECT_EQ(fs::read_symlink(devices / "e:"), second);
    EXPECT_EQ(std::distance(fs::directory_iterator(devices), {}), 3);  // c:, e:, z: and nothing beside
    // A drive that is a folder of its own is left alone.
    fs::create_directory(devices / "f:");
    EXPECT_EQ(linkDrive('f', first, previous), std::errc::file_exists);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(devices / "f:")));
}

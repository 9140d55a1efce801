// Windows path rules: parts of a path, root normalisation, command-line splitting.
#include "platform/WinPath.h"

#include <gtest/gtest.h>

using namespace platform::winpath;

TEST(WinPath, SplitsIntoFolderNameAndExtension) {
    struct Case { const char* path; const char* folder; const char* name; const char* ext; };
    const Case cases[] = {
        {"E:\\items\\demo.kdx", "E:\\items\\", "demo.kdx", ".kdx"},
        {"E:\\items\\demo.kdx.txt", "E:\\items\\", "demo.kdx.txt", ".txt"},
        {"E:\\it.ems\\demo", "E:\\it.ems\\", "demo", ""},
        {"E:demo.exe", "E:", "demo.exe", ".exe"},
        {"demo", "", "demo", ""},
        {"E:\\folder\\", "E:\\folder\\", "", ""},
        {"a.b:c", "a.b:", "c", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(extractFilePath(c.path), c.folder);
        EXPECT_EQ(extractFileName(c.path), c.name);
        EXPECT_EQ(extractFileExt(c.path), c.ext);
        EXPECT_EQ(hasFileExtension(c.path), *c.ext != '\0');
    }
}

TEST(WinPath, TrailingBackslashIsAddedOrRemovedOnce) {
    EXPECT_EQ(includeTrailingBackslash("C:\\x"), "C:\\x\\");
    EXPECT_EQ(includeTrailingBackslash("C:\\x\\"), "C:\\x\\");
    EXPECT_EQ(excludeTrailingBackslash("C:\\x\\\\"), "C:\\x\\");
    EXPECT_EQ(excludeTrailingBackslash("C:\\x"), "C:\\x");
}

TEST(WinPath, DriveLetterIsLowerCaseOrNone) {
    EXPECT_EQ(driveOf("E:\\x"), 'e');
    EXPECT_EQ(driveOf("c:"), 'c');
    EXPECT_EQ(driveOf("\\x"), 0);
    EXPECT_EQ(driveOf("1:\\"), 0);
    EXPECT_EQ(driveOf("E"), 0);
}

TEST(WinPath, NormaliseRootGivesOneLeadingAndOneTrailingBackslash) {
    struct Case { const char* root; const char* normalised; };
    const Case cases[] = {
        {"", "\\"}, {"\\", "\\"}, {"progs", "\\progs\\"}, {"progs\\", "\\progs\\"},
        {"\\progs", "\\progs\\"}, {"\\progs\\", "\\progs\\"}, {"a\\b", "\\a\\b\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(normaliseRoot(c.root), c.normalised);
    }
}

TEST(WinPath, LiesInsideComparesWholeFoldersWithoutCase) {
    struct Case { const char* path; const char* folder; bool inside; };
    const Case cases[] = {
        {"E:\\data\\", "E:\\", true},
        {"e:\\DATA\\", "E:\\Data", true},          // case and a trailing backslash do not matter
        {"E:\\tavo\\data\\", "E:\\tavo\\", true},
        {"E:\\tavo", "E:\\tavo\\", true},              // the folder itself
        {"E:\\tavo2\\data\\", "E:\\tavo\\", false},  // a longer name is another folder
        {"E:\\data\\", "E:\\tavo\\", false},
        {"Z:\\usr\\bin\\", "E:\\", false},
        {"\xc8\\Data\\", "\xe8\\", true},            // Č and č (code page 1250)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
        EXPECT_EQ(liesInside(c.path, c.folder), c.inside);
    }
}

TEST(WinPath, VirtualStoreMirrorsTheWindowsDirectoryOnly) {
    struct Case { const char* path; const char* appData; const char* copy; };
    const char* const local = "C:\\Users\\Jan\\AppData\\Local";
    const Case cases[] = {
        {"C:\\WINDOWS\\win.ini", local, "C:\\Users\\Jan\\AppData\\Local\\VirtualStore\\WINDOWS\\win.ini"},
        {"c:\\windows\\iexplore.ini", "C:\\L\\", "C:\\L\\VirtualStore\\windows\\iexplore.ini"},
        {"C:\\WINDOWS2\\win.ini", local, ""},  // another folder
        {"D:\\WINDOWS\\win.ini", local, ""},   // another drive
        {"\\WINDOWS\\win.ini", local, ""},     // no drive: no place of its own
        {"C:\\WINDOWS\\win.ini", "", ""},       // no per-user folder known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(virtualStorePath(c.path, "C:\\WINDOWS\\", c.appData), c.copy);
    }
}

TEST(WinPath, CommandLineFollowsTheWindowsArgumentRules) {
    using Args = std::vector<std::string>;
    struct Case { const char* text; Args args; };
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  -silent  ", {"-silent"}},
        {"\"E:\\my dir\\readme.txt\"", {"E:\\my dir\\readme.txt"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"C:\\dir\\ x", {"C:\\dir\\", "x"}},           // backslashes not before a quote
        {"a\\\\\"b c\"", {"a\\b c"}},                  // 2n backslashes: n, quote toggles
        {"a\\\"b c", {"a\"b", "c"}},                   // 2n+1: n and a literal quote
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"\"unterminated arg", {"unterminated arg"}},
        {"\"E:\\dir\\\\\" x", {"E:\\dir\\", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitCommandLine(c.text), c.args);
    }
}

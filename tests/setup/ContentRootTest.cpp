// The content root the setup program derives from its own folder.
#include "setup/SetupFlow.h"
#include "setup/Registration.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentRoot, CutsFiveCharactersButNeverIntoTheDriveRoot) {
    struct Case {
        const char* folder;
        const char* root;
    };
    const Case cases[] = {
        {"E:\\data\\", "E:\\"},               // the CD's own layout
        {"E:\\progs\\data\\", "E:\\progs\\"},
        {"E:\\cdrom\\", "E:\\c"},             // five characters whatever the folder's name
        {"E:\\abc\\", "E:\\"},                // cutting would leave "E:"
        {"E:\\a\\", "E:\\"},
        {"E:\\", "E:\\"},                     // the drive's root folder itself
        {"data\\", "data\\"},                 // no drive: nothing sound to cut to
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(ContentRoot(c.folder), c.root);
    }
}

// A setup program installed on the machine takes the content root from the CD location; one
// inside the CD location cuts its own folder, as on the CD.
TEST(ContentRoot, InstalledSetupTakesTheCdLocation) {
    struct Case {
        const char* location;
        const char* folder;
        const char* root;
    };
    const Case cases[] = {
        {"E:\\", "E:\\data\\", "E:\\"},
        {"E:\\tavo\\", "E:\\TAVO\\DATA\\", "E:\\TAVO\\"},
        {"E:\\", "Z:\\usr\\bin\\", "E:\\"},
        {"E:\\tavo\\", "Z:\\opt\\tavo\\bin\\", "E:\\tavo\\"},
        {"E:\\tavo\\", "E:\\jinde\\", "E:\\tavo\\"},  // on the drive, outside the content
        {"E:\\tavo", "Z:\\usr\\bin\\", "E:\\tavo\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " with " + c.location);
        EXPECT_EQ(SetupContentRoot(c.location, c.folder), c.root);
    }
}

// The descriptor reaches the viewer as one argument whatever its name holds, and a viewer
// installed in a folder with blanks is started, not the first word of its path.
TEST(OpenCommand, QuotesTheArgumentAndAViewerPathWithBlanks) {
    struct Case { const char* viewer; const char* command; };
    const Case cases[] = {
        {"E:\\data\\orv32.exe", "E:\\data\\orv32.exe \"%1\""},
        {"C:\\Users\\Jan Novak\\Programs\\orvana.exe", "\"C:\\Users\\Jan Novak\\Programs\\orvana.exe\" \"%1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer);
        EXPECT_EQ(OpenCommand(c.viewer), c.command);
    }
}

} // namespace

// The content root the setup program derives from its own folder.
#include "setup/SetupFlow.h"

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

} // namespace

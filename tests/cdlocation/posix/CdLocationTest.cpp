// The CD location as the viewer and the setup program read it from WIN.INI: their defaults
// and the lengths at which the profile cuts Drive and Root.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cdlocation/CdLocation.h"
#include "platform/Profile.h"
#include "support/TempMachine.h"

namespace {

TEST(CdLocation, ViewerAndSetupReadDriveAndRootWithTheirDefaultsAndLengths) {
    const std::string longRoot(130, 'r');
    struct Case {
        const char* name;
        std::optional<std::string> driveValue, rootValue;  // nullopt: key missing
        std::string viewerDrive, setupDrive, root;
    } cases[] = {
        {"section missing", std::nullopt, std::nullopt, "D", "", "\\"},
        {"plain", "E", "tavo", "E", "E", "\\tavo\\"},
        {"drive of three characters", "EFG", "\\", "EFG", "EF", "\\"},
        {"empty values", "", "", "", "", "\\"},
        {"root cut to 126 characters", "E", longRoot, "E", "E", "\\" + longRoot.substr(0, 126) + "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempMachine machine;
        if (c.driveValue) {
            ASSERT_FALSE(platform::writeProfileString(cdlocation::Section, "Drive", *c.driveValue));
        }
        if (c.rootValue) {
            ASSERT_FALSE(platform::writeProfileString(cdlocation::Section, "Root", *c.rootValue));
        }
        const cdlocation::CdLocation viewer = cdlocation::viewerCdLocation();
        const cdlocation::CdLocation setup = cdlocation::setupCdLocation();
        EXPECT_EQ(viewer.drive, c.viewerDrive);
        EXPECT_EQ(setup.drive, c.setupDrive);
        EXPECT_EQ(viewer.root, c.root);
        EXPECT_EQ(setup.root, c.root);
        EXPECT_EQ(viewer.path(), c.viewerDrive + ":" + c.root);
    }
}

} // namespace

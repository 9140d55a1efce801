// The browser registration on the Windows build, run under Wine: the entries land in the
// machine's own INI files and registry, and a second run adds no second list entry; a
// standard user's class goes to the user's classes.
#include "setup/Registration.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/Machine.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "support/WinTempFolder.h"

using namespace platform;
using testsupport::WinTempFolder;

namespace {

TEST(RegistrationWindows, EntriesLandInTheMachinesFilesAndRegistryOnce) {
    WinTempFolder windows;  // stands for the Windows directory; the registry is the machine's
    const std::string w = windows.path();
    WinTempFolder::writeFile(w + "iexplore.ini", "[Viewers]\r\nTYPE0=text/html\r\n");
    WinTempFolder::writeFile(w + "netscape.ini", "[Viewers]\r\nTYPE0=text/x-orvana\r\n");
    WinTempFolder::writeFile(w + "win.ini", "[Netscape]\r\nini=" + w + "netscape.ini\r\n");
    ASSERT_TRUE(RegistryKey::create(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\Internet Explorer"));
    ASSERT_TRUE(RegistryKey::create(RegistryRoot::CurrentUser, "SOFTWARE\\Netscape\\Netscape Navigator\\Viewers"));

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        RegisterDescriptorType("E", "\\cd\\", w);
        const std::string ie = w + "iexplore.ini";
        EXPECT_EQ(getPrivateProfileString("Viewers", "text/x-orvana", "", 200, ie), "E:\\cd\\data\\orv16.exe %s");
        EXPECT_EQ(getPrivateProfileString("Viewers", "TYPE1", "", 200, ie), "text/x-orvana");
        EXPECT_EQ(getPrivateProfileString("Viewers", "TYPE2", "none", 200, ie), "none");
        EXPECT_EQ(getPrivateProfileString("Suffixes", "text/x-orvana", "", 200, ie), ".kdx");
        EXPECT_EQ(getPrivateProfileString("SDI_Viewers", "text/x-orvana", "none", 200, ie), "");
        const std::string ns = w + "netscape.ini";
        EXPECT_EQ(getPrivateProfileString("Viewers", "text/x-orvana", "", 200, ns), "E:\\cd\\data\\orv16.exe");
        EXPECT_EQ(getPrivateProfileString("Viewers", "TYPE1", "none", 200, ns), "none");

        auto command = RegistryKey::open(RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\kdxfile\\Shell\\open\\command");
        ASSERT_TRUE(command);
        EXPECT_EQ(*command->readString(""), "E:\\cd\\data\\orv32.exe \"%1\"");
        auto kdxfile = RegistryKey::open(RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\kdxfile");
        ASSERT_TRUE(kdxfile);
        EXPECT_EQ(kdxfile->readValue("EditFlags")->data, std::string("\0\0\1\0", 4));
        auto viewers = RegistryKey::open(RegistryRoot::CurrentUser, "SOFTWARE\\Netscape\\Netscape Navigator\\Viewers");
        ASSERT_TRUE(viewers);
        EXPECT_EQ(*viewers->readString("TYPE0"), "text/x-orvana");
        EXPECT_FALSE(viewers->valueExists("TYPE1"));
        EXPECT_EQ(*viewers->readString("text/x-orvana"), "E:\\cd\\data\\orv32.exe");
    }
}

// Wine grants every right: the refusal a standard user meets on Windows is asked of the layer.
TEST(RegistrationWindows, RefusedMachineClassesGoToTheUsersClasses) {
    WinTempFolder windows;
    ASSERT_TRUE(RegistryKey::create(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\Internet Explorer"));
    refuseMachineWrites(true);
    EXPECT_FALSE(RegistryKey::create(RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\orvana-refused"));
    RegisterDescriptorType("E", "\\", windows.path());
    refuseMachineWrites(false);
    auto command = RegistryKey::open(RegistryRoot::CurrentUser, "Software\\Classes\\kdxfile\\Shell\\open\\command");
    ASSERT_TRUE(command);
    EXPECT_EQ(*command->readString(""), "E:\\data\\orv32.exe \"%1\"");
    auto suffix = RegistryKey::open(RegistryRoot::CurrentUser, "Software\\Classes\\.kdx");
    ASSERT_TRUE(suffix);
    EXPECT_EQ(*suffix->readString(""), "kdxfile");
    auto kdxfile = RegistryKey::open(RegistryRoot::CurrentUser, "Software\\Classes\\kdxfile");
    ASSERT_TRUE(kdxfile);
    EXPECT_EQ(kdxfile->readValue("EditFlags")->data, std::string("\0\0\1\0", 4));
    EXPECT_FALSE(RegistryKey::exists(RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\orvana-refused"));
    // The scripts that follow on this machine expect no class of the user.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\kdxfile");
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\.kdx");
}

} // namespace

// The content root the setup program derives from its own folder, and the replacement of
// the faulty Java library.
#include "setup/SetupFlow.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Machine.h"
#include "platform/posix/MachineFolder.h"
#include "platform/MessageBox.h"
#include "support/EnvVar.h"
#include "support/TempMachine.h"

// Replacing the faulty Java library: the old one stays whole until a complete new one is in.
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempMachine;

class ClassesZip : public ::testing::Test {
protected:
    TempMachine machine;
    fs::path cd = machine.addDrive('e');
    fs::path classes;
    std::vector<std::string> messages;  // UTF-8
    platform::MessageBoxHandler previous;

    void SetUp() override {
        std::string windows = *platform::toLinuxPath("C:\\WINDOWS");
        classes = fs::path(windows) / "JAVA" / "CLASSES";
        TempMachine::writeFile(classes / "classes.zip", "old library");
        previous = platform::setMessageBoxHandler(
            [this](std::string_view text, std::string_view, platform::MessageBoxButtons, platform::MessageBoxIcon) {
                messages.push_back(platform::toUtf8(text));
                return platform::MessageBoxResult::Ok;
            });
    }
    void TearDown() override { platform::setMessageBoxHandler(previous); }
    void replace() { ReplaceClassesZip("E:\\servis\\java\\classes.zip", "C:\\WINDOWS\\JAVA\\CLASSES\\"); }
    // The names in the library's folder, sorted.
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(classes))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ClassesZip, NewLibraryTakesThePlaceAndTheOldOneIsKept) {
    TempMachine::writeFile(cd / "servis" / "java" / "classes.zip", std::string(20000, 'n'));
    replace();
    EXPECT_EQ(readFile(classes / "classes.zip"), std::string(20000, 'n'));
    EXPECT_EQ(readFile(classes / "classes.old"), "old library");
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"classes.old", "classes.zip"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ClassesZip, WithClassesOldPresentTheNewLibraryReplacesTheOldUnderItsName) {
    TempMachine::writeFile(cd / "servis" / "java" / "classes.zip", "new library");
    TempMachine::writeFile(classes / "classes.old", "older library");
    replace();
    EXPECT_EQ(readFile(classes / "classes.zip"), "new library");
    EXPECT_EQ(readFile(classes / "classes.old"), "older library");
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"classes.old", "classes.zip"}));
}

TEST_F(ClassesZip, MissingCdCopyChangesNothing) {
    replace();
    EXPECT_EQ(readFile(classes / "classes.zip"), "old library");
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"classes.zip"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"Zdrojový adresář / soubor neexistuje."}));
}

TEST_F(ClassesZip, FailedWriteLeavesTheOldLibraryWholeAndClassesOldAsItWas) {
    TempMachine::writeFile(cd / "servis" / "java" / "classes.zip", std::string(100000, 'n'));
    for (bool withOld : {false, true}) {
        SCOPED_TRACE(withOld ? "classes.old present" : "no classes.old");
        if (withOld)
            TempMachine::writeFile(classes / "classes.old", "older library");
        // A file size limit stands in for a full disk: the write past it fails.
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 50000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        bool raised = false;
        try {
            replace();
        } catch (const Exception&) {
            raised = true;
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_TRUE(raised) << "the failed write reaches the step's error message";
        EXPECT_EQ(readFile(classes / "classes.zip"), "old library");
        if (withOld) {
            EXPECT_EQ(readFile(classes / "classes.old"), "older library");
            EXPECT_EQ(folderNames(), (std::vector<std::string>{"classes.old", "classes.zip"}));
        } else {
            EXPECT_EQ(folderNames(), (std::vector<std::string>{"classes.zip"}));
        }
    }
}

TEST_F(ClassesZip, NothingIsWrittenThroughAStagingNameThatIsTaken) {
    TempMachine::writeFile(cd / "servis" / "java" / "classes.zip", "new library");
    fs::path elsewhere = machine.root() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, classes / "classes.new");
    EXPECT_THROW(replace(), Exception);
    EXPECT_EQ(readFile(classes / "classes.zip"), "old library");
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// The desktop's handler is a viewer that runs here: the CD's own when it is a Linux program,
// else the installed one beside the setup program, else the one on the PATH.
TEST(DesktopViewer, NamesAViewerThatRunsHere) {
    TempMachine machine;
    fs::path cd = machine.addDrive('e');
    fs::path beside = machine.root() / "bin";
    fs::path onPath = machine.root() / "path";
    const std::string elf = std::string("\x7f" "ELF") + std::string(60, '\0');
    auto program = [](const fs::path& file, const std::string& bytes, bool executable = true) {
        fs::remove(file);
        TempMachine::writeFile(file, bytes);
        fs::permissions(file, executable ? fs::perms(0755) : fs::perms(0644));
    };
    testsupport::EnvVar path("PATH", onPath.string());
    const std::string besideFolder = platform::toWindowsPath(beside.string()) + "\\";
    struct Case {
        const char* what;
        std::string cdViewer;  // bytes of data/orv32.exe; empty: none
        bool cdExecutable;
        bool installedBeside, installedOnPath;
        std::string expected;
    } cases[] = {
        {"CD with a Linux viewer", elf, true, true, true, "E:\\data\\orv32.exe"},
        {"CD with a script viewer", "#!/bin/sh\n", true, true, true, "E:\\data\\orv32.exe"},
        {"CD with a Windows viewer", "MZ\x90\0", true, true, true, besideFolder + "orvana"},
        {"Linux viewer without execute bit", elf, false, true, false, besideFolder + "orvana"},
        {"CD without a viewer", "", false, true, false, besideFolder + "orvana"},
        {"only on the PATH", "MZ", false, false, true, platform::toWindowsPath((onPath / "orvana").string())},
        {"nothing runs here", "MZ", false, false, false, "E:\\data\\orv32.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cd / "data");
        fs::remove_all(beside);
        fs::remove_all(onPath);
        fs::create_directories(beside);
        fs::create_directories(onPath);
        if (!c.cdViewer.empty())
            program(cd / "data" / "orv32.exe", c.cdViewer, c.cdExecutable);
        if (c.installedBeside)
            program(beside / "orvana", elf);
        if (c.installedOnPath)
            program(onPath / "orvana", "#!/bin/sh\n");
        EXPECT_EQ(DesktopViewer("E:\\", besideFolder), c.expected);
    }
}

// The shell's open command names the viewer that will run: the CD's own for a setup on the
// CD, the Windows viewer installed beside a setup outside it. A Linux installation (orvana
// without .exe) keeps the CD's viewer there; the desktop names the Linux viewer instead.
TEST(ShellViewer, NamesTheInstalledWindowsViewerOutsideTheCd) {
    TempMachine machine;
    fs::path cd = machine.addDrive('e');
    fs::path programs = machine.root() / "bin";
    fs::create_directories(cd / "data");
    fs::create_directories(programs);
    TempMachine::writeFile(cd / "data" / "orvana.exe", "MZ");
    const std::string installed = platform::toWindowsPath(programs.string()) + "\\";
    struct Case {
        const char* what;
        const char* besideSetup;  // file laid beside the installed setup; empty: none
        std::string folder;       // the setup's folder
        std::string expected;
    } cases[] = {
        {"setup on the CD", "", "E:\\data\\", "E:\\data\\orv32.exe"},
        {"Windows installation", "orvana.exe", installed, installed + "orvana.exe"},
        {"Linux installation", "orvana", installed, "E:\\data\\orv32.exe"},
        {"no viewer beside", "", installed, "E:\\data\\orv32.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(programs);
        fs::create_directories(programs);
        if (*c.besideSetup)
            TempMachine::writeFile(programs / c.besideSetup, "MZ");
        EXPECT_EQ(ShellViewer("E:\\", c.folder), c.expected);
    }
}

} // namespace

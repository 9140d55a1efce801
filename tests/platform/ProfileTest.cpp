// Profile strings on disk: WIN.INI and private INI files in a temporary machine folder.
#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/TempMachine.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

using testsupport::readFile;

class Profile : public ::testing::Test {
protected:
    testsupport::TempMachine machine;
    fs::path windows() { return machine.machine() / "drive_c" / "windows"; }
    fs::path winIni() { return windows() / "win.ini"; }
    void SetUp() override { fs::create_directories(windows()); }
};

TEST_F(Profile, MissingFileSectionOrKeyGivesTheDefaultClipped) {
    EXPECT_EQ(getProfileString("Orvana", "Drive", "D", 127), "D");
    testsupport::TempMachine::writeFile(winIni(), "[Orvana]\r\nRoot=progs\r\n");
    EXPECT_EQ(getProfileString("Orvana", "Drive", "D", 127), "D");
    EXPECT_EQ(getProfileString("Other", "Root", "\\", 127), "\\");
    EXPECT_EQ(getProfileString("ORVANA", "root", "\\", 127), "progs");
    EXPECT_EQ(getProfileString("Orvana", "Windows", "16", 3), "16");
    EXPECT_EQ(getProfileString("Orvana", "Windows", "1600", 3), "16");  // a default is clipped too
    EXPECT_EQ(getProfileString("Orvana", "Drive", " E \t ", 127), " E");  // and loses trailing blanks
    EXPECT_EQ(getProfileString("Orvana", "Drive", "  ", 127), "");
    EXPECT_EQ(getPrivateProfileString("ORV", "path", "", 256, "C:\\nowhere\\maincd.ini"), "");
    EXPECT_EQ(getPrivateProfileString("ORV", "path", "x", 256, "Q:\\no drive.ini"), "x");
}

TEST_F(Profile, ReadsAreClippedToTheBuffer) {
    std::string value(300, 'p');
    testsupport::TempMachine::writeFile(winIni(), "[Orvana]\nWindows=32bit\npath=" + value + "\n");
    EXPECT_EQ(getProfileString("Orvana", "Windows", "16", 3), "32");
    EXPECT_EQ(getProfileString("Orvana", "path", "", 256), value.substr(0, 255));
    EXPECT_EQ(getProfileString("Orvana", "path", "", 127), value.substr(0, 126));
    EXPECT_EQ(getProfileString("Orvana", "path", "", 0), "");
}

TEST_F(Profile, WriteCreatesTheFileAndKeepsOtherLinesOfAnExistingOne) {
    ASSERT_FALSE(writeProfileString("Orvana", "path", "C:\\TAVO"));
    EXPECT_EQ(readFile(winIni()), "[Orvana]\r\npath=C:\\TAVO\r\n");

    const std::string before = "; comment\n[windows]\nload=\n\n[Orvana]\nDrive=E\npath=C:\\old\nRoot=\\\n";
    testsupport::TempMachine::writeFile(winIni(), before);
    ASSERT_FALSE(writeProfileString("ORVANA", "PATH", "D:\\Programs"));
    ASSERT_FALSE(writeProfileString("windows", "run", "x"));
    EXPECT_EQ(readFile(winIni()),
              "; comment\n[windows]\nload=\nrun=x\n\n[Orvana]\nDrive=E\npath=D:\\Programs\nRoot=\\\n");
    EXPECT_EQ(getProfileString("Orvana", "path", "", 256), "D:\\Programs");
}

TEST_F(Profile, WriteLeavesNoTemporaryFilesAndKeepsThePermissions) {
    fs::path ini = machine.machine() / "drive_c" / "ie.ini";
    testsupport::TempMachine::writeFile(ini, "[Viewers]\n");
    fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_FALSE(writePrivateProfileString("Viewers", "TYPE0", "text/x-orvana", "C:\\IE.INI"));
    EXPECT_EQ(fs::status(ini).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    for (const auto& e : fs::directory_iterator(ini.parent_path())) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "ie.ini" || name == ".ie.ini.lock" || name == "windows") << name;
    }
}

TEST_F(Profile, ReadOnlyFileIsNotWrittenAlsoAsRoot) {
    const std::string before = "[Viewers]\nTYPE0=text/html\n";
    testsupport::TempMachine::writeFile(winIni(), before);
    fs::permissions(winIni(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(writeProfileString("Viewers", "TYPE1", "text/x-orvana"));
    EXPECT_EQ(readFile(winIni()), before);
}

TEST_F(Profile, WriteThatCannotBeMadeFails) {
    EXPECT_TRUE(writePrivateProfileString("a", "k", "v", "C:\\no such folder\\x.ini"));
    EXPECT_TRUE(writePrivateProfileString("a", "k", "v", "Q:\\x.ini"));  // no such drive
    EXPECT_TRUE(writeProfileString("a", "k\nx", "v"));
    EXPECT_FALSE(fs::exists(winIni()));
}

TEST_F(Profile, ConcurrentWritersFromThreadsAndProcessesLoseNothing) {
    constexpr int kWriters = 4, kKeys = 25;
    auto writeKeys = [](const std::string& prefix) {
        bool ok = true;
        for (int k = 0; k < kKeys; ++k)
            ok = !writeProfileString("Keys", prefix + std::to_string(k), std::to_string(k)) && ok;
        return ok;
    };
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(writeKeys("proc" + std::to_string(p) + "_") ? 0 : 1);
        children.push_back(pid);
    }
    std::vector<std::thread> threads;
    std::vector<char> results(kWriters, 0);
    for (int t = 0; t < kWriters; ++t)
        threads.emplace_back([&, t] { results[t] = writeKeys("thread" + std::to_string(t) + "_"); });
    for (auto& t : threads)
        t.join();
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (char ok : results)
        EXPECT_TRUE(ok);
    std::vector<std::string> prefixes = {"proc0_", "proc1_"};
    for (int t = 0; t < kWriters; ++t)
        prefixes.push_back("thread" + std::to_string(t) + "_");
    for (const auto& prefix : prefixes)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(getProfileString("Keys", prefix + std::to_string(k), "lost", 64), std::to_string(k)) << prefix << k;
}

} // namespace

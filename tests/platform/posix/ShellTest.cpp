// Shell open: programs start directly with an argument vector, documents open with ORVANA_OPEN.
#include "platform/Shell.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/EnvVar.h"
#include "support/TempMachine.h"

namespace fs = std::filesystem;
using platform::shellOpen;
using testsupport::EnvVar;

namespace {

// Writes its working folder, its standard input and each argument, one per line, to
// "<script>.out" (through a rename, so the file appears whole).
const char* kRecorder =
    "#!/bin/sh\n"
    "out=\"$0.out\"\n"
    "{ pwd -P; readlink /proc/self/fd/0; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.tmp\"\n"
    "mv \"$out.tmp\" \"$out\"\n";

// The recorded lines, waiting a few seconds at most for the detached program.
std::vector<std::string> waitForRecord(const fs::path& out) {
    for (int i = 0; i < 250 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class Shell : public ::testing::Test {
protected:
    testsupport::TempMachine machine;
    fs::path drive = machine.addDrive('e');
    fs::path recorder = drive / "bin" / "record.sh";

    void SetUp() override {
        // Started programs are detached; as their subreaper this test can still reap them, so
        // none is left behind even where process 1 does not reap orphans.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        testsupport::TempMachine::writeFile(recorder, kRecorder);
        fs::permissions(recorder, fs::perms::owner_all);
        fs::create_directories(drive / "work");
    }
    void TearDown() override { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }

    // Reaps the programs started, waiting a few seconds at most. shellOpen reaps its own
    // intermediate child, so only the programs themselves come here.
    static int reapStarted() {
        int reaped = 0;
        for (int i = 0; i < 250; ++i) {
            pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
            if (pid > 0)
                ++reaped;
            else if (pid < 0 && errno == ECHILD)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return reaped;
    }
};

TEST_F(Shell, ProgramGetsItsParametersAsDataInItsWorkingFolder) {
    testsupport::TempMachine::writeFile(drive / "work" / "x", "keep me");
    // "\xE8" is "č" in code page 1250; the program sees UTF-8.
    int result = shellOpen("E:\\bin\\record.sh", "\"a b\" ; rm x $(touch y) \xE8", "E:\\work\\");
    EXPECT_GT(result, 32);
    auto lines = waitForRecord(recorder.string() + ".out");
    std::vector<std::string> expected = {fs::canonical(drive / "work").string(), "/dev/null", "a b", ";", "rm",
                                         "x", "$(touch", "y)", "\xC4\x8D"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(fs::exists(drive / "work" / "x"));
    EXPECT_FALSE(fs::exists(drive / "work" / "y"));
    EXPECT_EQ(reapStarted(), 1);
}

TEST_F(Shell, RelativeFileIsTakenInTheWorkingFolder) {
    EXPECT_GT(shellOpen("record.sh", "", "E:\\BIN"), 32);
    auto lines = waitForRecord(recorder.string() + ".out");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], fs::canonical(drive / "bin").string());
    EXPECT_EQ(reapStarted(), 1);
}

TEST_F(Shell, DocumentOpensWithTheOrvanaOpenProgram) {
    EnvVar open("ORVANA_OPEN", recorder.string());
    // An execute bit alone, as every file of some CD mounts has, does not make a program.
    testsupport::TempMachine::writeFile(drive / "index.htm", "<html></html>");
    fs::permissions(drive / "index.htm", fs::perms::owner_all);
    EXPECT_GT(shellOpen("index.htm", "ignored", "E:\\"), 32);
    auto lines = waitForRecord(recorder.string() + ".out");
    std::vector<std::string> expected = {fs::canonical(drive).string(), "/dev/null", (drive / "index.htm").string()};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(reapStarted(), 1);
}

TEST_F(Shell, FailuresGiveTheWindowsCodes) {
    testsupport::TempMachine::writeFile(drive / "setup.exe", "MZ");
    testsupport::TempMachine::writeFile(drive / "doc.txt", "text");
    testsupport::TempMachine::writeFile(drive / "broken.sh", "#!/no/such/interpreter\n");
    fs::permissions(drive / "broken.sh", fs::perms::owner_all);
    fs::create_directories(machine.root() / "emptybin");
    EnvVar path("PATH", (machine.root() / "emptybin").string());
    const struct {
        const char* name;
        const char* file;
        const char* directory;
        int expected;
    } cases[] = {
        {"no such file", "E:\\missing.exe", "", 2},
        {"no such file, relative", "missing.exe", "E:\\work", 2},
        {"no such folder", "E:\\nothere\\a.exe", "", 3},
        {"no such drive", "Q:\\a.exe", "", 3},
        {"working folder missing", "E:\\bin\\record.sh", "E:\\nothere", 3},
        {"windows program without wine", "E:\\setup.exe", "E:\\", 31},
        {"document without opener", "E:\\doc.txt", "E:\\", 31},
        {"program that cannot start", "E:\\broken.sh", "E:\\", 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvVar open("ORVANA_OPEN", (machine.root() / "no-such-opener").string());
        EXPECT_EQ(shellOpen(c.file, "", c.directory), c.expected);
    }
    EXPECT_EQ(reapStarted(), 1);  // only the program that could not start had a process
}

TEST_F(Shell, WindowsProgramStartsThroughWine) {
    // A stand-in wine on the PATH records what it is asked to run.
    fs::path bin = machine.root() / "winebin";
    testsupport::TempMachine::writeFile(bin / "wine", kRecorder);
    fs::permissions(bin / "wine", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    EnvVar path("PATH", bin.string() + ":" + (oldPath ? oldPath : "/usr/bin:/bin"));
    testsupport::TempMachine::writeFile(drive / "SETUP.EXE", "MZ");
    EXPECT_GT(shellOpen("setup.exe", "/s \"C:\\Program Files\"", "E:\\"), 32);
    auto lines = waitForRecord(bin / "wine.out");
    std::vector<std::string> expected = {fs::canonical(drive).string(), "/dev/null", (drive / "SETUP.EXE").string(),
                                         "/s", "C:\\Program Files"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(reapStarted(), 1);
}

} // namespace

// Profile strings on disk: WIN.INI and private INI files in a temporary machine folder.
#include "platform/Profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Only a regular file is read, without waiting and up to a limit: anything else reads as a
// missing file at once, and a write to it fails instead of replacing it.
TEST_F(Profile, PipesDevicesFoldersAndHugeFilesReadAsMissing) {
    const fs::path dir = machine.addDrive('i');
    fs::create_directories(dir / "folder.ini");
    ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "held.ini").c_str(), 0600), 0);
    int writer = ::open((dir / "held.ini").c_str(), O_RDWR);  // an idle writer
    ASSERT_GE(writer, 0);
    fs::create_symlink("/dev/zero", dir / "zero.ini");
    testsupport::TempMachine::writeFile(dir / "real.ini", "[s]\nk=v\n");
    fs::create_symlink(dir / "real.ini", dir / "link.ini");
    {
        std::ofstream huge(dir / "huge.ini", std::ios::binary);
        huge << "[s]\nk=v\n";
        huge.seekp(64 * 1024 * 1024);
        huge << "x";  // sparse: takes no room
    }
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"I:\\pipe.ini", "none"}, {"I:\\held.ini", "none"},  {"I:\\zero.ini", "none"},
        {"I:\\folder.ini", "none"}, {"I:\\huge.ini", "none"}, {"I:\\link.ini", "v"},
        {"I:\\real.ini", "v"}};
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(getPrivateProfileString("s", "k", "none", 256, path), expected);
    }
    EXPECT_TRUE(writePrivateProfileString("s", "k", "w", "I:\\pipe.ini"));
    // Too large to be read whole, so too large to be rewritten: the write fails, and the file
    // stays as it was.
    EXPECT_FALSE(writePrivateProfileString("s", "k", "w", "I:\\huge.ini"));
    EXPECT_EQ(fs::file_size(dir / "huge.ini"), 64u * 1024 * 1024 + 1);
    ::close(writer);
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
        EXPECT_TRUE(name == "ie.ini" || name == "windows") << name;
    }
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Profile, WriteGoesWhereASymbolicLinkPoints) {
    fs::path shared = machine.machine() / "drive_c" / "shared" / "netscape.ini";
    testsupport::TempMachine::writeFile(shared, "[Viewers]\r\nTYPE0=text/html\r\n");
    fs::create_directory_symlink("../shared", windows() / "dirlink");
    fs::create_symlink("dirlink/netscape.ini", windows() / "second");
    fs::create_symlink("second", windows() / "netscape.ini");  // a chain of two links
    ASSERT_FALSE(writePrivateProfileString("Viewers", "TYPE1", "text/x-orvana", "C:\\WINDOWS\\NETSCAPE.INI"));
    EXPECT_EQ(readFile(shared), "[Viewers]\r\nTYPE0=text/html\r\nTYPE1=text/x-orvana\r\n");
    EXPECT_TRUE(fs::is_symlink(windows() / "netscape.ini"));
    EXPECT_TRUE(fs::is_symlink(windows() / "second"));
    EXPECT_EQ(namesIn(shared.parent_path()), std::vector<std::string>{"netscape.ini"});

    // A link that points to nothing yet creates the file it names; a loop fails at once.
    fs::create_symlink("../shared/new.ini", windows() / "dangling.ini");
    ASSERT_FALSE(writePrivateProfileString("a", "k", "v", "C:\\WINDOWS\\dangling.ini"));
    EXPECT_EQ(readFile(shared.parent_path() / "new.ini"), "[a]\r\nk=v\r\n");
    fs::create_symlink("loop2", windows() / "loop1");
    fs::create_symlink("loop1", windows() / "loop2");
    EXPECT_TRUE(writePrivateProfileString("a", "k", "v", "C:\\WINDOWS\\loop1"));
}

TEST_F(Profile, PipeOrFolderOfTheNameIsNotWrittenAndNothingHangs) {
    ASSERT_EQ(::mkfifo((windows() / "pipe.ini").c_str(), 0666), 0);
    fs::create_directory(windows() / "folder.ini");
    EXPECT_TRUE(writePrivateProfileString("a", "k", "v", "C:\\WINDOWS\\pipe.ini"));
    EXPECT_TRUE(writePrivateProfileString("a", "k", "v", "C:\\WINDOWS\\folder.ini"));
    EXPECT_EQ(namesIn(windows()), (std::vector<std::string>{"folder.ini", "pipe.ini"}));
}

// Runs `write` as a user who cannot write the folder: root is made another user in a child
// process, anyone else just loses the folder's write bit.
bool writeWithoutFolderRights(const fs::path& machineRoot, const fs::path& folder, const fs::path& file,
                              const std::function<bool()>& write) {
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
        bool ok = write();
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
        return ok;
    }
    const uid_t nobody = 65534;
    // The other user must find the file: the machine's folders open to others for reading.
    const auto open = fs::perms::others_exec | fs::perms::others_read;
    for (fs::path p = machineRoot; p != p.root_path(); p = p.parent_path())
        fs::permissions(p, open, fs::perm_options::add);
    for (const auto& e : fs::recursive_directory_iterator(machineRoot))
        if (e.is_directory())
            fs::permissions(e.path(), open, fs::perm_options::add);
    if (::chown(file.c_str(), nobody, nobody) != 0)
        return false;
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(::setgid(nobody) == 0 && ::setuid(nobody) == 0 && write() ? 0 : 1);
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Profile, WritableFileInAFolderThatIsNotIsWrittenInPlace) {
    testsupport::TempMachine::writeFile(winIni(), "[Orvana]\nDrive=E\npath=C:\\a long old path\n");
    const auto inode = [&] {
        struct stat st {};
        ::stat(winIni().c_str(), &st);
        return st.st_ino;
    };
    const ino_t before = inode();
    ASSERT_EQ(getProfileString("Orvana", "Drive", "", 8), "E");  // lays the machine folder out
    ASSERT_TRUE(writeWithoutFolderRights(machine.root(), windows(), winIni(), [] {
        return !writeProfileString("Orvana", "path", "C:\\B") && !writeProfileString("Viewers", "TYPE0", "x");
    }));
    EXPECT_EQ(readFile(winIni()), "[Orvana]\nDrive=E\npath=C:\\B\n\n[Viewers]\nTYPE0=x\n");
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(namesIn(windows()), std::vector<std::string>{"win.ini"});
}

TEST_F(Profile, KilledWriterLeavesAWholeFileAndItsTemporaryFileGoesWithTheNextWrite) {
    // A file large enough that a kill often lands inside a write.
    std::string filler;
    for (int i = 0; i < 20000; ++i)
        filler += "key" + std::to_string(i) + "=some value of the key\n";
    const std::string before = "[Fill]\n" + filler + "[Orvana]\npath=start\n";
    testsupport::TempMachine::writeFile(winIni(), before);
    for (int round = 0; round < 12; ++round) {
        pid_t pid = ::fork();
        if (pid == 0) {
            for (int n = 0;; ++n)
                writeProfileString("Orvana", "path", n % 2 ? "odd" : "even");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const std::string text = readFile(winIni());
        const std::string path = getProfileString("Orvana", "path", "torn", 64);
        SCOPED_TRACE(round);
        EXPECT_TRUE(path == "start" || path == "odd" || path == "even") << path;
        EXPECT_EQ(text.substr(0, before.size() - 11), before.substr(0, before.size() - 11));
    }
    ASSERT_FALSE(writeProfileString("Orvana", "path", "last"));
    EXPECT_EQ(namesIn(windows()), std::vector<std::string>{"win.ini"});
    EXPECT_EQ(getProfileString("Orvana", "path", "", 64), "last");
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

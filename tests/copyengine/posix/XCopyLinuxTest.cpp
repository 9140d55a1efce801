// Tests of TXCopy with what only Linux has: links, pipes, devices, bind mounts, names holding
// "\", permission bits, another file system, drive letters of one folder, and real faults
// (a file size limit, unreadable files, the open file limit).
#include "copyengine/XCopy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Faults.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/WinPath.h"
#include "support/TempMachine.h"
#include "CopyTestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using copytest::pattern;

class XCopyLinuxTest : public copytest::RecordingTest {
protected:
    // "C:\TAVO\x" -> c/TAVO/x: the targets of these tests are on drive C:.
    fs::path native(std::string_view winPath) const override {
        std::string tail(winPath.substr(3));
        std::replace(tail.begin(), tail.end(), '\\', '/');
        return c / tail;
    }

    testsupport::TempMachine machine;
    fs::path e = machine.addDrive('e');
    fs::path c = machine.addDrive('c');
};

} // namespace

TEST_F(XCopyLinuxTest, DotNamedSystemAndReadOnlyBitSourcesBecomePlainTargets) {
    testsupport::TempMachine::writeFile(e / "src" / ".hidden", "h");
    testsupport::TempMachine::writeFile(e / "src" / "system.sys", "s");
    testsupport::TempMachine::writeFile(e / "src" / "readonly.txt", "r");
    ASSERT_FALSE(platform::setFileAttributes("E:\\src\\system.sys", platform::faSysFile));
    fs::permissions(e / "src" / "readonly.txt", fs::perms::owner_read);

    TXCopy copy(XCopyVariant::Viewer);
    ASSERT_EQ(copy.ScanSource("E:\\src\\"), 3);
    copy.CopyTree("E:\\src\\", "C:\\TAVO\\Demo\\");

    EXPECT_EQ(readAll(c / "TAVO" / "Demo" / ".hidden"), "h");
    EXPECT_EQ(readAll(c / "TAVO" / "Demo" / "system.sys"), "s");
    EXPECT_EQ(readAll(c / "TAVO" / "Demo" / "readonly.txt"), "r");
    auto systemAttributes = platform::getFileAttributes("C:\\TAVO\\Demo\\system.sys");
    ASSERT_TRUE(systemAttributes);
    EXPECT_FALSE(*systemAttributes & platform::faSysFile);
    auto readOnlyAttributes = platform::getFileAttributes("C:\\TAVO\\Demo\\readonly.txt");
    ASSERT_TRUE(readOnlyAttributes);
    EXPECT_FALSE(*readOnlyAttributes & platform::faReadOnly);
}

// The copy runs in a child whose file size limit is below the file's size, so a real write is
// cut short part way, as on a full disk (a failure on demand fails a write whole). The child
// reports by its exit status: 0 for the expected error.
TEST_F(XCopyLinuxTest, WriteCutShortByTheFileSizeLimitRaisesWriteError) {
    testsupport::TempMachine::writeFile(e / "src" / "f.bin", pattern(40000));
    for (bool folderCase : {true, false}) {
        SCOPED_TRACE(folderCase ? "folder case" : "file case");
        fs::remove_all(c / "TAVO");
        pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{20000, 20000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            int status = 1;
            try {
                TXCopy copy(XCopyVariant::Setup);
                copy.CopyTree(folderCase ? "E:\\src\\" : "E:\\src\\f.bin", "C:\\TAVO");
            } catch (const EFWriteError& error) {
                status = std::string(error.what()) == "Cannot write file C:\\TAVO\\f.bin" ? 0 : 2;
            } catch (...) {
                status = 3;
            }
            ::_exit(status);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_LE(fs::file_size(c / "TAVO" / "f.bin"), 20000u);
    }
}

// Real permission bits, besides the refusals on demand of the tests of every build. Access
// rights stop no one running as root; these cases need an ordinary user.
class XCopyUnreadableTest : public XCopyLinuxTest {
protected:
    void SetUp() override {
        if (::geteuid() == 0)
            GTEST_SKIP() << "root reads every folder and file";
        XCopyLinuxTest::SetUp();
    }
};

TEST_F(XCopyUnreadableTest, ScanCountsAnUnlistableFolderAsEmpty) {
    fs::create_directories(e / "src" / "locked" / "inner");
    fs::create_directories(e / "src" / "open");
    testsupport::TempMachine::writeFile(e / "src" / "open" / "f.bin", pattern(300));
    testsupport::TempMachine::writeFile(e / "src" / "locked" / "f.bin", pattern(500));
    fs::permissions(e / "src" / "locked", fs::perms::none);
    TXCopy copy(XCopyVariant::Viewer);
    EXPECT_EQ(copy.ScanSource("E:\\src\\"), 300);
    ASSERT_NE(copy.FFolders, nullptr);
    EXPECT_EQ(copy.FFolders->size(), 2u);
    EXPECT_THROW(copy.CopyTree("E:\\src\\", "C:\\TAVO\\Demo"), EFOpenError);
}

TEST_F(XCopyUnreadableTest, UnreadableFileRaisesInOutErrorWhenMeasuredAndOpenErrorWhenCopied) {
    testsupport::TempMachine::writeFile(e / "src" / "f.bin", pattern(300));
    testsupport::TempMachine::writeFile(e / "src" / "g.bin", pattern(300));
    fs::permissions(e / "src" / "g.bin", fs::perms::none);
    TXCopy viewer(XCopyVariant::Viewer);
    EXPECT_THROW(viewer.ScanSource("E:\\src\\g.bin"), EInOutError);
    EXPECT_THROW(viewer.CopyTree("E:\\src\\g.bin", "C:\\TAVO"), EInOutError);
    ASSERT_EQ(viewer.ScanSource("E:\\src\\"), 600);
    try {
        viewer.CopyTree("E:\\src\\", "C:\\TAVO");
        ADD_FAILURE() << "no EFOpenError";
    } catch (const EFOpenError& error) {
        EXPECT_STREQ(error.what(), "Cannot open file E:\\src\\g.bin");
    }
}

// Where the kernel cannot copy between the two drives (another file system), the blocks go
// through the buffer; what the events see stays the same.
TEST_F(XCopyLinuxTest, FolderCaseToAnotherFileSystemKeepsBlocksAndEvents) {
    struct stat here, shm;
    if (::stat(machine.root().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable /dev/shm on another file system";
    std::string made = "/dev/shm/orvana-xcopy-XXXXXX";
    ASSERT_NE(::mkdtemp(made.data()), nullptr);
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{made};
    fs::remove(machine.machine() / "dosdevices" / "c:");
    fs::create_directory_symlink(made, machine.machine() / "dosdevices" / "c:");
    c = made;

    testsupport::TempMachine::writeFile(e / "src" / "f.bin", pattern(16384));
    TXCopy copy(XCopyVariant::Viewer);
    record(copy);
    ASSERT_EQ(copy.ScanSource("E:\\src\\"), 16384);
    copy.CopyTree("E:\\src\\", "C:\\TAVO\\Demo");
    const std::vector<std::string> expected = {
        "file E:\\src\\f.bin -> C:\\TAVO\\Demo\\f.bin [0]", "size 16384 8192 [16384]",
        "size 16384 16384 [16384]", "size 16384 16384 [16384]"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(readAll(c / "TAVO" / "Demo" / "f.bin"), pattern(16384));
}

// Faults armed for a test leave the kernel's copy on: the copy a user gets is the copy the
// failure tests walk.
TEST_F(XCopyLinuxTest, KernelCopyStaysOnWhileFaultsAreArmed) {
    testsupport::TempMachine::writeFile(e / "src" / "f.bin", pattern(40000));
    TXCopy copy(XCopyVariant::Viewer);
    ASSERT_EQ(copy.ScanSource("E:\\src\\"), 40000);
    platform::faults::Scope faults;
    faults.arm({platform::faults::Operation::Open, platform::faults::Error::NotFound, 1, "elsewhere"});
    copy.CopyTree("E:\\src\\", "C:\\TAVO\\Demo");
    EXPECT_EQ(readAll(c / "TAVO" / "Demo" / "f.bin"), pattern(40000));
    EXPECT_GE(faults.calls(platform::faults::Operation::Copy), 1);
    EXPECT_EQ(faults.calls(platform::faults::Operation::Read), faults.calls(platform::faults::Operation::Copy))
        << "every block went through the kernel";
}

// A target that is the source folder itself, reached through another drive letter and other
// letter case, or a folder inside it, is refused before anything is written.
TEST_F(XCopyLinuxTest, TargetThatIsTheSourceOrInsideItIsRefusedBeforeAnyWrite) {
    testsupport::TempMachine::writeFile(e / "Demo" / "f.bin", pattern(9000));
    testsupport::TempMachine::writeFile(e / "Demo" / "sub" / "g.bin", pattern(100));
    fs::create_directory_symlink(e, machine.machine() / "dosdevices" / "f:");
    struct Case {
        const char* src;
        const char* dst;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"E:\\Demo\\", "F:\\DEMO", "Cannot create file F:\\DEMO\\"},
        {"E:\\Demo\\", "E:\\demo\\sub\\new", "Cannot create file E:\\demo\\sub\\new\\"},
        {"E:\\Demo\\f.bin", "F:\\demo", "Cannot create file F:\\demo\\f.bin"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.src) + " -> " + test.dst);
        events.clear();
        TXCopy copy(XCopyVariant::Setup);
        record(copy);
        try {
            copy.CopyTree(test.src, test.dst);
            ADD_FAILURE() << "no EFCreateError";
        } catch (const EFCreateError& error) {
            EXPECT_STREQ(error.what(), test.error);
        }
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(readAll(e / "Demo" / "f.bin"), pattern(9000));
        EXPECT_EQ(readAll(e / "Demo" / "sub" / "g.bin"), pattern(100));
        EXPECT_FALSE(fs::exists(e / "Demo" / "sub" / "new"));
    }
}

// A Linux name holding "\" is one name: never split into folders, never a way out of the
// target folder.
TEST_F(XCopyLinuxTest, NameWithBackslashIsCopiedWholeInsideTheTarget) {
    testsupport::TempMachine::writeFile(c / "WINDOWS" / "win.ini", "[mine]\n");
    testsupport::TempMachine::writeFile(e / "src" / "..\\..\\WINDOWS\\win.ini", "evil");
    testsupport::TempMachine::writeFile(e / "src" / "a\\b.txt", "ab");
    for (auto variant : {XCopyVariant::Viewer, XCopyVariant::Setup}) {
        SCOPED_TRACE(variant == XCopyVariant::Viewer ? "viewer" : "setup");
        fs::remove_all(c / "TAVO");
        TXCopy copy(variant);
        ASSERT_EQ(copy.ScanSource("E:\\src\\"), 6);
        copy.CopyTree("E:\\src\\", "C:\\TAVO\\Demo");
        EXPECT_EQ(readAll(c / "WINDOWS" / "win.ini"), "[mine]\n");
        EXPECT_EQ(readAll(c / "TAVO" / "Demo" / "..\\..\\WINDOWS\\win.ini"), "evil");
        EXPECT_EQ(readAll(c / "TAVO" / "Demo" / "a\\b.txt"), "ab");
        EXPECT_FALSE(fs::exists(c / "TAVO" / "Demo" / "a"));
    }
}

// Folder links are neither measured nor copied, file links count as their file, and what is
// no file or folder (dangling links, devices, pipes, even one an idle writer holds) is left
// out: scan and copy end, with the real tree alone.
TEST_F(XCopyLinuxTest, LinksPipesAndDevicesNeitherLoopNorBlockNorLeaveTheTree) {
    testsupport::TempMachine::writeFile(e / "src" / "f.bin", pattern(10000));
    testsupport::TempMachine::writeFile(e / "src" / "sub" / "g.bin", pattern(50));
    testsupport::TempMachine::writeFile(e / "outside.bin", pattern(7));
    fs::create_directory_symlink(".", e / "src" / "self");
    fs::create_directory_symlink("..", e / "src" / "sub" / "up");
    fs::create_directory_symlink("/", e / "src" / "root");
    fs::create_symlink("/dev/zero", e / "src" / "zero");
    fs::create_symlink("nowhere", e / "src" / "dangling");
    fs::create_symlink(e / "outside.bin", e / "src" / "linked.bin");
    ASSERT_EQ(::mkfifo((e / "src" / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((e / "src" / "held").c_str(), 0600), 0);
    int writer = ::open((e / "src" / "held").c_str(), O_RDWR);
    ASSERT_GE(writer, 0);

    TXCopy copy(XCopyVariant::Viewer);
    ASSERT_EQ(copy.ScanSource("E:\\src\\"), 10000 + 50 + 7);
    EXPECT_EQ(*copy.FFolders, std::vector<std::string>{"sub"});
    std::vector<std::string> started;
    copy.OnZmenaFajlu = [&](TXCopy*, std::string src, std::string) { started.push_back(src); };
    copy.CopyTree("E:\\src\\", "C:\\TAVO");
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<std::string>{"E:\\src\\f.bin", "E:\\src\\linked.bin",
                                                 "E:\\src\\sub\\g.bin"}));
    std::set<std::string> copied;
    for (const auto& entry : fs::recursive_directory_iterator(c / "TAVO"))
        copied.insert(fs::relative(entry.path(), c / "TAVO").string());
    EXPECT_EQ(copied, (std::set<std::string>{"f.bin", "linked.bin", "sub", "sub/g.bin"}));
    EXPECT_FALSE(fs::is_symlink(c / "TAVO" / "linked.bin"));
    EXPECT_EQ(readAll(c / "TAVO" / "linked.bin"), pattern(7));

    // A single source that is no regular file is not there for the copy.
    for (const char* source : {"E:\\src\\held", "E:\\src\\zero", "E:\\src\\dangling"}) {
        SCOPED_TRACE(source);
        messages.clear();
        EXPECT_EQ(copy.ScanSource(source), 0);
        copy.CopyTree(source, "C:\\TAVO\\single");
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_FALSE(fs::exists(c / "TAVO" / "single"));
    }
    ::close(writer);
}

// Two source entries of one Windows name would end as one target: the copy stops at the
// second with the open error instead of writing it over the first or into it. A folder is
// made after the files beside it, so of a file and a folder the folder is the second.
TEST_F(XCopyLinuxTest, EntriesOfOneWindowsNameAreNeverMerged) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;  // relative to src, "/" between folders; a trailing
                                           // "/" makes an empty folder
        std::vector<std::string> twins;    // the Windows names, one of which the error names
    };
    const std::vector<Case> cases = {
        {"letter case",
         {"Readme.txt", "README.TXT"},
         {"E:\\src\\Readme.txt", "E:\\src\\README.TXT"}},
        {"letters outside the code page", {"Пу.txt", "Те.txt"}, {"E:\\src\\??.txt"}},
        {"folders", {"Sub/one.txt", "SUB/two.txt"}, {"E:\\src\\Sub\\", "E:\\src\\SUB\\"}},
        {"file and folder", {"Data", "DATA/one.txt"}, {"E:\\src\\DATA\\"}},
        {"file and empty folder", {"Data", "DATA/"}, {"E:\\src\\DATA\\"}},
        {"file and folder outside the code page", {"Пу", "Те/one.txt"}, {"E:\\src\\??\\"}},
        {"file and folder, one level down", {"Sub/Data", "Sub/data/"}, {"E:\\src\\Sub\\data\\"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove_all(e / "src");
        fs::remove_all(c / "TAVO");
        for (size_t i = 0; i < test.entries.size(); ++i) {
            if (test.entries[i].back() == '/')
                fs::create_directories(e / "src" / test.entries[i]);
            else
                testsupport::TempMachine::writeFile(e / "src" / test.entries[i], pattern(10 + i));
        }
        TXCopy copy(XCopyVariant::Setup);
        std::vector<std::string> started;
        copy.OnZmenaFajlu = [&](TXCopy*, std::string src, std::string) { started.push_back(src); };
        std::string named;
        try {
            copy.CopyTree("E:\\src\\", "C:\\TAVO");
            ADD_FAILURE() << "no EFOpenError";
        } catch (const EFOpenError& error) {
            std::string message = error.what();
            const std::string prefix = "Cannot open file ";
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            named = message.substr(prefix.size());
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not the open error: " << error.what();
            continue;
        }
        // The first one is copied whole, the second is not started and is the one named.
        if (started.size() != 1u) {
            ADD_FAILURE() << started.size() << " files started";
            continue;
        }
        EXPECT_TRUE(std::find(test.twins.begin(), test.twins.end(), named) != test.twins.end())
            << "named " << named;
        if (test.twins.size() > 1) {
            EXPECT_NE(started[0].rfind(named, 0), 0u) << "the error names the copied entry";
        }
        // Nothing of the second is in the target: one file and the folders it lies in.
        std::vector<fs::path> files, folders;
        for (const auto& entry : fs::recursive_directory_iterator(c / "TAVO"))
            (entry.is_regular_file() ? files : folders).push_back(entry.path());
        if (files.size() != 1u) {
            ADD_FAILURE() << files.size() << " files copied";
            continue;
        }
        auto size = fs::file_size(files[0]);
        EXPECT_TRUE(size == 10 || size == 11);
        for (const auto& folder : folders) {
            auto rel = fs::relative(files[0], folder);
            EXPECT_TRUE(!rel.empty() && *rel.begin() != "..") << folder << " holds no copied file";
        }
    }
}

// A dot name hides a file from listings only: a second copy replaces what the first made.
TEST_F(XCopyLinuxTest, DotNamedTargetIsReplacedByTheNextCopy) {
    testsupport::TempMachine::writeFile(e / "src" / ".profile", "one");
    for (const char* bytes : {"one", "two"}) {
        SCOPED_TRACE(bytes);
        testsupport::TempMachine::writeFile(e / "src" / ".profile", bytes);
        TXCopy copy(XCopyVariant::Setup);
        copy.CopyTree("E:\\src\\", "C:\\TAVO");
        EXPECT_EQ(readAll(c / "TAVO" / ".profile"), bytes);
    }
}

// A folder bound into itself (a bind mount, which no link test sees) is met once: the scan
// ends with the real sizes. The mount lives in a child's own mount namespace.
TEST_F(XCopyLinuxTest, FolderBoundIntoItselfIsScannedOnce) {
    testsupport::TempMachine::writeFile(e / "src" / "f.bin", pattern(300));
    fs::create_directories(e / "src" / "a" / "loop");
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount((e / "src").c_str(), (e / "src" / "a" / "loop").c_str(), nullptr, MS_BIND,
                    nullptr) != 0)
            ::_exit(77);
        ::alarm(30);  // a scan without end fails instead of hanging the run
        TXCopy copy(XCopyVariant::Setup);
        bool ok = copy.ScanSource("E:\\src\\") == 300 && copy.FFolders->size() == 1;
        copy.CopyTree("E:\\src\\", "C:\\TAVO");
        ok = ok && readAll(c / "TAVO" / "f.bin") == pattern(300) && fs::is_directory(c / "TAVO" / "a");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace of our own";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

namespace {

// A chain of folders `depth` deep, each named "d", built relative to its parent: its paths are
// longer than a path may be. Every 100th folder holds a file "f" of level % 7 + 1 bytes, and
// the folder at `branchAt` a second, empty sub-folder "e". Returns the bytes of all files.
int64_t makeChain(const fs::path& base, int depth, int branchAt) {
    int64_t total = 0;
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 1; level <= depth && fd >= 0; ++level) {
        ::mkdirat(fd, "d", 0755);
        int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        if (level % 100 == 0) {
            std::string bytes(static_cast<size_t>(level % 7 + 1), 'x');
            int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            total += ::write(file, bytes.data(), bytes.size());
            ::close(file);
        }
        if (level == branchAt)
            ::mkdirat(fd, "e", 0755);
    }
    if (fd >= 0)
        ::close(fd);
    return total;
}

// Removes such a chain one level at a time from the top, so no path ever gets long.
void removeChain(const fs::path& base) {
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    for (;;) {
        int sub = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub < 0)
            break;
        ::unlinkat(sub, "f", 0);
        ::unlinkat(sub, "e", AT_REMOVEDIR);
        bool deeper = ::renameat(sub, "d", fd, "next") == 0;
        ::close(sub);
        ::unlinkat(fd, "d", AT_REMOVEDIR);
        if (!deeper || ::renameat(fd, "next", fd, "d") != 0)
            break;
    }
    ::close(fd);
}

// Whether the target chain holds every folder and file of the source chain.
bool sameChain(const fs::path& source, const fs::path& target, int depth) {
    int s = ::open(source.c_str(), O_RDONLY | O_DIRECTORY);
    int t = ::open(target.c_str(), O_RDONLY | O_DIRECTORY);
    bool same = s >= 0 && t >= 0;
    for (int level = 1; same && level <= depth; ++level) {
        int ns = ::openat(s, "d", O_RDONLY | O_DIRECTORY);
        int nt = ::openat(t, "d", O_RDONLY | O_DIRECTORY);
        ::close(s);
        ::close(t);
        s = ns;
        t = nt;
        struct stat ss, ts;
        same = s >= 0 && t >= 0 &&
               (::fstatat(s, "f", &ss, 0) != 0) == (::fstatat(t, "f", &ts, 0) != 0) &&
               (::fstatat(s, "f", &ss, 0) != 0 || ss.st_size == ts.st_size);
    }
    if (s >= 0)
        ::close(s);
    if (t >= 0)
        ::close(t);
    return same;
}

} // namespace

// The walks hold a bounded number of folders open, so a tree deeper than the process may hold
// files is measured right and copied whole; when the limit is really reached, the error says so.
TEST_F(XCopyLinuxTest, TreeDeeperThanTheOpenFileLimitIsMeasuredAndCopiedWhole) {
    constexpr int depth = 3000;
    fs::create_directories(e / "src");
    const int64_t total = makeChain(e / "src", depth, 1500);
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::alarm(120);
        rlimit limit{256, 256};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(10);
        TXCopy copy(XCopyVariant::Viewer);
        if (copy.ScanSource("E:\\src\\") != total)
            ::_exit(11);
        if (copy.FFolders->size() != depth + 1 ||
            (*copy.FFolders)[depth].size() != 2 * depth - 1)
            ::_exit(12);
        int files = 0;
        copy.OnZmenaFajlu = [&](TXCopy*, std::string, std::string) { ++files; };
        try {
            copy.CopyTree("E:\\src\\", "C:\\TAVO");
        } catch (...) {
            ::_exit(13);
        }
        if (files != depth / 100 || !sameChain(e / "src", c / "TAVO", depth))
            ::_exit(14);
        struct stat st;
        if (!sameChain(e / "src", c / "TAVO", 1500) || ::stat((c / "TAVO").c_str(), &st) != 0)
            ::_exit(15);
        // Fewer descriptors than one walk holds: an error that names the cause, never a size.
        limit = {12, 12};
        ::setrlimit(RLIMIT_NOFILE, &limit);
        try {
            TXCopy starved(XCopyVariant::Viewer);
            starved.ScanSource("E:\\src\\");
            ::_exit(16);
        } catch (const EInOutError& error) {
            if (error.ErrorCode != 4 || std::string(error.what()) != "Too many open files")
                ::_exit(17);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    removeChain(e / "src");
    removeChain(c / "TAVO");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A copy has the source's permission bits as cp gives them, plus the owner's write bit; the
// umask applies. A replaced target gets the same bits, never keeping wider ones.
TEST_F(XCopyLinuxTest, CopiesKeepTheSourcePermissionsPlusTheOwnersWriteBit) {
    struct Case {
        mode_t source, umask, expected;
    };
    const Case cases[] = {
        {0755, 022, 0755},  // a program stays a program
        {0600, 022, 0600},  // a private file stays private
        {0444, 022, 0644},  // read-only on the CD, changeable on the disk
        {0750, 027, 0750},
        {0777, 077, 0700},
    };
    for (const Case& test : cases) {
        for (bool folderCase : {true, false}) {
            for (bool replace : {false, true}) {
                SCOPED_TRACE(::testing::Message() << std::oct << test.source << " umask " << test.umask
                                                  << (folderCase ? " folder" : " file")
                                                  << (replace ? " replacing" : ""));
                fs::remove_all(e / "src");
                fs::remove_all(c / "TAVO");
                testsupport::TempMachine::writeFile(e / "src" / "run.sh", "#!/bin/sh\n");
                ::chmod((e / "src" / "run.sh").c_str(), test.source);
                if (replace) {
                    testsupport::TempMachine::writeFile(c / "TAVO" / "run.sh", "old");
                    ::chmod((c / "TAVO" / "run.sh").c_str(), 0666);
                }
                mode_t old = ::umask(test.umask);
                TXCopy copy(XCopyVariant::Setup);
                copy.CopyTree(folderCase ? "E:\\src\\" : "E:\\src\\run.sh", "C:\\TAVO");
                ::umask(old);
                struct stat st;
                ASSERT_EQ(::stat((c / "TAVO" / "run.sh").c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, test.expected);
                EXPECT_EQ(readAll(c / "TAVO" / "run.sh"), "#!/bin/sh\n");
            }
        }
    }
}


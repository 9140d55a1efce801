// Tests of TXCopy on every build: the scan, both copy cases of both variants, their events,
// stop, and the errors of each failing call, with failures made on demand by the OS layer.
#include "copyengine/XCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Faults.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/WinPath.h"
#include "support/TempDrives.h"
#include "CopyTestSupport.h"

namespace fs = std::filesystem;
using platform::faults::Error;
using platform::faults::Operation;

namespace {

using copytest::pattern;

class XCopyTest : public copytest::RecordingTest {
protected:
    // Windows paths on the source side ("E:\" on Linux) and the target side ("C:\").
    std::string source(std::string_view rest) const { return drives.source() + std::string(rest); }
    std::string target(std::string_view rest) const { return drives.target() + std::string(rest); }
    void write(std::string_view winPath, const std::string& bytes) const { drives.write(winPath, bytes); }
    std::string read(std::string_view winPath) const { return drives.read(winPath); }
    fs::path native(std::string_view winPath) const override { return drives.native(winPath); }
    bool exists(std::string_view winPath) const { return fs::exists(native(winPath)); }
    void removeAll(std::string_view winPath) const {
        // Read-only files of a case before must not stop the clean-up.
        std::error_code ec;
        for (auto& entry : fs::recursive_directory_iterator(native(winPath), ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(native(winPath), ec);
    }

    testsupport::TempDrives drives;
};

} // namespace

TEST_F(XCopyTest, EventsAndBlocksFollowTheOrderOfEachCase) {
    struct Case {
        const char* name;
        bool folderCase;
        size_t size;
        std::vector<std::string> expected;
    };
    const std::string file = "file " + source("src\\f.bin") + " -> " + target("TAVO\\Demo\\f.bin") + " [0]";
    const std::vector<Case> cases = {
        // The target holds a whole chunk (here the whole file) from its first block on; what
        // a stop leaves is cut back to the blocks reported (StopLeavesExactlyTheBlocksReported).
        {"folder, empty file", true, 0, {file, "size 0 0 [0]"}},
        {"folder, 16384 bytes", true, 16384,
         {file, "size 16384 8192 [16384]", "size 16384 16384 [16384]", "size 16384 16384 [16384]"}},
        {"file, empty file", false, 0, {file, "size 0 0 [0]"}},
        {"file, 16384 bytes", false, 16384,
         {file, "size 16384 8192 [16384]", "size 16384 16384 [16384]", "size 16384 16384 [16384]"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        removeAll(target("TAVO"));
        events.clear();
        std::string bytes = pattern(test.size);
        write(source("src\\f.bin"), bytes);
        // The setup variant takes the folder case also for a total of 0.
        TXCopy copy(XCopyVariant::Setup);
        record(copy);
        copy.CopyTree(source(test.folderCase ? "src\\" : "src\\f.bin"), target("TAVO\\Demo"));
        EXPECT_EQ(events, test.expected);
        EXPECT_EQ(read(target("TAVO\\Demo\\f.bin")), bytes);
        EXPECT_EQ(copy.FTotalSize, static_cast<int64_t>(test.size));
    }
}

TEST_F(XCopyTest, ScanListsFoldersBreadthFirstAndCopyRecreatesThemAll) {
    fs::create_directories(native(source("src\\a")));
    fs::create_directories(native(source("src\\b")));
    fs::create_directories(native(source("src\\a\\c")));
    write(source("src\\top.txt"), pattern(100));
    write(source("src\\a\\c\\deep.txt"), pattern(9000));

    TXCopy copy(XCopyVariant::Viewer);
    EXPECT_EQ(copy.FFolders, nullptr);
    EXPECT_EQ(copy.ScanSource(source("src")), 9100);
    ASSERT_NE(copy.FFolders, nullptr);
    const std::vector<std::string> folders = *copy.FFolders;
    ASSERT_EQ(folders.size(), 3u);
    std::vector<std::string> firstTwo(folders.begin(), folders.begin() + 2);
    std::sort(firstTwo.begin(), firstTwo.end());
    EXPECT_EQ(firstTwo, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(folders[2], "a\\c");

    int64_t lastCur = 0;
    copy.OnZmenaSize = [&](TXCopy* sender, int64_t max, int64_t cur) {
        EXPECT_EQ(sender, &copy);
        EXPECT_EQ(max, 9100);
        EXPECT_GE(cur, lastCur);  // runs over the whole tree
        lastCur = cur;
    };
    copy.CopyTree(source("src\\"), target("TAVO\\Demo"));
    EXPECT_EQ(lastCur, 9100);
    EXPECT_TRUE(fs::is_directory(native(target("TAVO\\Demo\\b"))));
    EXPECT_TRUE(fs::is_directory(native(target("TAVO\\Demo\\a\\c"))));
    EXPECT_EQ(read(target("TAVO\\Demo\\top.txt")), pattern(100));
    EXPECT_EQ(read(target("TAVO\\Demo\\a\\c\\deep.txt")), pattern(9000));
    EXPECT_TRUE(messages.empty());
}

// The copy goes from branch to branch of the tree and back to an earlier one: every file must
// land in its own folder, none in a folder of the branch before.
TEST_F(XCopyTest, EveryFileLandsInItsOwnFolderAcrossBranches) {
    const std::vector<std::string> folders{"a", "a/x", "a/x/deep", "a/y", "b", "b/x", "b/x/deep",
                                           "b/x/deep/deeper", "c", "c/y"};
    std::map<std::string, std::string> expected;
    for (const std::string& folder : folders) {
        std::string name = folder + "/in " + folder.substr(folder.rfind('/') + 1) + ".txt";
        std::string winName = name;
        std::replace(winName.begin(), winName.end(), '/', '\\');
        write(source("src\\" + winName), folder);
        expected[name] = folder;
    }
    TXCopy copy(XCopyVariant::Viewer);
    ASSERT_GT(copy.ScanSource(source("src")), 0);
    copy.CopyTree(source("src\\"), target("out"));
    std::map<std::string, std::string> copied;
    const fs::path out = native(target("out"));
    for (const auto& entry : fs::recursive_directory_iterator(out))
        if (entry.is_regular_file()) {
            std::string name = fs::relative(entry.path(), out).generic_string();
            std::string winName = name;
            std::replace(winName.begin(), winName.end(), '/', '\\');
            copied[name] = read(target("out\\" + winName));
        }
    EXPECT_EQ(copied, expected);
}

TEST_F(XCopyTest, HiddenSystemAndReadOnlySourcesBecomePlainTargets) {
    const std::vector<std::pair<const char*, uint32_t>> sources = {
        {"hidden.txt", platform::faHidden}, {"system.sys", platform::faSysFile},
        {"readonly.txt", platform::faReadOnly}};
    for (const auto& [name, attribute] : sources) {
        write(source("src\\") + name, name);
        ASSERT_FALSE(platform::setFileAttributes(source("src\\") + name, attribute));
    }
    TXCopy copy(XCopyVariant::Viewer);
    ASSERT_EQ(copy.ScanSource(source("src\\")), 10 + 10 + 12);
    copy.CopyTree(source("src\\"), target("TAVO\\Demo\\"));
    for (const auto& [name, attribute] : sources) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(target("TAVO\\Demo\\") + name), name);
        auto attributes = platform::getFileAttributes(target("TAVO\\Demo\\") + name);
        ASSERT_TRUE(attributes);
        EXPECT_EQ(*attributes & (platform::faSysFile | platform::faHidden | platform::faReadOnly), 0u);
    }
}

TEST_F(XCopyTest, ProtectedTargetRaisesCreateErrorAtTheRightMoment) {
    struct Case {
        const char* name;
        uint32_t targetAttributes;  // 0: a plain file, which is replaced
        bool folderCase;
    };
    const std::vector<Case> cases = {
        {"plain, folder case", 0, true},          {"plain, file case", 0, false},
        {"read-only, folder case", platform::faReadOnly, true},
        {"read-only, file case", platform::faReadOnly, false},
        {"hidden, folder case", platform::faHidden, true},
        {"hidden, file case", platform::faHidden, false},
        {"system, folder case", platform::faSysFile, true},
        {"system, file case", platform::faSysFile, false},
    };
    write(source("src\\f.bin"), "new");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        events.clear();
        removeAll(target("TAVO"));
        write(target("TAVO\\f.bin"), "old");
        ASSERT_FALSE(platform::setFileAttributes(target("TAVO\\f.bin"), test.targetAttributes));
        TXCopy copy(XCopyVariant::Viewer);
        record(copy);
        ASSERT_EQ(copy.ScanSource(source("src\\")), 3);
        auto run = [&] { copy.CopyTree(source(test.folderCase ? "src\\" : "src\\f.bin"), target("TAVO")); };
        if (test.targetAttributes == 0) {
            run();
            EXPECT_EQ(read(target("TAVO\\f.bin")), "new");
            continue;
        }
        try {
            run();
            ADD_FAILURE() << "no EFCreateError";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.what(), "Cannot create file " + target("TAVO\\f.bin"));
        }
        // Only the folder case announces the file before it looks at the create.
        EXPECT_EQ(events.size(), test.folderCase ? 1u : 0u);
        EXPECT_EQ(read(target("TAVO\\f.bin")), "old");
    }
}

TEST_F(XCopyTest, SingleFileCreatesMissingTargetFoldersFirst) {
    write(source("src\\f.bin"), pattern(10000));
    for (auto variant : {XCopyVariant::Viewer, XCopyVariant::Setup}) {
        SCOPED_TRACE(variant == XCopyVariant::Viewer ? "viewer" : "setup");
        removeAll(target("TAVO"));
        TXCopy copy(variant);
        copy.CopyTree(source("src\\f.bin"), target("TAVO\\Demo\\deep"));
        EXPECT_EQ(read(target("TAVO\\Demo\\deep\\f.bin")), pattern(10000));
        EXPECT_EQ(copy.FTotalSize, 10000);
    }
}

TEST_F(XCopyTest, ScanOfSomethingElseThanAFolderDependsOnTheVariant) {
    write(source("src\\f.bin"), pattern(300));
    TXCopy viewer(XCopyVariant::Viewer);
    TXCopy setup(XCopyVariant::Setup);
    EXPECT_EQ(viewer.ScanSource(source("src\\f.bin")), 300);
    EXPECT_EQ(viewer.ScanSource(source("src\\missing")), 0);
    EXPECT_EQ(setup.ScanSource(source("src\\f.bin")), -1);
    EXPECT_EQ(setup.ScanSource(source("src\\missing")), -1);
    // Neither touches the state of the last folder scan.
    EXPECT_EQ(viewer.FFolders, nullptr);
    EXPECT_EQ(viewer.FTotalSize, 0);
    EXPECT_EQ(setup.FFolders, nullptr);
}

TEST_F(XCopyTest, ViewerReportsMissingOrEmptySourceAndCreatesNothing) {
    fs::create_directories(native(source("empty\\sub")));
    write(source("empty\\zero.txt"), "");
    for (const char* rest : {"empty\\", "missing\\", "missing.bin"}) {
        SCOPED_TRACE(rest);
        messages.clear();
        TXCopy copy(XCopyVariant::Viewer);
        EXPECT_EQ(copy.ScanSource(source(rest)), 0);
        copy.CopyTree(source(rest), target("TAVO\\Demo"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(platform::toUtf8(messages[0].text), "Zdrojový adresář / soubor neexistuje.");
        EXPECT_EQ(platform::toUtf8(messages[0].caption), "Upozornění");
        EXPECT_EQ(messages[0].buttons, platform::MessageBoxButtons::Ok);
        EXPECT_EQ(messages[0].icon, platform::MessageBoxIcon::Error);
        EXPECT_FALSE(exists(target("TAVO")));
    }
}

TEST_F(XCopyTest, SetupCopiesAnEmptyFolderAsTheTargetFolderAlone) {
    fs::create_directories(native(source("empty")));
    TXCopy copy(XCopyVariant::Setup);
    copy.CopyTree(source("empty\\"), target("TAVO\\Demo"));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(fs::is_directory(native(target("TAVO\\Demo"))));
    EXPECT_TRUE(fs::is_empty(native(target("TAVO\\Demo"))));
}

TEST_F(XCopyTest, StopKeepsBlocksWrittenSoFarAndStartsNoFurtherFile) {
    for (const char* name : {"one.bin", "two.bin", "three.bin"})
        write(source("src\\") + name, pattern(20000));
    TXCopy copy(XCopyVariant::Viewer);
    ASSERT_EQ(copy.ScanSource(source("src\\")), 60000);
    std::vector<std::string> started;
    int pumped = 0;
    SetApplicationMessagePump([&] { ++pumped; });
    copy.OnZmenaFajlu = [&](TXCopy*, std::string, std::string dst) { started.push_back(dst); };
    copy.OnZmenaSize = [&](TXCopy* sender, int64_t, int64_t) {
        if (started.size() == 2)
            sender->Stop = true;
    };
    copy.CopyTree(source("src\\"), target("TAVO\\Demo"));

    ASSERT_EQ(started.size(), 2u);
    EXPECT_FALSE(copy.Stop);
    EXPECT_EQ(pumped, 3 + 1);  // one pass per block: three for the first file, one for the second
    std::string second = platform::winpath::extractFileName(started[1]);
    EXPECT_EQ(read(target("TAVO\\Demo\\") + second), pattern(8192));
}

// Folder case: a block is in the target before it is reported; file case: a block is reported
// before it is written, so a stop there leaves it in the target too.
TEST_F(XCopyTest, StopLeavesExactlyTheBlocksReported) {
    write(source("src\\f.bin"), pattern(40000));
    for (bool folderCase : {true, false}) {
        for (int64_t stopAt : {8192, 16384}) {
            SCOPED_TRACE(std::string(folderCase ? "folder case" : "file case") + ", stop at " +
                         std::to_string(stopAt));
            removeAll(target("TAVO"));
            TXCopy copy(XCopyVariant::Setup);
            copy.OnZmenaSize = [&](TXCopy* sender, int64_t, int64_t cur) {
                if (cur == stopAt)
                    sender->Stop = true;
            };
            copy.CopyTree(source(folderCase ? "src\\" : "src\\f.bin"), target("TAVO"));
            EXPECT_EQ(read(target("TAVO\\f.bin")), pattern(40000).substr(0, static_cast<size_t>(stopAt)));
        }
    }
}

TEST_F(XCopyTest, ScanWithoutSizeCheckListsFoldersAndReturnsZero) {
    write(source("src\\a\\f.bin"), pattern(500));
    TXCopy copy(XCopyVariant::Viewer);
    copy.CheckSrcSize = false;
    EXPECT_EQ(copy.ScanSource(source("src\\")), 0);
    ASSERT_NE(copy.FFolders, nullptr);
    EXPECT_EQ(*copy.FFolders, std::vector<std::string>{"a"});
}

TEST_F(XCopyTest, FolderVanishedAfterTheScanEndsTheCopyWithOpenError) {
    write(source("src\\kept.bin"), pattern(100));
    write(source("src\\gone\\f.bin"), pattern(100));
    TXCopy copy(XCopyVariant::Viewer);
    ASSERT_EQ(copy.ScanSource(source("src\\")), 200);
    fs::remove_all(native(source("src\\gone")));
    try {
        copy.CopyTree(source("src\\"), target("TAVO\\Demo"));
        ADD_FAILURE() << "no EFOpenError";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.what(), "Cannot open file " + source("src\\gone\\"));
    }
    EXPECT_EQ(read(target("TAVO\\Demo\\kept.bin")), pattern(100));
}

TEST_F(XCopyTest, SizesOver2GiBAreCountedInFull) {
    const uint64_t big = 5'000'000'000;  // sparse: takes no room on the disk
    write(source("src\\big.bin"), "");
    fs::resize_file(native(source("src\\big.bin")), big);
    write(source("src\\sub\\small.bin"), pattern(10));
    TXCopy copy(XCopyVariant::Viewer);
    EXPECT_EQ(copy.ScanSource(source("src\\big.bin")), static_cast<int64_t>(big));
    EXPECT_EQ(copy.ScanSource(source("src\\")), static_cast<int64_t>(big + 10));
}

// Every file of a large flat folder gets its own target, each created under its own name.
TEST_F(XCopyTest, FlatFolderOfManyFilesIsCopiedWhole) {
    const int count = 600;
    for (int i = 0; i < count; ++i)
        write(source("src\\File" + std::to_string(i) + ".Dat"), pattern(static_cast<size_t>(i % 3) * 5000));
    TXCopy copy(XCopyVariant::Setup);
    copy.CopyTree(source("src\\"), target("TAVO"));
    size_t copied = 0;
    for (const auto& entry : fs::directory_iterator(native(target("TAVO")))) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        EXPECT_EQ(read(target("TAVO\\" + name)), read(source("src\\" + name)));
        ++copied;
    }
    EXPECT_EQ(copied, static_cast<size_t>(count));
}

// One folder of many files keeps the window alive while it is listed, not only after it: a
// folder of 300,000 files would otherwise hold the first paint for half a second.
TEST_F(XCopyTest, ScanPassesMessagesInsideAFolderToo) {
    const int count = 640;
    for (int i = 0; i < count; ++i)
        write(source("src\\f" + std::to_string(i)), "x");
    int pumped = 0;
    SetApplicationMessagePump([&] { ++pumped; });
    TXCopy copy(XCopyVariant::Viewer);
    EXPECT_EQ(copy.ScanSource(source("src")), count);
    SetApplicationMessagePump({});
    EXPECT_GE(pumped, count / 64);
}

// A target that is the source folder itself in other letter case, or a folder inside it, is
// refused before anything is written; so is a file copied onto itself.
TEST_F(XCopyTest, TargetThatIsTheSourceOrInsideItIsRefusedBeforeAnyWrite) {
    write(source("Demo\\f.bin"), pattern(9000));
    write(source("Demo\\sub\\g.bin"), pattern(100));
    struct Case {
        std::string src, dst, error;
    };
    const std::vector<Case> cases = {
        {source("Demo\\"), source("DEMO"), "Cannot create file " + source("DEMO\\")},
        {source("Demo\\"), source("demo\\sub\\new"), "Cannot create file " + source("demo\\sub\\new\\")},
        {source("Demo\\f.bin"), source("demo"), "Cannot create file " + source("demo\\f.bin")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.src + " -> " + test.dst);
        events.clear();
        TXCopy copy(XCopyVariant::Setup);
        record(copy);
        try {
            copy.CopyTree(test.src, test.dst);
            ADD_FAILURE() << "no EFCreateError";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.what(), test.error);
        }
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(read(source("Demo\\f.bin")), pattern(9000));
        EXPECT_EQ(read(source("Demo\\sub\\g.bin")), pattern(100));
        EXPECT_FALSE(exists(source("Demo\\sub\\new")));
    }
    // A file of that name in another folder is replaced as any.
    write(target("other\\f.bin"), "old");
    TXCopy other(XCopyVariant::Setup);
    other.CopyTree(source("Demo\\f.bin"), target("other"));
    EXPECT_EQ(read(target("other\\f.bin")), pattern(9000));
}

// A single file is named as the source path spells it, whatever case the CD stores it in;
// a copy already there under another case is replaced, not doubled.
TEST_F(XCopyTest, SingleFileTakesTheNameAsTheSourcePathSpellsIt) {
    auto namesInTarget = [this] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(native(target("TAVO"))))
            names.push_back(entry.path().filename().string());
        return names;
    };
    write(source("DOCS\\NAVOD.TXT"), pattern(100));
    TXCopy copy(XCopyVariant::Viewer);
    record(copy);
    copy.CopyTree(source("docs\\navod.txt"), target("TAVO"));
    EXPECT_EQ(read(target("TAVO\\navod.txt")), pattern(100));
    EXPECT_EQ(namesInTarget(), std::vector<std::string>{"navod.txt"});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "file " + source("docs\\navod.txt") + " -> " + target("TAVO\\navod.txt") + " [0]");

    write(source("DOCS\\NAVOD.TXT"), pattern(200));
    copy.CopyTree(source("DOCS\\Navod.Txt"), target("TAVO"));
    EXPECT_EQ(read(target("TAVO\\navod.txt")), pattern(200));
    EXPECT_EQ(namesInTarget(), std::vector<std::string>{"navod.txt"});
}

namespace {

// What a call ended with: the exception's type and message, or "done".
std::string outcome(const std::function<void()>& run) {
    try {
        run();
        return "done";
    } catch (const EInOutError& error) {
        return "EInOutError " + std::to_string(error.ErrorCode) + ": " + error.what();
    } catch (const EFOpenError& error) {
        return std::string("EFOpenError: ") + error.what();
    } catch (const EFCreateError& error) {
        return std::string("EFCreateError: ") + error.what();
    } catch (const EFReadError& error) {
        return std::string("EFReadError: ") + error.what();
    } catch (const EFWriteError& error) {
        return std::string("EFWriteError: ") + error.what();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
}

} // namespace

// Each call of the copy that fails ends it with the error its behaviour names, naming the file
// or folder of that call: nothing is taken for copied that was not.
TEST_F(XCopyTest, EachFailingCallEndsTheCopyWithTheErrorNamingItsFile) {
    struct Case {
        const char* name;
        bool folderCase;
        platform::faults::Fault fault;
        std::string expected;
    };
    const std::string srcFile = source("src\\f.bin"), dstFile = target("TAVO\\f.bin");
    const std::vector<Case> cases = {
        {"source file refused", true, {Operation::Open, Error::AccessDenied, 1, "f.bin"},
         "EFOpenError: Cannot open file " + srcFile},
        // The target's sub is made and opened first, the source's is the second open of that name.
        {"source folder gone", true, {Operation::Open, Error::NotFound, 2, "sub"},
         "EFOpenError: Cannot open file " + source("src\\sub\\")},
        {"source folder unlistable", true, {Operation::List, Error::AccessDenied, 1, "sub"},
         "EFOpenError: Cannot open file " + source("src\\sub\\")},
        {"out of file handles", true, {Operation::Open, Error::TooManyOpenFiles, 1, "sub"},
         "EInOutError 4: Too many open files"},
        // A refused target stays refused: a create that fails on Windows is tried again under
        // the name the entry may have in another letter case.
        {"target file refused", true, {Operation::Create, Error::AccessDenied, 1, "f.bin", true},
         "EFCreateError: Cannot create file " + dstFile},
        {"target folder not made", true, {Operation::Create, Error::DiskFull, 1, "sub", true},
         "EFCreateError: Cannot create file " + target("TAVO\\sub\\g.bin")},
        {"read fails", true, {Operation::Read, Error::AccessDenied}, "EFReadError: Cannot read file " + srcFile},
        {"disk full", true, {Operation::Write, Error::DiskFull}, "EFWriteError: Cannot write file " + dstFile},
        {"short write, then disk full", true, {Operation::Write, Error::DiskFull, 1, "", false, true},
         "EFWriteError: Cannot write file " + dstFile},
        {"file too large", true, {Operation::Write, Error::FileTooLarge}, "EFWriteError: Cannot write file " + dstFile},
        {"file case, measure refused", false, {Operation::Open, Error::AccessDenied, 1, "f.bin"},
         "EInOutError 5: I/O error 5"},
        {"file case, source refused", false, {Operation::Open, Error::AccessDenied, 2, "f.bin"},
         "EFOpenError: Cannot open file " + srcFile},
        {"file case, source folder refused", false, {Operation::Open, Error::AccessDenied, 1, "src"},
         "EFOpenError: Cannot open file " + srcFile},
        {"file case, target refused", false, {Operation::Create, Error::DiskFull, 1, "f.bin", true},
         "EFCreateError: Cannot create file " + dstFile},
        {"file case, read fails", false, {Operation::Read, Error::AccessDenied}, "EFReadError: Cannot read file " + srcFile},
        {"file case, disk full", false, {Operation::Write, Error::DiskFull}, "EFWriteError: Cannot write file " + dstFile},
    };
    write(srcFile, pattern(40000));
    write(source("src\\sub\\g.bin"), pattern(100));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        removeAll(target("TAVO"));
        TXCopy copy(XCopyVariant::Viewer);
        ASSERT_EQ(copy.ScanSource(source("src\\")), 40100);
        platform::faults::Scope faults;
        faults.arm(test.fault);
        EXPECT_EQ(outcome([&] { copy.CopyTree(source(test.folderCase ? "src\\" : "src\\f.bin"), target("TAVO")); }),
                  test.expected);
    }
}

// The kernel's copy failing part way through a file leaves the rest to the plain read and
// write, from the byte where it stopped: nothing copied twice, nothing left out.
TEST_F(XCopyTest, KernelCopyFailingMidFileIsFinishedThroughTheBuffer) {
    const std::vector<std::pair<const char*, platform::faults::Fault>> cases = {
        {"disk full after half a chunk", {Operation::Copy, Error::DiskFull, 1, "", false, true}},
        {"I/O error after half a chunk", {Operation::Copy, Error::DeviceError, 1, "", false, true}},
        {"I/O error from the second chunk on", {Operation::Copy, Error::DeviceError, 2, "", true}},
    };
    write(source("src\\f.bin"), pattern(3 * 1024 * 1024 + 5));
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        removeAll(target("TAVO"));
        TXCopy copy(XCopyVariant::Viewer);
        ASSERT_GT(copy.ScanSource(source("src\\")), 0);
        platform::faults::Scope armed;
        armed.arm(fault);
        copy.CopyTree(source("src\\"), target("TAVO"));
        EXPECT_EQ(read(target("TAVO\\f.bin")), pattern(3 * 1024 * 1024 + 5));
    }
}

// A source folder that cannot be opened while it is measured counts as empty, and the copy
// then stops at it; a walk out of file handles says so instead.
TEST_F(XCopyTest, ScanCountsAFolderThatCannotBeOpenedAsEmpty) {
    fs::create_directories(native(source("src\\locked\\inner")));
    write(source("src\\open\\f.bin"), pattern(300));
    write(source("src\\locked\\f.bin"), pattern(500));
    platform::faults::Scope faults;
    faults.arm({Operation::Open, Error::AccessDenied, 1, "locked", true});
    TXCopy copy(XCopyVariant::Viewer);
    EXPECT_EQ(copy.ScanSource(source("src\\")), 300);
    ASSERT_NE(copy.FFolders, nullptr);
    EXPECT_EQ(copy.FFolders->size(), 2u);
    EXPECT_THROW(copy.CopyTree(source("src\\"), target("TAVO\\Demo")), EFOpenError);

    faults.disarm();
    faults.arm({Operation::Open, Error::TooManyOpenFiles, 1, "locked"});
    TXCopy starved(XCopyVariant::Viewer);
    EXPECT_EQ(outcome([&] { starved.ScanSource(source("src\\")); }), "EInOutError 4: Too many open files");
}

TEST_F(XCopyTest, UnreadableFileRaisesInOutErrorWhenMeasuredAndOpenErrorWhenCopied) {
    write(source("src\\f.bin"), pattern(300));
    write(source("src\\g.bin"), pattern(300));
    platform::faults::Scope faults;
    faults.arm({Operation::Open, Error::AccessDenied, 1, "g.bin", true});
    TXCopy viewer(XCopyVariant::Viewer);
    EXPECT_THROW(viewer.ScanSource(source("src\\g.bin")), EInOutError);
    EXPECT_THROW(viewer.CopyTree(source("src\\g.bin"), target("TAVO")), EInOutError);
    ASSERT_EQ(viewer.ScanSource(source("src\\")), 600);
    EXPECT_EQ(outcome([&] { viewer.CopyTree(source("src\\"), target("TAVO")); }),
              "EFOpenError: Cannot open file " + source("src\\g.bin"));
}

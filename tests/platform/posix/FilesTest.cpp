// Files by Windows path: attributes, listings with masks, create, read/write, folders, free space.
#include "platform/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/Disk.h"
#include "platform/File.h"
#include "platform/Folder.h"
#include "platform/posix/MachineFolder.h"
#include "support/TempMachine.h"

namespace fs = std::filesystem;
using namespace platform;
using testsupport::TempMachine;

namespace {

void setDosAttrib(const fs::path& path, const std::string& text) {
    ASSERT_EQ(::setxattr(path.c_str(), "user.DOSATTRIB", text.data(), text.size(), 0), 0);
}

bool userXattrsWork(const fs::path& folder) {
    fs::path probe = folder / ".xattr-probe";
    TempMachine::writeFile(probe, "");
    bool ok = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    return ok;
}

void makeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

std::set<std::string> names(const std::vector<FolderEntry>& entries) {
    std::set<std::string> out;
    for (const FolderEntry& e : entries)
        out.insert(e.name);
    return out;
}

// A drive e: with a small CD tree: plain, read-only, dot-hidden files and a folder.
class FilesOnDrive : public ::testing::Test {
protected:
    void SetUp() override {
        cd = tm.addDrive('e');
        TempMachine::writeFile(cd / "plain.txt", "12345");
        TempMachine::writeFile(cd / "READONLY.TXT", "abc");
        makeReadOnly(cd / "READONLY.TXT");
        TempMachine::writeFile(cd / ".dotted", "");
        fs::create_directories(cd / "Folder");
    }
    TempMachine tm;
    fs::path cd;
};

} // namespace

TEST(Listing, MaskExcludesOnlyHiddenSystemVolumeAndFolderBitsItLacks) {
    struct Case { uint32_t attributes; uint32_t mask; bool included; };
    const Case cases[] = {
        {0, 0, true},
        {faReadOnly | faArchive, 0, true},
        {faHidden, 39, true},
        {faSysFile | faHidden, 39, true},
        {faDirectory, 39, false},
        {faDirectory | faHidden, 55, true},
        {faHidden, faDirectory, false},
        {faSysFile, faReadOnly | faHidden | faDirectory, false},
        {faVolumeID, 55, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attributes << " with mask " << c.mask);
        EXPECT_EQ(listingIncludes(c.attributes, c.mask), c.included);
    }
}

TEST_F(FilesOnDrive, AttributesComeFromModeBitsAndName) {
    EXPECT_EQ(getFileAttributes("E:\\plain.txt"), 0u);
    EXPECT_EQ(getFileAttributes("E:\\readonly.txt"), uint32_t(faReadOnly));
    EXPECT_EQ(getFileAttributes("E:\\.dotted"), uint32_t(faHidden));
    EXPECT_EQ(getFileAttributes("E:\\folder"), uint32_t(faDirectory));
    EXPECT_EQ(getFileAttributes("E:\\missing"), std::nullopt);
    EXPECT_TRUE(fileExists("E:\\PLAIN.TXT"));
    EXPECT_FALSE(fileExists("E:\\Folder"));
    EXPECT_TRUE(directoryExists("E:\\FOLDER\\"));
    EXPECT_FALSE(directoryExists("E:\\plain.txt"));
    EXPECT_EQ(fileSize("E:\\plain.txt"), 5u);
    EXPECT_EQ(fileSize("E:\\nothing"), std::nullopt);
}

TEST_F(FilesOnDrive, DosAttribXattrGivesHiddenSystemAndArchive) {
    if (!userXattrsWork(cd))
        GTEST_SKIP() << "no user extended attributes on this file system";
    setDosAttrib(cd / "plain.txt", "0x26");
    EXPECT_EQ(getFileAttributes("E:\\plain.txt"), uint32_t(faHidden | faSysFile | faArchive));
    setDosAttrib(cd / "plain.txt", "0x20");
    EXPECT_EQ(getFileAttributes("E:\\plain.txt"), uint32_t(faArchive));
}

TEST_F(FilesOnDrive, SetAttributesWritesModeBitAndXattr) {
    ASSERT_FALSE(setFileAttributes("E:\\plain.txt", faReadOnly));
    EXPECT_EQ(fs::status(cd / "plain.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    ASSERT_FALSE(setFileAttributes("E:\\plain.txt", 0));
    EXPECT_NE(fs::status(cd / "plain.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(setFileAttributes("E:\\missing", 0), std::errc::no_such_file_or_directory);
    if (!userXattrsWork(cd))
        GTEST_SKIP() << "no user extended attributes on this file system";
    // The library swap sets 0x16: hidden and system stay, the folder bit means nothing here.
    ASSERT_FALSE(setFileAttributes("E:\\readonly.txt", 0x16));
    EXPECT_EQ(getFileAttributes("E:\\readonly.txt"), uint32_t(faHidden | faSysFile));
    ASSERT_FALSE(setFileAttributes("E:\\readonly.txt", faReadOnly | faArchive));
    EXPECT_EQ(getFileAttributes("E:\\readonly.txt"), uint32_t(faReadOnly | faArchive));
}

TEST_F(FilesOnDrive, ListingWithMaskOfAllFilesLeavesFoldersOut) {
    std::vector<FolderEntry> entries;
    ASSERT_FALSE(listFolder("E:\\", 39, true, entries));
    EXPECT_EQ(names(entries), (std::set<std::string>{"plain.txt", "READONLY.TXT", ".dotted"}));
    for (const FolderEntry& e : entries) {
        SCOPED_TRACE(e.name);
        if (e.name == "plain.txt") {
            EXPECT_EQ(e.size, 5u);
        } else if (e.name == "READONLY.TXT") {
            EXPECT_EQ(e.attributes, uint32_t(faReadOnly));
        }
    }
}

TEST_F(FilesOnDrive, ListingWithFolderMaskAddsFoldersAndDotEntries) {
    std::vector<FolderEntry> entries;
    ASSERT_FALSE(listFolder("e:", 55, false, entries));
    EXPECT_EQ(names(entries),
              (std::set<std::string>{".", "..", "plain.txt", "READONLY.TXT", ".dotted", "Folder"}));
    for (const FolderEntry& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.size, 0u);
        EXPECT_EQ((e.attributes & faDirectory) != 0, e.name == "." || e.name == ".." || e.name == "Folder");
    }
}

TEST_F(FilesOnDrive, ListingWithoutHiddenOrSystemLeavesThoseOut) {
    bool xattrs = userXattrsWork(cd);
    if (xattrs) {
        TempMachine::writeFile(cd / "system.sys", "");
        setDosAttrib(cd / "system.sys", "0x4");
        TempMachine::writeFile(cd / "hidden.txt", "");
        setDosAttrib(cd / "hidden.txt", "0x22");
    }
    std::vector<FolderEntry> entries;
    ASSERT_FALSE(listFolder("E:\\", faDirectory | faSysFile, false, entries));
    std::set<std::string> expected{".", "..", "plain.txt", "READONLY.TXT", "Folder"};
    if (xattrs)
        expected.insert("system.sys");
    EXPECT_EQ(names(entries), expected);
    ASSERT_FALSE(listFolder("E:\\", 0, false, entries));
    EXPECT_EQ(names(entries), (std::set<std::string>{"plain.txt", "READONLY.TXT"}));
}

// What Linux can hold beyond files and folders is left out; a link counts as what it leads to.
TEST_F(FilesOnDrive, ListingShowsOnlyWhatAWindowsListingCould) {
    ASSERT_EQ(::mkfifo((cd / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", cd / "device");
    fs::create_symlink(cd / "nowhere", cd / "dangling");
    fs::create_symlink(cd / "plain.txt", cd / "filelink");
    fs::create_directory_symlink(cd / "Folder", cd / "folderlink");
    std::vector<FolderEntry> entries;
    ASSERT_FALSE(listFolder("E:\\", 55, true, entries));
    EXPECT_EQ(names(entries), (std::set<std::string>{".", "..", "plain.txt", "READONLY.TXT",
                                                     ".dotted", "Folder", "filelink", "folderlink"}));
    for (const FolderEntry& e : entries) {
        if (e.name == "filelink") {
            EXPECT_EQ(e.size, 5u);
        }
        if (e.name == "folderlink") {
            EXPECT_TRUE(e.attributes & faDirectory);
        }
    }
}

TEST_F(FilesOnDrive, ListingOfMissingFolderIsAnError) {
    std::vector<FolderEntry> entries(1);  // a stale entry, to be dropped
    EXPECT_TRUE(listFolder("E:\\nowhere\\", 55, false, entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(listFolder("Q:\\", 55, false, entries));
}

TEST_F(FilesOnDrive, CreateReplacesPlainFileButRefusesReadOnlyAndHidden) {
    {
        Result<File> f = File::create("E:\\PLAIN.TXT");  // found without case, replaced
        ASSERT_TRUE(f);
        EXPECT_EQ(f->write("xy", 2), 2);
    }
    EXPECT_EQ(fs::file_size(cd / "plain.txt"), 2u);
    EXPECT_FALSE(fs::exists(cd / "PLAIN.TXT"));

    for (const char* target : {"E:\\readonly.txt", "E:\\folder"}) {
        SCOPED_TRACE(target);
        Result<File> f = File::create(target);
        EXPECT_FALSE(f);
        EXPECT_TRUE(f.error());
    }
    EXPECT_EQ(fs::file_size(cd / "READONLY.TXT"), 3u);
    // A dot name hides a file from listings only; a copy may replace it as on Windows.
    Result<File> dotted = File::create("E:\\.dotted");
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->write("d", 1), 1);
}

TEST_F(FilesOnDrive, CreateRefusesSystemFileAndClearsArchiveOfReplacedOne) {
    if (!userXattrsWork(cd))
        GTEST_SKIP() << "no user extended attributes on this file system";
    setDosAttrib(cd / "plain.txt", "0x4");
    EXPECT_FALSE(File::create("E:\\plain.txt"));
    setDosAttrib(cd / "plain.txt", "0x20");
    EXPECT_TRUE(File::create("E:\\plain.txt"));
    EXPECT_EQ(getFileAttributes("E:\\plain.txt"), 0u);
}

TEST_F(FilesOnDrive, NewFileGetsModeOfUmaskAndTheNameAsGiven) {
    mode_t old = ::umask(022);
    Result<File> f = File::create("E:\\Folder\\New File.TXT");
    ::umask(old);
    ASSERT_TRUE(f);
    struct stat st;
    ASSERT_EQ(::stat((cd / "Folder" / "New File.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(getFileAttributes("E:\\folder\\new file.txt"), 0u);
}

TEST_F(FilesOnDrive, WrittenBytesReadBackInBlocks) {
    std::string data(20000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    {
        Result<File> out = File::create("E:\\big.bin");
        ASSERT_TRUE(out);
        EXPECT_EQ(out->write(data.data(), data.size()), int64_t(data.size()));
        EXPECT_EQ(*out->size(), data.size());
    }
    Result<File> in = File::openRead("e:\\BIG.BIN");
    ASSERT_TRUE(in);
    std::string back;
    char block[8192];
    int64_t n;
    while ((n = in->read(block, sizeof block)) > 0)
        back.append(block, static_cast<size_t>(n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(back, data);
}

TEST_F(FilesOnDrive, OpenOfMissingFileFailsAndMovedFileIsClosed) {
    EXPECT_FALSE(File::openRead("E:\\missing.txt"));
    EXPECT_FALSE(File::openRead("Q:\\x"));
    Result<File> a = File::openRead("E:\\plain.txt");
    ASSERT_TRUE(a);
    File b = std::move(*a);
    EXPECT_FALSE(a->isOpen());
    EXPECT_TRUE(b.isOpen());
    b.close();
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(b.read(nullptr, 0), -1);
}

// Only regular files open for reading, at once: a pipe that no writer holds, or one an idle
// writer holds open, a device and a folder are refused, so no read can block.
TEST_F(FilesOnDrive, OnlyRegularFilesOpenForReadingAndNothingWaits) {
    ASSERT_EQ(::mkfifo((cd / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((cd / "held").c_str(), 0600), 0);
    int writer = ::open((cd / "held").c_str(), O_RDWR);  // a writer that never writes
    ASSERT_GE(writer, 0);
    fs::create_symlink("/dev/zero", cd / "zero");
    fs::create_symlink(cd / "plain.txt", cd / "link.txt");
    const std::vector<std::pair<const char*, bool>> cases = {
        {"E:\\PIPE", false}, {"E:\\held", false}, {"E:\\zero", false},
        {"E:\\Folder", false}, {"E:\\link.txt", true}, {"E:\\plain.txt", true}};
    for (const auto& [path, opens] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(static_cast<bool>(File::openRead(path)), opens);
        EXPECT_EQ(fileExists(path), opens);
    }
    ::close(writer);
}

TEST(FileWrite, FullDiskShowsAsError) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
    fs::create_symlink("/dev/full", cd / "full");
    Result<File> f = File::create("E:\\full");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->write("abc", 3), -1);
}

TEST_F(FilesOnDrive, FoldersAreCreatedOneLevelAndRenamesDoNotReplace) {
    EXPECT_FALSE(createDirectory("E:\\folder\\Sub"));
    EXPECT_TRUE(fs::is_directory(cd / "Folder" / "Sub"));
    EXPECT_TRUE(createDirectory("E:\\a\\b"));
    EXPECT_EQ(createDirectory("E:\\FOLDER"), std::errc::file_exists);

    EXPECT_FALSE(renameFile("E:\\PLAIN.txt", "E:\\Renamed.txt"));
    EXPECT_TRUE(fs::exists(cd / "Renamed.txt"));
    EXPECT_EQ(renameFile("E:\\renamed.txt", "E:\\readonly.txt"), std::errc::file_exists);
    EXPECT_TRUE(fs::exists(cd / "Renamed.txt"));
}

TEST(FreeSpace, KnownForExistingDriveAndMinusOneOtherwise) {
    TempMachine tm;
    tm.addDrive('e');
    EXPECT_GT(freeSpace('c'), 0);
    EXPECT_GT(freeSpace('E'), 0);
    EXPECT_EQ(freeSpace('q'), -1);
    fs::create_directory_symlink(tm.root() / "unmounted", tm.machine() / "dosdevices" / "f:");
    EXPECT_EQ(freeSpace('f'), -1);
}

// Creates, folders and renames of this process keep the case-blind lookup right without the
// folder being read again: each new name is found in any case, and a name that has gone is
// no longer matched.
TEST_F(FilesOnDrive, ManyCreatesInOneFolderAreFoundWithoutRegardToCase) {
    const int count = 300;
    for (int i = 0; i < count; ++i) {
        std::string name = "E:\\Folder\\Item" + std::to_string(i) + ".Dat";
        Result<File> f = File::create(name);
        ASSERT_TRUE(f) << name;
        ASSERT_EQ(f->write("ab", 2), 2);
    }
    // A create in another case replaces the file instead of adding a second one.
    Result<File> again = File::create("E:\\FOLDER\\ITEM7.DAT");
    ASSERT_TRUE(again);
    ASSERT_EQ(again->write("new", 3), 3);
    EXPECT_FALSE(again->close());
    EXPECT_EQ(std::distance(fs::directory_iterator(cd / "Folder"), fs::directory_iterator()), count);
    EXPECT_EQ(fileSize("e:\\folder\\item7.dat"), 3u);
    for (int i = 0; i < count; i += 37) {
        SCOPED_TRACE(i);
        std::string upper = "E:\\FOLDER\\ITEM" + std::to_string(i) + ".DAT";
        EXPECT_EQ(toLinuxPath(upper), (cd / "Folder" / ("Item" + std::to_string(i) + ".Dat")).string());
    }

    EXPECT_FALSE(createDirectory("E:\\folder\\Sub"));
    EXPECT_EQ(toLinuxPath("E:\\FOLDER\\SUB\\x"), (cd / "Folder" / "Sub" / "x").string());
    EXPECT_FALSE(renameFile("E:\\folder\\ITEM1.DAT", "E:\\Folder\\Moved.Dat"));
    EXPECT_EQ(toLinuxPath("E:\\FOLDER\\MOVED.DAT"), (cd / "Folder" / "Moved.Dat").string());
    EXPECT_EQ(toLinuxPath("E:\\FOLDER\\ITEM1.DAT"), (cd / "Folder" / "ITEM1.DAT").string());
    EXPECT_FALSE(fileExists("E:\\folder\\item1.dat"));
}

// The block copy: whole blocks until the source's end, and the same bytes whether the kernel
// copies them or the buffer carries them (a source on another file system, /proc).
TEST_F(FilesOnDrive, BlockCopyMovesWholeBlocksUntilTheEnd) {
    struct Case { size_t size; std::vector<int64_t> blocks; };
    const Case cases[] = {
        {0, {0}}, {100, {100}}, {8192, {8192, 0}}, {20000, {8192, 8192, 3616}},
    };
    std::vector<char> buffer(8192);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string data(c.size, '\0');
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 13 + i / 8192);
        TempMachine::writeFile(cd / "src.bin", data);
        Result<File> in = File::openRead("E:\\src.bin");
        Result<File> out = File::create("E:\\dst.bin");
        ASSERT_TRUE(in && out);
        std::vector<int64_t> blocks;
        BlockCopy block;
        do {
            block = out->copyBlockFrom(*in, buffer);
            ASSERT_TRUE(block) << block.error.message();
            blocks.push_back(block.bytes);
        } while (block.bytes == 8192);
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_FALSE(out->close());
        std::ifstream back(cd / "dst.bin", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), data);
    }

    // A file that grew after its open is copied to its new end, not to the size the open saw.
    {
        TempMachine::writeFile(cd / "grows.bin", std::string(100, 'a'));
        Result<File> in = File::openRead("E:\\grows.bin");
        Result<File> out = File::create("E:\\grown.bin");
        ASSERT_TRUE(in && out);
        std::ofstream(cd / "grows.bin", std::ios::binary | std::ios::app) << std::string(9000, 'b');
        std::vector<int64_t> blocks;
        for (BlockCopy block; blocks.empty() || block.bytes == 8192;) {
            block = out->copyBlockFrom(*in, buffer);
            ASSERT_TRUE(block);
            blocks.push_back(block.bytes);
        }
        EXPECT_EQ(blocks, (std::vector<int64_t>{8192, 908}));
    }

    // procfs gives its files a size of 0 and no kernel copy; the buffer carries the bytes.
    std::ifstream version("/proc/version", std::ios::binary);
    std::string expected(std::istreambuf_iterator<char>(version), {});
    ASSERT_FALSE(expected.empty());
    Result<File> in = File::openRead("Z:\\proc\\version");
    Result<File> out = File::create("E:\\version.txt");
    ASSERT_TRUE(in && out);
    BlockCopy block = out->copyBlockFrom(*in, buffer);
    ASSERT_TRUE(block);
    EXPECT_EQ(block.bytes, int64_t(expected.size()));
    EXPECT_EQ(out->copyBlockFrom(*in, buffer).bytes, 0);
    EXPECT_EQ(fileSize("E:\\version.txt"), expected.size());
}

TEST_F(FilesOnDrive, BlockCopyTellsAReadFailureFromAWriteFailure) {
    std::vector<char> buffer(8192);
    {
        // A file open for writing only cannot be read from.
        Result<File> in = File::create("E:\\in.bin");
        Result<File> out = File::create("E:\\out.bin");
        ASSERT_TRUE(in && out);
        BlockCopy block = out->copyBlockFrom(*in, buffer);
        EXPECT_EQ(block.failure, BlockCopy::Failure::Read);
        EXPECT_EQ(block.error, std::errc::bad_file_descriptor);
    }
    if (fs::exists("/dev/full")) {
        fs::create_symlink("/dev/full", cd / "full");
        Result<File> in = File::openRead("E:\\plain.txt");
        Result<File> out = File::create("E:\\full");
        ASSERT_TRUE(in && out);
        BlockCopy block = out->copyBlockFrom(*in, buffer);
        EXPECT_EQ(block.failure, BlockCopy::Failure::Write);
        EXPECT_EQ(block.error, std::errc::no_space_on_device);
    }
}

// Taken as a relative path, an empty one would name the current folder: every service would
// then measure, list or copy whatever folder the program was started in.
TEST_F(FilesOnDrive, EmptyPathNamesNoFileAndNoFolder) {
    fs::path old = fs::current_path();
    fs::current_path(cd);
    std::vector<FolderEntry> entries;
    std::string diskName;
    EXPECT_FALSE(directoryExists(""));
    EXPECT_FALSE(fileExists(""));
    EXPECT_FALSE(getFileAttributes(""));
    EXPECT_FALSE(fileSize(""));
    EXPECT_TRUE(listFolder("", 0x37, false, entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(Folder::open(""));
    EXPECT_FALSE(Folder::openHolding("", diskName));
    EXPECT_FALSE(File::openRead(""));
    EXPECT_FALSE(File::create(""));
    EXPECT_TRUE(createDirectory(""));
    EXPECT_TRUE(removeFile(""));
    EXPECT_FALSE(toLinuxPath(std::string("\0plain.txt", 10)));
    fs::current_path(old);
    EXPECT_TRUE(fs::exists(cd / "plain.txt"));
}

// Files by Windows path: attributes, listings with masks, create, read/write, folders, free space.
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/Disk.h"
#include "platform/File.h"
#include "platform/Machine.h"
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

std::set<std::string> names(const std::vector<DirEntry>& entries) {
    std::set<std::string> out;
    for (const DirEntry& e : entries)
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
    std::vector<DirEntry> entries;
    ASSERT_FALSE(listFolder("E:\\", 39, true, entries));
    EXPECT_EQ(names(entries), (std::set<std::string>{"plain.txt", "READONLY.TXT", ".dotted"}));
    for (const DirEntry& e : entries) {
        SCOPED_TRACE(e.name);
        if (e.name == "plain.txt") {
            EXPECT_EQ(e.size, 5u);
        } else if (e.name == "READONLY.TXT") {
            EXPECT_EQ(e.attributes, uint32_t(faReadOnly));
        }
    }
}

TEST_F(FilesOnDrive, ListingWithFolderMaskAddsFoldersAndDotEntries) {
    std::vector<DirEntry> entries;
    ASSERT_FALSE(listFolder("e:", 55, false, entries));
    EXPECT_EQ(names(entries),
              (std::set<std::string>{".", "..", "plain.txt", "READONLY.TXT", ".dotted", "Folder"}));
    for (const DirEntry& e : entries) {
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
    std::vector<DirEntry> entries;
    ASSERT_FALSE(listFolder("E:\\", faDirectory | faSysFile, false, entries));
    std::set<std::string> expected{".", "..", "plain.txt", "READONLY.TXT", "Folder"};
    if (xattrs)
        expected.insert("system.sys");
    EXPECT_EQ(names(entries), expected);
    ASSERT_FALSE(listFolder("E:\\", 0, false, entries));
    EXPECT_EQ(names(entries), (std::set<std::string>{"plain.txt", "READONLY.TXT"}));
}

TEST_F(FilesOnDrive, ListingOfMissingFolderIsAnError) {
    std::vector<DirEntry> entries{{"stale", 0, 0}};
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

    for (const char* target : {"E:\\readonly.txt", "E:\\.dotted", "E:\\folder"}) {
        SCOPED_TRACE(target);
        Result<File> f = File::create(target);
        EXPECT_FALSE(f);
        EXPECT_TRUE(f.error());
    }
    EXPECT_EQ(fs::file_size(cd / "READONLY.TXT"), 3u);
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

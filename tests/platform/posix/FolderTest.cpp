// Open folders of tree walks: what a listing yields on Linux, and what a create refuses.
#include "platform/Folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/Files.h"
#include "support/TempMachine.h"

namespace fs = std::filesystem;
using namespace platform;
using testsupport::TempMachine;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FolderWalk : public ::testing::Test {
protected:
    TempMachine tm;
    fs::path cd = tm.addDrive('e');
};

} // namespace

TEST_F(FolderWalk, ListingKeepsFilesFoldersAndFileLinksOnly) {
    TempMachine::writeFile(cd / "src" / "plain.txt", "12345");
    TempMachine::writeFile(cd / "src" / "a\\b.txt", "ab");
    fs::create_directories(cd / "src" / "sub");
    fs::create_symlink(cd / "src" / "plain.txt", cd / "src" / "filelink");
    fs::create_directory_symlink(".", cd / "src" / "self");
    fs::create_directory_symlink("/", cd / "src" / "root");
    fs::create_symlink("nowhere", cd / "src" / "dangling");
    fs::create_symlink("/dev/zero", cd / "src" / "zero");
    ASSERT_EQ(::mkfifo((cd / "src" / "pipe").c_str(), 0600), 0);

    auto folder = Folder::open("E:\\SRC");
    ASSERT_TRUE(folder);
    std::vector<FolderEntry> entries;
    ASSERT_FALSE(folder->list(entries, true));
    std::set<std::string> files, folders;
    for (const FolderEntry& e : entries) {
        (e.folder ? folders : files).insert(e.diskName);
        if (e.diskName == "filelink") {
            EXPECT_EQ(e.size, 5u);
        }
    }
    EXPECT_EQ(files, (std::set<std::string>{"plain.txt", "a\\b.txt", "filelink"}));
    EXPECT_EQ(folders, std::set<std::string>{"sub"});
    // A folder link never opens as a folder of the walk; a pipe never opens as a file.
    EXPECT_FALSE(folder->openFolder("self"));
    EXPECT_FALSE(folder->openFile("pipe"));
    EXPECT_FALSE(folder->openFile("zero"));
    auto inner = folder->openFile("a\\b.txt");
    ASSERT_TRUE(inner);
}

// Samba follows the text of user.DOSATTRIB with a binary record that can make the attribute
// longer than a first small read: the bits must be found all the same.
TEST_F(FolderWalk, HiddenBitIsReadFromALongDosAttrib) {
    TempMachine::writeFile(cd / "tgt" / "hidden.txt", "keep");
    std::string value = "0x22" + std::string(1, '\0') + std::string(200, '\x01');
    const fs::path hidden = cd / "tgt" / "hidden.txt";
    if (::setxattr(hidden.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) != 0)
        GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_EQ(getFileAttributes("E:\\tgt\\hidden.txt"), faHidden | faArchive);
    auto folder = Folder::open("E:\\tgt\\");
    ASSERT_TRUE(folder);
    EXPECT_FALSE(folder->createFile("hidden.txt", {}));
    EXPECT_FALSE(File::create("E:\\tgt\\hidden.txt"));
    EXPECT_EQ(readAll(hidden), "keep");
}

TEST_F(FolderWalk, CreateMeetsTheEntryOfTheSameWindowsNameAndRefusesWhatItMustNotReplace) {
    TempMachine::writeFile(cd / "tgt" / "README.TXT", "old");
    TempMachine::writeFile(cd / "tgt" / ".profile", "old");
    TempMachine::writeFile(cd / "outside.txt", "keep");
    fs::create_symlink(cd / "outside.txt", cd / "tgt" / "link.txt");
    TempMachine::writeFile(cd / "tgt" / "Тест.txt", "other");
    auto folder = Folder::open("E:\\tgt\\");
    ASSERT_TRUE(folder);
    {
        auto f = folder->createFile("Readme.txt", {});
        ASSERT_TRUE(f);
        EXPECT_EQ(f->write("new", 3), 3);
    }
    EXPECT_EQ(readAll(cd / "tgt" / "README.TXT"), "new");
    EXPECT_FALSE(fs::exists(cd / "tgt" / "Readme.txt"));
    EXPECT_TRUE(folder->createFile(".profile", {}));  // hidden by its name in listings only
    EXPECT_FALSE(folder->createFile("LINK.TXT", {}));
    EXPECT_EQ(readAll(cd / "outside.txt"), "keep");
    // A name code page 1250 cannot spell meets only itself.
    {
        auto f = folder->createFile("Пуск.txt", {});
        ASSERT_TRUE(f);
        EXPECT_EQ(f->write("own", 3), 3);
    }
    EXPECT_EQ(readAll(cd / "tgt" / "Тест.txt"), "other");
    EXPECT_EQ(readAll(cd / "tgt" / "Пуск.txt"), "own");
    // The file a copy reads is never its own target.
    FileIdentity identity;
    auto source = folder->openFile("README.TXT", &identity);
    ASSERT_TRUE(source);
    EXPECT_FALSE(folder->createFile("readme.txt", identity));
    EXPECT_EQ(readAll(cd / "tgt" / "README.TXT"), "new");
}

TEST_F(FolderWalk, MakeFolderMeetsTheFolderOfTheSameWindowsNameAndNeverALink) {
    fs::create_directories(cd / "tgt" / "DATA");
    fs::create_directories(cd / "elsewhere");
    fs::create_directory_symlink(cd / "elsewhere", cd / "tgt" / "link");
    TempMachine::writeFile(cd / "tgt" / "plain", "file");
    auto folder = Folder::open("E:\\tgt\\");
    ASSERT_TRUE(folder);
    auto data = folder->makeFolder("data");
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->createFile("in.txt", {}));
    EXPECT_TRUE(fs::exists(cd / "tgt" / "DATA" / "in.txt"));
    EXPECT_FALSE(fs::exists(cd / "tgt" / "data"));
    EXPECT_FALSE(folder->makeFolder("LINK"));
    EXPECT_FALSE(folder->makeFolder("plain"));
    EXPECT_TRUE(fs::is_empty(cd / "elsewhere"));
    // A folder made here starts empty, and still meets what is then created in it.
    auto fresh = folder->makeFolder("New");
    ASSERT_TRUE(fresh);
    {
        auto f = fresh->createFile("A.txt", {});
        ASSERT_TRUE(f);
        EXPECT_EQ(f->write("one", 3), 3);
    }
    {
        auto f = fresh->createFile("a.TXT", {});
        ASSERT_TRUE(f);
        EXPECT_EQ(f->write("two", 3), 3);
    }
    EXPECT_EQ(readAll(cd / "tgt" / "New" / "A.txt"), "two");
    EXPECT_FALSE(fs::exists(cd / "tgt" / "New" / "a.TXT"));
    EXPECT_TRUE(folder->makeFolder("NEW"));
    EXPECT_FALSE(fs::exists(cd / "tgt" / "NEW"));
}

TEST_F(FolderWalk, FolderKnowsWhetherItLiesInsideAnother) {
    fs::create_directories(cd / "src" / "a" / "b");
    fs::create_directories(cd / "other");
    fs::create_directory_symlink(cd / "src" / "a", cd / "other" / "into");
    auto src = Folder::open("E:\\src");
    ASSERT_TRUE(src);
    const FileIdentity id = src->identity();
    EXPECT_TRUE(Folder::open("E:\\SRC\\")->isWithin(id));
    EXPECT_TRUE(Folder::open("E:\\src\\a\\B")->isWithin(id));
    EXPECT_TRUE(Folder::open("E:\\other\\into\\b")->isWithin(id));
    EXPECT_FALSE(Folder::open("E:\\other")->isWithin(id));
    EXPECT_FALSE(Folder::open("E:\\")->isWithin(id));
}

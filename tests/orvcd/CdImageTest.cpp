// Unpacking CD images made byte for byte: names, bounds, the cache folder's owners, stops.
#include "CdImage.h"
#include "FolderTree.h"
#include "RecordNames.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "IsoImage.h"

namespace fs = std::filesystem;
using testsupport::IsoImage;

namespace {

class CdImageTest : public ::testing::Test {
protected:
    CdImageTest() {
        std::string base = (fs::temp_directory_path() / "cdimage-XXXXXX").string();
        temp_ = ::mkdtemp(base.data());
        fs::create_directories(temp_ / "home");
    }
    ~CdImageTest() override {
        std::error_code ignored;
        fs::permissions(temp_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(temp_, ignored);
    }

    fs::path cache() const { return temp_ / "home/.cache/orvana/cd"; }

    std::string write(const IsoImage& image, const std::string& name = "cd.iso") const {
        const std::vector<unsigned char> bytes = image.bytes();
        std::ofstream(temp_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
        return (temp_ / name).string();
    }

    orvcd::ImageFolder unpack(const IsoImage& image, const orvcd::UnpackOptions& options = {}) const {
        return orvcd::unpackImage(write(image), cache().string(), options);
    }

    // The names in the cache folder: what an unpacking left there.
    std::vector<std::string> cacheEntries() const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator(cache(), ignored))
            names.push_back(e.path().filename().string());
        return names;
    }

    fs::path temp_;
};

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

IsoImage smallCd() {
    IsoImage image;
    const int data = image.folder(IsoImage::kRoot, "DATA");
    image.file(data, "ORV32.EXE;1", "MZ program");
    image.file(IsoImage::kRoot, "INDEX.HTM;1", "<html></html>");
    return image;
}

} // namespace

TEST_F(CdImageTest, UnpacksOnceIntoAFolderOfTheUsersAlone) {
    const std::string path = write(smallCd());
    const orvcd::ImageFolder first = orvcd::unpackImage(path, cache().string());
    ASSERT_EQ(first.error, "");
    EXPECT_TRUE(first.unpacked);
    std::ifstream program(fs::path(first.folder) / "DATA/ORV32.EXE");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(program), {}), "MZ program");
    EXPECT_EQ(modeOf(cache()), 0700u);
    EXPECT_EQ(modeOf(cache().parent_path()), 0700u);  // made here, for the user alone
    EXPECT_EQ(modeOf(first.folder), 0755u);

    const orvcd::ImageFolder again = orvcd::unpackImage(path, cache().string());
    EXPECT_EQ(again.folder, first.folder);
    EXPECT_FALSE(again.unpacked);
    EXPECT_EQ(cacheEntries().size(), 1u);
}

TEST_F(CdImageTest, AnExistingCacheFolderBecomesTheUsersAlone) {
    fs::create_directories(cache());
    fs::permissions(cache(), fs::perms(0755));
    ASSERT_EQ(unpack(smallCd()).error, "");
    EXPECT_EQ(modeOf(cache()), 0700u);
}

TEST_F(CdImageTest, RecordNamesThatAreNoFileNamesRefuseTheImage) {
    struct Case {
        const char* what;
        std::string name;
        bool inRoot;
        const char* error;
    };
    const Case cases[] = {
        {"a slash, its first part a folder", "SUB/X.TXT;1", true, "\"/\""},
        {"a slash in a subfolder", "A/B", false, "\"/\""},
        {"a NUL", std::string("X\0Y;1", 5), false, "NUL"},
        {"empty", "", false, "file identifier"},
        {"dot", ".", false, "empty, \".\""},
        {"dot in the root", ".", true, "empty, \".\""},
        {"dot dot", "..", false, "\"..\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IsoImage image;
        const int sub = image.folder(IsoImage::kRoot, "SUB");
        image.file(sub, "KEEP.TXT;1", "kept");
        image.file(c.inRoot ? IsoImage::kRoot : sub, c.name, "injected");
        const orvcd::ImageFolder result = unpack(image);
        EXPECT_EQ(result.folder, "");
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_EQ(cacheEntries(), std::vector<std::string>());
    }
}

TEST_F(CdImageTest, NamesInMessagesShowNoControlCharacters) {
    IsoImage image;
    image.file(IsoImage::kRoot, "\x1b]0;owned\x07" "A;1", "one");
    image.file(IsoImage::kRoot, "\x1b]0;owned\x07" "A;1", "two");
    const orvcd::ImageFolder result = unpack(image);
    EXPECT_EQ(result.error, "the image holds the name \\x1B]0;owned\\x07A twice in one folder");

    const std::pair<std::string, std::string> names[] = {
        {"plain name.txt", "plain name.txt"}, {"P\xC5\x99" "e\xC4\x8Dti", "P\xC5\x99" "e\xC4\x8Dti"},
        {"\x1b[2J", "\\x1B[2J"},              {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},
        {"bad\xff", "bad\\xFF"},               {"back\\slash", "back\\x5Cslash"},
        {"\x7f", "\\x7F"},
    };
    for (const auto& [name, shown] : names)
        EXPECT_EQ(orvcd::printableName(name), shown);
}

TEST_F(CdImageTest, SecondNamesOfAFileAreLinksNotCopies) {
    IsoImage image;
    const int data = image.file(IsoImage::kRoot, "FIRST.BIN;1", std::string(1 << 20, 'x'));
    for (int i = 0; i < 200; ++i)
        image.fileAt(IsoImage::kRoot, "L" + std::to_string(i) + ".BIN;1", data, 0, 1 << 20);
    const orvcd::ImageFolder result = unpack(image);
    ASSERT_EQ(result.error, "");
    struct stat first {}, last {};
    ASSERT_EQ(::stat((fs::path(result.folder) / "FIRST.BIN").c_str(), &first), 0);
    ASSERT_EQ(::stat((fs::path(result.folder) / "L199.BIN").c_str(), &last), 0);
    EXPECT_EQ(first.st_ino, last.st_ino);
    EXPECT_EQ(first.st_nlink, 201u);
}

TEST_F(CdImageTest, ImagesClaimingMoreThanTheyHoldAreRefused) {
    struct Case {
        const char* what;
        int files;
        uint32_t size;
    };
    // Records at distinct places of a small image: sizes no image of that size can hold,
    // once each and overlapping.
    const Case cases[] = {{"files of 4 GiB each", 1001, 0xFFFFFFFFu}, {"overlapping 1 MiB files", 64, 1u << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IsoImage image;
        image.claimSectors(0x7FFFFFF0u);  // else the reader finds the extents past the volume's end
        const int data = image.file(IsoImage::kRoot, "DATA.BIN;1", std::string((1 << 20) + 64 * 2048, 'd'));
        for (int i = 0; i < c.files; ++i)
            image.fileAt(IsoImage::kRoot, "F" + std::to_string(i) + ".BIN;1", data, 1 + i % 64, c.size);
        const orvcd::ImageFolder result = unpack(image);
        EXPECT_NE(result.error.find("claims more data than it can hold"), std::string::npos) << result.error;
        EXPECT_EQ(cacheEntries(), std::vector<std::string>());
    }
}

TEST_F(CdImageTest, StopsBeforeTheDiskFillsUp) {
    IsoImage image;
    for (int i = 0; i < 40; ++i)
        image.file(IsoImage::kRoot, "F" + std::to_string(i) + ".BIN;1", std::string(1 << 20, 'f'));
    // Too little space from the start, and space that others take while the image unpacks.
    int asked = 0;
    const std::function<uint64_t(int)> spaces[] = {
        [](int) { return orvcd::kFreeSpaceKept + (10u << 20); },
        [&asked](int) { return ++asked == 1 ? uint64_t(1) << 40 : orvcd::kFreeSpaceKept; },
    };
    for (const auto& space : spaces) {
        const orvcd::ImageFolder result = unpack(image, {.freeSpace = space});
        EXPECT_NE(result.error.find("not enough free space"), std::string::npos) << result.error;
        EXPECT_EQ(cacheEntries(), std::vector<std::string>());
    }
    EXPECT_GT(asked, 1);
}

TEST_F(CdImageTest, DeepTreesUnpackAndGoAgainWithFewFilesOpen) {
    // 300 folders of 100-letter names: each path far longer than a path may be.
    IsoImage image;
    int folder = IsoImage::kRoot;
    for (int depth = 0; depth < 300; ++depth) {
        image.file(folder, "F.TXT;1", std::to_string(depth));
        folder = image.folder(folder, std::string(99, 'D') + static_cast<char>('A' + depth % 26));
    }
    image.file(folder, "DEEPEST.TXT;1", "deepest");
    IsoImage bad = image;
    image.file(folder, "TWICE;1", "one");
    bad.file(folder, "TWICE;1", "one");
    bad.file(folder, "TWICE;1", "two");

    rlimit old {};
    ::getrlimit(RLIMIT_NOFILE, &old);
    rlimit few = old;
    few.rlim_cur = 128;
    ::setrlimit(RLIMIT_NOFILE, &few);
    const orvcd::ImageFolder good = unpack(image);
    const orvcd::ImageFolder refused = orvcd::unpackImage(write(bad, "bad.iso"), cache().string());
    ::setrlimit(RLIMIT_NOFILE, &old);
    ASSERT_EQ(good.error, "");
    EXPECT_NE(refused.error.find("twice"), std::string::npos) << refused.error;
    EXPECT_EQ(cacheEntries().size(), 1u);  // the good one only: the deep rest went

    platform::posix::UniqueFd at(::open(good.folder.c_str(), O_RDONLY | O_DIRECTORY));
    for (int depth = 0; depth < 300 && at.get() >= 0; ++depth)
        at = platform::posix::UniqueFd(
            ::openat(at.get(), (std::string(99, 'D') + static_cast<char>('A' + depth % 26)).c_str(), O_RDONLY));
    EXPECT_EQ(::faccessat(at.get(), "DEEPEST.TXT", F_OK, 0), 0);
}

TEST_F(CdImageTest, ASignalStopsTheUnpackingAndLeavesNothing) {
    IsoImage image;
    image.file(IsoImage::kRoot, "BIG.BIN;1", std::string(4 << 20, 'b'));
    const std::string path = write(image);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int signal : signals) {
        SCOPED_TRACE(signal);
        // Raised while the image is read, as Ctrl-C or kill would.
        const orvcd::UnpackOptions options{.progress = [signal](uint64_t, uint64_t, orvcd::Unpacking) { ::raise(signal); }};
        EXPECT_EXIT(orvcd::unpackImage(path, cache().string(), options), ::testing::KilledBySignal(signal), "");
        EXPECT_EQ(cacheEntries(), std::vector<std::string>());
    }
}

TEST_F(CdImageTest, ALaterRunRemovesStaleUnpackingsThatNoRunHolds) {
    IsoImage image;
    image.file(IsoImage::kRoot, "BIG.BIN;1", std::string(4 << 20, 'b'));
    const std::string path = write(image);
    // A run killed outright leaves its folder; an older one left a deep one.
    const orvcd::UnpackOptions killed{.progress = [](uint64_t, uint64_t, orvcd::Unpacking) { ::raise(SIGKILL); }};
    EXPECT_EXIT(orvcd::unpackImage(path, cache().string(), killed), ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_EQ(cacheEntries().size(), 1u);
    fs::create_directories(cache() / ".unpacking-old/a/b/c");
    std::ofstream(cache() / ".unpacking-old/a/b/c/file") << "x";
    // A running unpacking holds its folder locked.
    fs::create_directories(cache() / ".unpacking-running/data");
    platform::posix::UniqueFd running(::open((cache() / ".unpacking-running").c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(::flock(running.get(), LOCK_EX), 0);

    const orvcd::ImageFolder result = unpack(smallCd());
    ASSERT_EQ(result.error, "");
    std::vector<std::string> left = cacheEntries();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".unpacking-running", fs::path(result.folder).filename().string()}));
}

TEST_F(CdImageTest, FoldersOthersMayChangeAreRefused) {
    struct Case {
        const char* what;
        fs::path folder;  // made before the run
        fs::perms mode;
        const char* error;
    };
    const Case cases[] = {
        {"the cache folder writable by all", cache(), fs::perms(0777), "may be changed by other users"},
        {"the cache folder writable by its group", cache(), fs::perms(0770), "may be changed by other users"},
        {"a folder above writable by all", cache().parent_path(), fs::perms(0777), "may be changed by other users"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp_ / "home/.cache");
        fs::create_directories(cache());
        fs::permissions(c.folder, c.mode);
        const orvcd::ImageFolder result = unpack(smallCd());
        EXPECT_EQ(result.folder, "");
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_EQ(cacheEntries(), std::vector<std::string>());
    }
    // A sticky folder, such as /tmp, lets nobody replace what others made in it.
    fs::remove_all(temp_ / "home/.cache");
    fs::create_directories(cache());
    fs::permissions(cache().parent_path(), fs::perms(01777));
    EXPECT_EQ(unpack(smallCd()).error, "");
}

TEST_F(CdImageTest, FoldersOfOtherUsersAreRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const uid_t other = 65534;
    // Planted by another user: the cache folder, a folder above it, the CD folder itself.
    const std::string path = write(smallCd());
    const orvcd::ImageFolder mine = orvcd::unpackImage(path, cache().string());
    ASSERT_EQ(mine.error, "");
    const fs::path planted[] = {mine.folder, cache(), cache().parent_path()};
    for (const fs::path& folder : planted) {
        SCOPED_TRACE(folder);
        ASSERT_EQ(::chown(folder.c_str(), other, other), 0);
        const orvcd::ImageFolder result = orvcd::unpackImage(path, cache().string());
        EXPECT_EQ(result.folder, "");
        EXPECT_NE(result.error.find("belongs to another user"), std::string::npos) << result.error;
        ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    }
}

TEST(FolderTree, HoldsFewFoldersOpenAtAnyDepthAndRemovesWhatItMade) {
    std::string base = (fs::temp_directory_path() / "foldertree-XXXXXX").string();
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    platform::posix::UniqueFd root(::open(base.c_str(), O_RDONLY | O_DIRECTORY));
    const auto openFiles = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };
    const auto before = openFiles();
    {
        orvcd::FolderTree tree(root.get());
        std::vector<int> chain = {orvcd::FolderTree::kRoot};
        for (int depth = 0; depth < 1000; ++depth)
            chain.push_back(tree.make(chain.back(), std::string(200, 'a' + depth % 26)));
        ASSERT_GE(chain.back(), 0);
        // The top and the bottom of the chain in turn: each found again from a held folder.
        for (int round = 0; round < 3; ++round) {
            EXPECT_GE(tree.open(chain[1]), 0);
            EXPECT_GE(tree.open(chain.back()), 0);
            EXPECT_GE(tree.make(chain[500], "side"), 0);
        }
        EXPECT_LE(openFiles() - before, static_cast<long>(orvcd::FolderTree::kHeld) + 1);
        ASSERT_EQ(::mkdirat(tree.open(chain.back()), "leaf", 0700), 0);
    }
    EXPECT_TRUE(orvcd::removeTree(root.get(), std::string(200, 'a')));
    EXPECT_TRUE(fs::is_empty(base));
    fs::remove(base);
}

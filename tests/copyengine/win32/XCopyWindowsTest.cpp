// The copy component on the Windows build, run under Wine: measuring and copying a tree with
// the system's file functions, protected targets, a missing source and a stop.
#include "copyengine/XCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/WinPath.h"
#include "support/WinTempFolder.h"

using testsupport::WinTempFolder;

namespace {

std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 8192) & 0xff);
    return bytes;
}

class XCopyWindows : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = platform::setMessageBoxHandler(
            [this](std::string_view text, std::string_view, platform::MessageBoxButtons, platform::MessageBoxIcon) {
                messages.push_back(platform::toUtf8(text));
                return platform::MessageBoxResult::Ok;
            });
    }
    void TearDown() override {
        platform::setMessageBoxHandler(previous_);
        SetApplicationMessagePump(nullptr);
    }

    WinTempFolder folder;
    const std::string src = folder.path() + "src\\";
    const std::string dst = folder.path() + "TAVO\\Demo";
    std::vector<std::string> messages;

private:
    platform::MessageBoxHandler previous_;
};

TEST_F(XCopyWindows, TreeIsMeasuredAndCopiedWholeAsPlainFiles) {
    WinTempFolder::writeFile(src + "top.txt", pattern(100));
    WinTempFolder::writeFile(src + "a\\c\\deep.bin", pattern(20000));
    WinTempFolder::writeFile(src + "b\\system.sys", "s");
    WinTempFolder::writeFile(src + "b\\hidden.txt", "h");
    WinTempFolder::writeFile(src + "b\\readonly.txt", "r");
    ASSERT_FALSE(platform::setFileAttributes(src + "b\\system.sys", platform::faSysFile));
    ASSERT_FALSE(platform::setFileAttributes(src + "b\\hidden.txt", platform::faHidden));
    ASSERT_FALSE(platform::setFileAttributes(src + "b\\readonly.txt", platform::faReadOnly));

    TXCopy copy(XCopyVariant::Viewer);
    ASSERT_EQ(copy.ScanSource(src), 20103);
    ASSERT_NE(copy.FFolders, nullptr);
    std::vector<std::string> folders = *copy.FFolders;
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[2], "a\\c");  // breadth-first

    int64_t last = 0;
    copy.OnZmenaSize = [&](TXCopy*, int64_t max, int64_t cur) {
        EXPECT_EQ(max, 20103);
        EXPECT_GE(cur, last);
        last = cur;
    };
    copy.CopyTree(src, dst);
    EXPECT_EQ(last, 20103);
    const std::string target = dst + "\\";
    EXPECT_EQ(WinTempFolder::readFile(target + "top.txt"), pattern(100));
    EXPECT_EQ(WinTempFolder::readFile(target + "a\\c\\deep.bin"), pattern(20000));
    for (const char* name : {"b\\system.sys", "b\\hidden.txt", "b\\readonly.txt"}) {
        SCOPED_TRACE(name);
        auto attributes = platform::getFileAttributes(target + name);
        ASSERT_TRUE(attributes);
        EXPECT_EQ(*attributes & (platform::faSysFile | platform::faHidden | platform::faReadOnly), 0u);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(XCopyWindows, ProtectedTargetRaisesCreateError) {
    for (uint32_t protection : {platform::faReadOnly, platform::faHidden, platform::faSysFile}) {
        SCOPED_TRACE(protection);
        WinTempFolder::writeFile(src + "f.bin", pattern(10));
        WinTempFolder::writeFile(dst + "\\f.bin", "old");
        ASSERT_FALSE(platform::setFileAttributes(dst + "\\f.bin", protection));
        TXCopy copy(XCopyVariant::Viewer);
        copy.ScanSource(src);
        EXPECT_THROW(copy.CopyTree(src, dst), EFCreateError);
        ASSERT_FALSE(platform::setFileAttributes(dst + "\\f.bin", 0));
        EXPECT_EQ(WinTempFolder::readFile(dst + "\\f.bin"), "old");
    }
}

// What the target already holds under the same names in another letter case is met, not
// doubled: the folder is entered, the file is replaced and keeps the spelling it has, and a
// folder where a file should go stops the copy with the create error.
TEST_F(XCopyWindows, TargetNamesInAnotherCaseAreReplacedInPlace) {
    WinTempFolder::writeFile(src + "data\\readme.txt", pattern(300));
    WinTempFolder::writeFile(src + "data\\new.txt", "new");
    WinTempFolder::writeFile(dst + "\\DATA\\Readme.TXT", "old");
    TXCopy copy(XCopyVariant::Viewer);
    copy.ScanSource(src);
    copy.CopyTree(src, dst);
    EXPECT_TRUE(messages.empty());

    auto namesIn = [](const std::string& path) {
        std::vector<platform::DirEntry> entries;
        EXPECT_FALSE(platform::listFolder(path, 0x3f, false, entries));
        std::vector<std::string> names;
        for (const auto& entry : entries)
            names.push_back(entry.name);
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(namesIn(dst), (std::vector<std::string>{".", "..", "DATA"}));
    EXPECT_EQ(namesIn(dst + "\\DATA"), (std::vector<std::string>{".", "..", "Readme.TXT", "new.txt"}));
    EXPECT_EQ(WinTempFolder::readFile(dst + "\\DATA\\Readme.TXT"), pattern(300));

    WinTempFolder::writeFile(src + "data\\sub", "a file");
    WinTempFolder::writeFile(dst + "\\DATA\\SUB\\inner.txt", "kept");
    TXCopy again(XCopyVariant::Viewer);
    again.ScanSource(src);
    EXPECT_THROW(again.CopyTree(src, dst), EFCreateError);
    EXPECT_EQ(WinTempFolder::readFile(dst + "\\DATA\\SUB\\inner.txt"), "kept");
}

// A file copied onto itself (its folder named in another letter case) is refused, never
// emptied; a file of the same name elsewhere is replaced.
TEST_F(XCopyWindows, FileCopiedOntoItselfStaysWhole) {
    WinTempFolder::writeFile(src + "classes.zip", pattern(9000));
    WinTempFolder::writeFile(folder.path() + "other\\classes.zip", "old");
    TXCopy copy(XCopyVariant::Setup);
    copy.ScanSource(src + "classes.zip");
    EXPECT_THROW(copy.CopyTree(src + "classes.zip", folder.path() + "SRC"), EFCreateError);
    EXPECT_EQ(WinTempFolder::readFile(src + "classes.zip"), pattern(9000));
    TXCopy other(XCopyVariant::Setup);
    other.ScanSource(src + "classes.zip");
    other.CopyTree(src + "classes.zip", folder.path() + "other");
    EXPECT_EQ(WinTempFolder::readFile(folder.path() + "other\\classes.zip"), pattern(9000));
}

TEST_F(XCopyWindows, MissingSourceIsReportedAndCreatesNothing) {
    TXCopy copy(XCopyVariant::Viewer);
    EXPECT_EQ(copy.ScanSource(folder.path() + "missing\\"), 0);
    copy.CopyTree(folder.path() + "missing\\", dst);
    EXPECT_EQ(messages, std::vector<std::string>{"Zdrojový adresář / soubor neexistuje."});
    EXPECT_FALSE(platform::directoryExists(folder.path() + "TAVO"));
}

TEST_F(XCopyWindows, StopKeepsBlocksWrittenSoFar) {
    for (const char* name : {"one.bin", "two.bin", "three.bin"})
        WinTempFolder::writeFile(src + name, pattern(20000));
    TXCopy copy(XCopyVariant::Viewer);
    ASSERT_EQ(copy.ScanSource(src), 60000);
    std::vector<std::string> started;
    copy.OnZmenaFajlu = [&](TXCopy*, std::string, std::string target) { started.push_back(target); };
    copy.OnZmenaSize = [&](TXCopy* sender, int64_t, int64_t) {
        if (started.size() == 2)
            sender->Stop = true;
    };
    copy.CopyTree(src, dst);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(WinTempFolder::readFile(started[1]), pattern(8192));
}

TEST_F(XCopyWindows, SetupVariantCopiesOneFileIntoItsFolder) {
    WinTempFolder::writeFile(src + "classes.zip", pattern(9000));
    TXCopy copy(XCopyVariant::Setup);
    EXPECT_EQ(copy.ScanSource(src + "classes.zip"), -1);
    copy.CopyTree(src + "classes.zip", folder.path() + "JAVA\\CLASSES");
    EXPECT_EQ(WinTempFolder::readFile(folder.path() + "JAVA\\CLASSES\\classes.zip"), pattern(9000));
}

} // namespace

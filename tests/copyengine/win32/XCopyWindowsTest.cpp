// The copy component on the Windows build, run under Wine: what only the system's own rules
// of letter case show.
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
        std::vector<platform::FolderEntry> entries;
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

} // namespace

// What the copy tests of both builds share: a byte pattern that shows a misplaced block, and a
// fixture that records the message boxes shown and every event with the target's size then.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "copyengine/XCopy.h"
#include "platform/MessageBox.h"

namespace copytest {

// Bytes that differ from block to block, so a block written twice or out of place shows.
inline std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 8192) & 0xff);
    return bytes;
}

struct ShownMessage {
    std::string text, caption;
    platform::MessageBoxButtons buttons;
    platform::MessageBoxIcon icon;
};

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousHandler_ = platform::setMessageBoxHandler(
            [this](std::string_view text, std::string_view caption, platform::MessageBoxButtons b,
                   platform::MessageBoxIcon i) {
                messages.push_back({std::string(text), std::string(caption), b, i});
                return platform::MessageBoxResult::Ok;
            });
    }
    void TearDown() override {
        platform::setMessageBoxHandler(previousHandler_);
        SetApplicationMessagePump(nullptr);
    }

    // Where the file of a Windows path lies on this system.
    virtual std::filesystem::path native(std::string_view winPath) const = 0;

    // Records every event as a line, with the bytes the target file held at that moment.
    void record(TXCopy& copy) {
        copy.OnZmenaFajlu = [this](TXCopy*, std::string src, std::string dst) {
            lastTarget_ = dst;
            events.push_back("file " + src + " -> " + dst + " [" + targetSize() + "]");
        };
        copy.OnZmenaSize = [this](TXCopy*, int64_t max, int64_t cur) {
            events.push_back("size " + std::to_string(max) + " " + std::to_string(cur) + " [" +
                             targetSize() + "]");
        };
    }

    std::vector<std::string> events;
    std::vector<ShownMessage> messages;

private:
    std::string targetSize() const {
        std::error_code ec;
        auto size = std::filesystem::file_size(native(lastTarget_), ec);
        return ec ? "none" : std::to_string(size);
    }

    platform::MessageBoxHandler previousHandler_;
    std::string lastTarget_;
};

} // namespace copytest

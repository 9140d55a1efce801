// Shared pieces of the form layer tests: the headless application, a recorder of message
// boxes, and small BMP pictures built in code.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "ui/Application.h"

namespace uitest {

// Headless backend, a fresh loop state, and message boxes recorded instead of shown.
class HeadlessApp {
public:
    HeadlessApp() {
        ui::application().Initialize(ui::BackendKind::Headless);
        ui::application().reset();
        previous_ = platform::setMessageBoxHandler(
            [this](std::string_view text, std::string_view caption, platform::MessageBoxButtons,
                   platform::MessageBoxIcon icon) {
                messages.push_back(std::string(caption) + ": " + std::string(text));
                icons.push_back(icon);
                return platform::MessageBoxResult::Ok;
            });
    }
    ~HeadlessApp() {
        platform::setMessageBoxHandler(previous_);
        ui::application().reset();
    }
    std::vector<std::string> messages;
    std::vector<platform::MessageBoxIcon> icons;

private:
    platform::MessageBoxHandler previous_;
};

// A 24-bit BMP: pixel(x, y) gives each pixel's colour 0xRRGGBB.
template <class F>
std::string makeBmp(int w, int h, F pixel, bool topDown = false) {
    int stride = (w * 3 + 3) & ~3;
    std::string b(54 + size_t(stride) * h, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(topDown ? -h : h));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y) {
        size_t row = 54 + size_t(stride) * (topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, y);
            b[row + x * 3] = char(c & 0xFF);
            b[row + x * 3 + 1] = char((c >> 8) & 0xFF);
            b[row + x * 3 + 2] = char((c >> 16) & 0xFF);
        }
        for (int pad = w * 3; pad < stride; ++pad)
            b[row + pad] = char(0xEE);  // padding must be skipped, not read as pixels
    }
    return b;
}

} // namespace uitest

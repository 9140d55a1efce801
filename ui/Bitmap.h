// A 24-bit colour picture in memory: loaded from BMP bytes or a file, or blank of a size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Types.h"

namespace ui {

class Bitmap {
public:
    Bitmap() = default;  // empty: no picture
    Bitmap(int width, int height, Color fill = clBlack);

    // BMP bytes (24 bits per pixel, uncompressed, bottom-up or top-down rows, rows padded to
    // 4 bytes). Throws std::runtime_error on anything else or on truncated data.
    static Bitmap fromBmp(std::string_view bytes);
    // Loads a BMP file given by its Linux path (UTF-8); throws std::runtime_error.
    static Bitmap loadFile(const std::string& linuxPath);

    bool empty() const { return width_ == 0 || height_ == 0; }
    int width() const { return width_; }
    int height() const { return height_; }

    Color pixel(int x, int y) const;           // clBlack outside
    void setPixel(int x, int y, Color c);      // ignored outside
    void fill(const Rect& r, Color c);         // clipped to the picture
    // Copies src's rectangle srcRect to x, y of this picture, clipped on both sides.
    void blit(int x, int y, const Bitmap& src, const Rect& srcRect);
    // The part `part` (clipped to the picture) with every pixel repeated factor times across
    // and down: the same picture, larger, with no blur.
    Bitmap enlarged(const Rect& part, int factor) const;
    // Rows of RGB bytes, top row first, width*3 bytes each, no padding.
    const uint8_t* data() const { return pixels_.data(); }

    // Changes whenever the pixels change; copies share it. Lets painters tell pictures apart
    // cheaply.
    uint64_t generation() const { return generation_; }

    bool operator==(const Bitmap& o) const;

private:
    void touch();
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t generation_ = 0;
};

} // namespace ui

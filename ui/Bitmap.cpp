// 24-bit BMP decoding and pixel access.
#include "ui/Bitmap.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ui {
namespace {

std::atomic<uint64_t> nextGeneration{1};

uint32_t le32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(std::string_view b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

} // namespace

Bitmap::Bitmap(int width, int height, Color fill)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      pixels_(size_t(width_) * height_ * 3) {
    for (size_t i = 0; i < pixels_.size(); i += 3) {
        pixels_[i] = red(fill);
        pixels_[i + 1] = green(fill);
        pixels_[i + 2] = blue(fill);
    }
    touch();
}

Bitmap Bitmap::fromBmp(std::string_view b) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        throw std::runtime_error("not a BMP picture");
    uint32_t offset = le32(b, 10);
    uint32_t headerSize = le32(b, 14);
    if (headerSize < 40)
        throw std::runtime_error("unsupported BMP header");
    int32_t width = int32_t(le32(b, 18));
    int32_t height = int32_t(le32(b, 22));
    if (le16(b, 28) != 24 || le32(b, 30) != 0)
        throw std::runtime_error("only uncompressed 24-bit BMP pictures are supported");
    bool topDown = height < 0;
    int64_t h = topDown ? -int64_t(height) : height;
    if (width <= 0 || h <= 0 || width > 16384 || h > 16384)
        throw std::runtime_error("BMP picture of invalid size");
    size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    if (offset > b.size() || (b.size() - offset) / stride < size_t(h))
        throw std::runtime_error("BMP picture is truncated");
    Bitmap bmp(width, int(h));
    for (int y = 0; y < h; ++y) {
        size_t row = offset + stride * size_t(topDown ? y : h - 1 - y);
        uint8_t* out = &bmp.pixels_[size_t(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            // BMP keeps blue, green, red.
            out[x * 3] = uint8_t(b[row + x * 3 + 2]);
            out[x * 3 + 1] = uint8_t(b[row + x * 3 + 1]);
            out[x * 3 + 2] = uint8_t(b[row + x * 3]);
        }
    }
    return bmp;
}

Bitmap Bitmap::loadFile(const std::string& linuxPath) {
    std::ifstream in(linuxPath, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open picture " + linuxPath);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return fromBmp(bytes.str());
}

Color Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clBlack;
    const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 3];
    return rgb(p[0], p[1], p[2]);
}

void Bitmap::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 3];
    p[0] = red(c);
    p[1] = green(c);
    p[2] = blue(c);
    touch();
}

void Bitmap::fill(const Rect& r, Color c) {
    Rect clip = r.intersect({0, 0, width_, height_});
    for (int y = clip.Top; y < clip.Bottom; ++y)
        for (int x = clip.Left; x < clip.Right; ++x) {
            uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 3];
            p[0] = red(c);
            p[1] = green(c);
            p[2] = blue(c);
        }
    touch();
}

void Bitmap::blit(int x, int y, const Bitmap& src, const Rect& srcRect) {
    Rect s = srcRect.intersect({0, 0, src.width_, src.height_});
    if (s.empty())
        return;
    // Where the clipped source lands, clipped again to this picture.
    int dx = x + (s.Left - srcRect.Left), dy = y + (s.Top - srcRect.Top);
    Rect d = bounds(dx, dy, s.width(), s.height()).intersect({0, 0, width_, height_});
    for (int row = d.Top; row < d.Bottom; ++row) {
        int sx = s.Left + (d.Left - dx), sy = s.Top + (row - dy);
        std::memmove(&pixels_[(size_t(row) * width_ + d.Left) * 3],
                     &src.pixels_[(size_t(sy) * src.width_ + sx) * 3], size_t(d.width()) * 3);
    }
    touch();
}

bool Bitmap::operator==(const Bitmap& o) const {
    return width_ == o.width_ && height_ == o.height_ && pixels_ == o.pixels_;
}

void Bitmap::touch() { generation_ = nextGeneration++; }

Bitmap Bitmap::enlarged(const Rect& part, int factor) const {
    Rect p = part.intersect({0, 0, width_, height_});
    if (p.empty() || factor < 1)
        return {};
    Bitmap out(p.width() * factor, p.height() * factor);
    for (int y = 0; y < out.height_; ++y) {
        const uint8_t* from = pixels_.data() + (size_t(p.Top + y / factor) * width_ + p.Left) * 3;
        uint8_t* to = out.pixels_.data() + size_t(y) * out.width_ * 3;
        for (int x = 0; x < out.width_; ++x)
            std::memcpy(to + x * 3, from + (x / factor) * 3, 3);
    }
    return out;
}

} // namespace ui

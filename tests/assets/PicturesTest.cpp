// The embedded window pictures: every one is there, 24-bit uncompressed, at the size the window expects.
#include "assets/Pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct Expected {
    const char* name;
    int width;
    int height;
};

// The sizes at which the main window places and draws each picture.
const Expected kPictures[] = {
    {"background", 400, 240},
    {"copy_f", 80, 29}, {"copy_d", 80, 29}, {"copy_i", 80, 29},
    {"spust_f", 80, 29}, {"spust_d", 80, 29}, {"spust_i", 80, 29},
    {"konec_f", 80, 29}, {"konec_d", 80, 29},
    {"ins_f", 80, 29}, {"ins_d", 80, 29}, {"ins_i", 80, 29},
    {"b1_f", 60, 30}, {"b1_d", 60, 30},
    {"icon", 32, 32},
};

std::uint32_t le(std::span<const unsigned char> b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

std::int32_t signedLe32(std::span<const unsigned char> b, std::size_t at)
{
    return static_cast<std::int32_t>(le(b, at, 4));
}

} // namespace

TEST(Pictures, EachIsA24BitUncompressedBmpOfItsSize)
{
    for (const Expected& e : kPictures) {
        SCOPED_TRACE(e.name);
        auto bmp = assets::picture(e.name);
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(le(bmp, 2, 4), bmp.size()) << "file size in the header";
        EXPECT_EQ(le(bmp, 14, 4), 40u) << "plain info header";
        EXPECT_EQ(signedLe32(bmp, 18), e.width);
        // Positive height: rows bottom-up, the common form every reader takes.
        EXPECT_EQ(signedLe32(bmp, 22), e.height);
        EXPECT_EQ(le(bmp, 28, 2), 24u) << "bits per pixel";
        EXPECT_EQ(le(bmp, 30, 4), 0u) << "no compression";
        // Pixel rows are padded to four bytes; the data must reach the end of the last row.
        std::size_t stride = (static_cast<std::size_t>(e.width) * 3 + 3) / 4 * 4;
        EXPECT_GE(bmp.size(), le(bmp, 10, 4) + stride * e.height);
    }
}

TEST(Pictures, UnknownNameGivesEmptySpan)
{
    for (const char* name : {"", "nothing", "background.bmp", "BACKGROUND", "copy"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(assets::picture(name).empty());
    }
}

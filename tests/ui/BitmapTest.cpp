// Tests of BMP loading and pixel copying.
#include "ui/Bitmap.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"

using ui::Bitmap;

TEST(Bitmap, LoadsPaddedRowsInBothRowOrders) {
    auto colour = [](int x, int y) { return uint32_t(x * 40) << 16 | uint32_t(y * 50) << 8 | 0x33; };
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        // Width 3: 9 bytes of pixels padded to 12 per row.
        Bitmap b = Bitmap::fromBmp(uitest::makeBmp(3, 2, colour, topDown));
        ASSERT_EQ(b.width(), 3);
        ASSERT_EQ(b.height(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(b.pixel(x, y), colour(x, y)) << x << "," << y;
    }
}

TEST(Bitmap, RefusesWhatIsNotAnUncompressed24BitPicture) {
    std::string good = uitest::makeBmp(2, 2, [](int, int) { return 0u; });
    std::string eightBit = good;
    eightBit[28] = 8;
    std::string truncated = good.substr(0, good.size() - 3);
    std::string notBmp = good;
    notBmp[0] = 'X';
    for (const auto& [name, bytes] : {std::pair{"8 bit", eightBit}, {"truncated", truncated}, {"no BM", notBmp},
                                      {"empty", std::string()}}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Bitmap::fromBmp(bytes), std::runtime_error);
    }
}

TEST(Bitmap, BlitClipsOnBothSides) {
    Bitmap target(4, 4, ui::clBlack);
    Bitmap src(3, 3, ui::clWhite);
    target.blit(2, 2, src, {0, 0, 3, 3});  // hangs over the right and bottom edges
    EXPECT_EQ(target.pixel(3, 3), ui::clWhite);
    EXPECT_EQ(target.pixel(1, 1), ui::clBlack);
    target.blit(-1, 0, Bitmap(2, 1, 0xFF0000), {0, 0, 2, 1});  // hangs over the left edge
    EXPECT_EQ(target.pixel(0, 0), 0xFF0000u);
    Bitmap copy = target;
    EXPECT_EQ(copy, target);
    EXPECT_EQ(copy.generation(), target.generation());
}

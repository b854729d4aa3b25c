#include <gtest/gtest.h>

#include <vector>

#include "imaging/palette_files.h"
#include "preview/palette_grid.h"

TEST(PaletteGrid, CellsLinesAndOpenEdges) {
    PaletteImage palette{};
    for (int i = 0; i < 256; ++i) {
        palette.entries[i][0] = static_cast<uint8_t>(i);        // blue
        palette.entries[i][1] = static_cast<uint8_t>(255 - i);  // green
        palette.entries[i][2] = 7;                              // red
    }
    std::vector<uint32_t> px(kPaletteGridSize * kPaletteGridSize);
    ComposePaletteGrid(palette, 0xD4D0C8, px.data());
    auto at = [&](int x, int y) { return px[y * kPaletteGridSize + x]; };
    auto colour = [](int i) {
        return 0xFF000000u | 7u << 16 | uint32_t(255 - i) << 8 | uint32_t(i);
    };
    const uint32_t line = 0xFFD4D0C8u;
    // Cell centres: index 0 top left, 15 top right, 240 bottom left, 255 bottom right.
    EXPECT_EQ(at(5, 5), colour(0));
    EXPECT_EQ(at(155, 5), colour(15));
    EXPECT_EQ(at(5, 155), colour(240));
    EXPECT_EQ(at(155, 155), colour(255));
    EXPECT_EQ(at(35, 25), colour(2 * 16 + 3));
    // A cell is 9 x 9 of colour with a line above and to its left.
    EXPECT_EQ(at(10, 15), line);
    EXPECT_EQ(at(15, 10), line);
    EXPECT_EQ(at(11, 11), colour(17));
    EXPECT_EQ(at(19, 19), colour(17));
    EXPECT_EQ(at(0, 0), line);
    // No line along the right and bottom edges.
    EXPECT_EQ(at(159, 5), colour(15));
    EXPECT_EQ(at(5, 159), colour(240));
    EXPECT_EQ(at(159, 159), colour(255));
}

/*
 * Each pixel is decided from its own coordinates alone, in one pass: line colour or the palette
 * entry of its cell.
 */
#include "preview/palette_grid.h"

#include "imaging/palette_files.h"

void ComposePaletteGrid(const PaletteImage& palette, uint32_t lineColour,
                        uint32_t pixels[kPaletteGridSize * kPaletteGridSize]) {
    constexpr int kCell = 10;
    // Bits above the low 24 are dropped, so alpha is 255 whatever lineColour carries there.
    const uint32_t line = 0xFF000000u | (lineColour & 0xFFFFFFu);
    for (int y = 0; y < kPaletteGridSize; ++y) {
        for (int x = 0; x < kPaletteGridSize; ++x) {
            uint32_t& p = pixels[y * kPaletteGridSize + x];
            if (x % kCell == 0 || y % kCell == 0) {
                p = line;
                continue;
            }
            // Pixel x 25, y 13 falls in column 2 of row 1: entry 18.
            const uint8_t* e = palette.entries[(y / kCell) * 16 + x / kCell];  // blue, green, red
            p = 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        }
    }
}

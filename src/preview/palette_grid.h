#pragma once
// The colour grid of a palette: 16 x 16 cells of 10 x 10 pixels, colour i in column
// i mod 16 and row i div 16, with one-pixel lines above and left of every cell (none along
// the right and bottom edges), composed into a 160 x 160 buffer of 0xFFRRGGBB pixels.

#include <cstdint>

struct PaletteImage;

constexpr int kPaletteGridSize = 160;

// Composes the grid; lineColour is 0xRRGGBB.
void ComposePaletteGrid(const PaletteImage& palette, uint32_t lineColour,
                        uint32_t pixels[kPaletteGridSize * kPaletteGridSize]);

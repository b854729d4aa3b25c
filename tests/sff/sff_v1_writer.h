#pragma once
// Sprite files of version 1.01 laid out as the old maker wrote them, for the tests and the
// benchmarks: the 512-byte header, then per sprite a 32-byte subfile header and a PCX image
// whose rows are run-length coded (runs of equal values up to 63, never across a row; a run
// of 2 or more, or a value of 0xC0 and up, as a pair), the mark 0x0C and the palette unless
// the sprite takes the one before.

#include <cstdint>
#include <vector>

struct V1Sprite {
    int16_t group = 0, number = 0, axisX = 0, axisY = 0;
    uint16_t width = 1, height = 1;
    std::vector<uint8_t> pixels;   // width × height
    std::vector<uint8_t> palette;  // 768 bytes of red, green, blue; unused when samePalette
    bool samePalette = false;      // takes the palette of the sprite before
    int linkTo = -1;               // a linked sprite: length 0 and this index
    uint16_t bytesPerLine = 0;     // 0: the width
};

// The whole file.
std::vector<uint8_t> WriteV1(const std::vector<V1Sprite>& sprites);

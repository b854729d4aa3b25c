#pragma once
// Reading a PNG's pixels as palette indices, for building sprite files: 8-bit greyscale and
// indexed images (any bit depth up to 8, widened to one byte a pixel), never converted to
// colours.

#include <cstdint>
#include <string>
#include <vector>

struct IndexedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width x height indices, rows top to bottom
    // The image's own palette: the PLTE entries (black beyond them), or grey i = (i, i, i).
    uint8_t palette[256][3] = {};
    int paletteEntries = 0;  // 256 for a greyscale image
};

// true with *image filled; false with *reason when the file cannot be opened, is no PNG, is
// damaged, holds colours rather than indices ("a 24-bit RGB image, not indexed"), or is larger
// than the decoder's limits.
bool LoadPngIndices(const char* path, IndexedImage* image, std::string* reason);

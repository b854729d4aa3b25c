/*
 * Turns a PngContent into a PNG file through libpng, giving tests control over colour type, depth,
 * interlacing, palette, transparency and gamma. WritePng packs the rows with PackRow, sets the
 * header and optional chunks, then writes the image; PngBytes and WriteSolidRgbPng build on it.
 */
#include "png_writer.h"

#include <png.h>
#include <cstdio>
#include <stdexcept>

#include "test_support.h"

// Samples per pixel. A palette pixel has one, its index; an unknown type gives 0.
int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        case PNG_COLOR_TYPE_PALETTE:
            return 1;
    }
    return 0;
}

namespace {

// Packs one row of samples at the bit depth, big-endian for 16 bits.
std::vector<png_byte> PackRow(const PngContent& s, int y) {
    const int n = s.width * Channels(s.colorType);
    // Rounds up to whole bytes: 3 samples of 4 bits need 2. The zero fill matters because low
    // depths are ORed in.
    std::vector<png_byte> row((static_cast<std::size_t>(n) * s.bitDepth + 7) / 8, 0);
    for (int i = 0; i < n; ++i) {
        const uint16_t v = s.samples[static_cast<std::size_t>(y) * n + i];
        if (s.bitDepth == 16) {
            row[2 * i] = static_cast<png_byte>(v >> 8);
            row[2 * i + 1] = static_cast<png_byte>(v & 0xFF);
        } else if (s.bitDepth == 8) {
            row[i] = static_cast<png_byte>(v);
        } else {
            const int bit = i * s.bitDepth;
            // The first sample takes the highest bits. At depth 2, sample 1 starts at bit 2 and
            // shifts by 8 - 2 - 2 = 4. A value too large for the depth would spill into its
            // neighbour.
            row[bit / 8] |= static_cast<png_byte>(v << (8 - s.bitDepth - bit % 8));
        }
    }
    return row;
}

}  // namespace

void WritePng(const std::string& path, const PngContent& s) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::vector<png_byte>> rows;
    for (int y = 0; y < s.height; ++y) rows.push_back(PackRow(s, y));
    std::vector<png_bytep> pointers;
    // The reference matters: these pointers must refer to the buffers in rows, which have to
    // outlive png_write_image.
    for (auto& r : rows) pointers.push_back(r.data());
    // libpng reports errors by jumping back here, where they become an exception after the
    // cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("libpng write failed");
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, s.compression);
    // A negative value keeps libpng's own choice of filter.
    if (s.filter >= 0) png_set_filter(png, 0, s.filter);
    std::vector<png_color> palette;
    // An incomplete triplet at the end is ignored.
    for (std::size_t i = 0; i + 2 < s.palette.size(); i += 3)
        palette.push_back({s.palette[i], s.palette[i + 1], s.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!s.trnsAlpha.empty())
        png_set_tRNS(png, info, s.trnsAlpha.data(), static_cast<int>(s.trnsAlpha.size()), nullptr);
    if (s.hasTrnsColor) {
        // The values are raw samples at the image's depth; libpng uses gray for grey images and
        // the other three for RGB.
        png_color_16 c{};
        c.gray = s.trnsGrey;
        c.red = s.trnsRed;
        c.green = s.trnsGreen;
        c.blue = s.trnsBlue;
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
    // Writes out the chunks that precede the image data, so they must all be set by now.
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

std::string PngBytes(const PngContent& setup) {
    TempDir dir;
    WritePng(dir.File("x.png"), setup);
    return ReadBytes(dir.File("x.png"));
}

void WriteSolidRgbPng(const std::string& path, int width, int height, uint8_t red, uint8_t green,
                      uint8_t blue) {
    PngContent c;
    c.width = width;
    c.height = height;
    c.colorType = 2;  // RGB
    c.samples.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // The bound is an int product, so width * height must fit in an int.
    for (int i = 0; i < width * height; ++i) c.samples.insert(c.samples.end(), {red, green, blue});
    WritePng(path, c);
}

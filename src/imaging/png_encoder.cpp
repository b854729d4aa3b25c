/*
 * Turns a buffer of palette indices into a whole PNG held in the caller's vector. EncodeIndexedPng
 * checks the palette, sets up libpng and calls Encode, with one PngSink as both the write and the
 * error pointer. Compressed bytes arrive through Append; an error goes to KeepError, which jumps
 * back to Encode's setjmp, so that a failed write comes back as a plain false.
 */
#include "imaging/png_encoder.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace {

struct PngSink {
    std::vector<uint8_t>* bytes;
    std::string message;
    bool outOfMemory = false;
};

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        sink->outOfMemory = true;
        png_error(png, "not enough memory");
    }
}

// libpng would put its own stdio flush in place of a null pointer, and that would take the sink
// for a FILE.
void Flush(png_structp) {}

void KeepError(png_structp png, png_const_charp message) {
    static_cast<PngSink*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void DropWarning(png_structp, png_const_charp) {}

// Everything that setjmp's frame must not own: the caller keeps the structures alive.
bool Encode(png_structp png, png_infop info, const uint8_t* pixels, uint32_t width, uint32_t height,
            const png_color* colours, int entries, int level) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, entries);
    png_set_compression_level(png, level);
    png_set_compression_mem_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // Rows lie packed without padding. The product is taken in std::size_t: row 50000 of an image
    // 100000 pixels wide starts at byte 5,000,000,000, beyond 32 bits.
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, pixels + std::size_t{y} * width);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool EncodeIndexedPng(const uint8_t* pixels, uint32_t width, uint32_t height,
                      const uint8_t* palette, int paletteEntries, std::vector<uint8_t>* png,
                      std::string* error, int level) {
    png->clear();
    if (paletteEntries < 1 || paletteEntries > 256) {
        *error = "a palette of " + std::to_string(paletteEntries) + " colours";
        return false;
    }
    png_color colours[256];
    for (std::size_t i = 0; i < static_cast<std::size_t>(paletteEntries); ++i)
        colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    PngSink sink{png, {}, false};
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, KeepError, DropWarning);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    if (!info) {
        png_destroy_write_struct(&p, nullptr);
        *error = "not enough memory";
        return false;
    }
    png_set_write_fn(p, &sink, Append, Flush);
    // Levels outside 0 to 9 are clamped: 12 becomes 9, and -1 becomes 0 (stored), not zlib's
    // default.
    const bool ok = Encode(p, info, pixels, width, height, colours, paletteEntries,
                           level < 0   ? 0
                           : level > 9 ? 9
                                       : level);
    png_destroy_write_struct(&p, &info);
    // The flag lets a failed append be reported without the PNG prefix. Bytes already written are
    // dropped, so a failure leaves the vector empty.
    if (!ok) {
        *error = sink.outOfMemory ? "not enough memory" : "PNG: " + sink.message;
        png->clear();
    }
    return ok;
}

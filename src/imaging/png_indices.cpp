/*
 * Reads a PNG's samples as they are stored, one byte a pixel, with the palette they point into.
 * LoadPngIndices owns the file, the libpng structures and the IndexRead that ties them together,
 * while ReadIndices drives libpng. Once the file is open, a refused image, a libpng error and a
 * failed allocation all end in the same release of resources, a reason and an empty image.
 */
#include "imaging/png_indices.h"

#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "imaging/png_decoder.h"
#include "platform/file_read.h"

namespace {

// Lives in LoadPngIndices' frame, outside the setjmp, so its contents outlast a jump. The reason
// is a fixed array, so that storing an error needs no allocation; longer texts are cut to 127
// characters.
struct IndexRead {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    IndexedImage* image = nullptr;
    std::vector<png_bytep> rows;
    char reason[128] = "";
};

void KeepError(png_structp png, png_const_charp message) {
    auto* r = static_cast<IndexRead*>(png_get_error_ptr(png));
    // libpng's stdio reader raises this text when it gets fewer bytes than it asked for.
    if (std::strcmp(message, "Read Error") == 0) message = "the file ends before the image does";
    std::snprintf(r->reason, sizeof r->reason, "%s", message);
    png_longjmp(png, 1);
}

void DropWarning(png_structp, png_const_charp) {}

const char* KindName(int colorType, int bitDepth) {
    switch (colorType) {
        case PNG_COLOR_TYPE_RGB:
            return bitDepth == 16 ? "a 48-bit RGB image, not indexed"
                                  : "a 24-bit RGB image, not indexed";
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return "an RGBA image, not indexed";
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return "a greyscale image with alpha, not indexed";
        // Only other depths get here: ReadIndices takes 8-bit grey as indices.
        case PNG_COLOR_TYPE_GRAY:
            return "a greyscale image of other than 8 bits";
        default:
            return "not an indexed image";
    }
}

// The libpng part; nothing with a destructor lives across its setjmp.
bool ReadIndices(IndexRead* r) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    BeginPngRead(r->png, r->info, r->file, kMaxBitmapSide);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(r->png, r->info, &width, &height, &bitDepth, &colorType, nullptr, nullptr,
                 nullptr);
    const bool indexed = colorType == PNG_COLOR_TYPE_PALETTE;
    if (!indexed && !(colorType == PNG_COLOR_TYPE_GRAY && bitDepth == 8)) {
        std::snprintf(r->reason, sizeof r->reason, "%s", KindName(colorType, bitDepth));
        return false;
    }
    if (static_cast<std::size_t>(width) * height > kMaxBitmapBytes) {
        std::snprintf(r->reason, sizeof r->reason, "larger than 16384 x 16384 pixels or 512 MiB");
        return false;
    }
    IndexedImage& image = *r->image;
    if (indexed) {
        png_colorp palette = nullptr;
        int entries = 0;
        if (png_get_PLTE(r->png, r->info, &palette, &entries) && entries > 0) {
            if (entries > 256) entries = 256;
            for (int i = 0; i < entries; ++i) {
                image.palette[i][0] = palette[i].red;
                image.palette[i][1] = palette[i].green;
                image.palette[i][2] = palette[i].blue;
            }
            image.paletteEntries = entries;
        }
        // Values are kept, not scaled up to 255: the 4-bit pair 0x3A becomes 3 and 10.
        png_set_packing(r->png);  // 1, 2 and 4 bits a pixel become a byte each
    } else {
        for (int i = 0; i < 256; ++i)
            image.palette[i][0] = image.palette[i][1] = image.palette[i][2] =
                static_cast<uint8_t>(i);
        image.paletteEntries = 256;
    }
    // Must precede png_read_update_info, which settles the row transformations; png_read_image
    // then merges the passes of an interlaced file into full rows.
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    // Kept in IndexRead because a jump out of png_read_image would skip a local vector's
    // destructor. The pointers lead into image.pixels, which must not be resized until the read is
    // done.
    r->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        r->rows[y] = image.pixels.data() + std::size_t{y} * width;
    png_read_image(r->png, r->rows.data());
    // Reads on to the end chunk, so a file cut off after its last pixel still fails.
    png_read_end(r->png, nullptr);
    return true;
}

}  // namespace

bool LoadPngIndices(const char* path, IndexedImage* image, std::string* reason) {
    *image = IndexedImage();
    IndexRead r;
    r.image = image;
    r.file = OpenRegularFileStream(path);
    if (!r.file) {
        *reason = "cannot be opened";
        return false;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, KeepError, DropWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    bool ok = false;
    // Catches the pixel and row allocations in ReadIndices, which libpng's error handler never
    // sees.
    try {
        ok = r.png && r.info && ReadIndices(&r);
    } catch (const std::bad_alloc&) {
        std::snprintf(r.reason, sizeof r.reason, "not enough memory");
    }
    // The reason is still empty when a libpng structure could not be created.
    if (!ok) *reason = r.reason[0] ? r.reason : "not enough memory";
    if (r.png) png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
    std::fclose(r.file);
    if (!ok) *image = IndexedImage();
    return ok;
}

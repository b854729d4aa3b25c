#include "imaging/png_decoder.h"

#include <png.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/file_read.h"
#include "platform/page_buffer.h"

namespace {

constexpr double kScreenGamma = 2.2;
// No bitmap beyond these: a small file can declare an image of gigabytes.
constexpr png_uint_32 kMaxSide = kMaxBitmapSide;
constexpr std::size_t kMaxBytes = kMaxBitmapBytes;
constexpr double kDefaultFileGamma = 0.45455;

// Everything one decode holds. It lives in memory that a longjmp from libpng does not
// rewind, so the error path sees what was allocated and can release it.
struct Decode {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    PreviewBitmap* bitmap = nullptr;
    // false: the rows are decoded into one row's memory and dropped (a check that the file
    // decodes, with no bitmap kept and so no limit but the side's).
    bool keep = true;
    png_bytep row = nullptr;
    bool indexZeroTransparent = false;
    // What went wrong, when the decode stopped: libpng's message or one of ours.
    char reason[128] = "";
    const std::atomic<bool>* stop = nullptr;
};

void NoteReason(Decode* d, const char* text) {
    std::snprintf(d->reason, sizeof d->reason, "%s", text);
}

// libpng's messages land in the decode instead of on the terminal; a warning is no failure
// and is dropped.
void KeepError(png_structp png, png_const_charp message) {
    // libpng's reader says "Read Error" when the file ends early.
    if (std::strcmp(message, "Read Error") == 0) message = "the file ends before the image does";
    NoteReason(static_cast<Decode*>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

void DropWarning(png_structp, png_const_charp) {}

// After every row: a decode asked to stop ends here, as a failure.
void CheckStop(png_structp png, png_uint_32, int) {
    const auto* d = static_cast<const Decode*>(png_get_error_ptr(png));
    if (d->stop && d->stop->load(std::memory_order_relaxed)) png_error(png, "stopped");
}

PreviewBitmap* MakeBitmap(png_uint_32 width, png_uint_32 height, int bitCount) {
    return PreviewBitmap::Create(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                 static_cast<uint16_t>(bitCount))
        .release();
}

// Every row into the bitmap's rows, offset bytes into each, and the end of the file. Called
// inside DecodeRows's setjmp.
bool ReadRows(Decode* d, png_uint_32 height, int passes, std::size_t offset) {
    if (passes == 1) {
        // Row by row straight into the bitmap: no table of row pointers.
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(d->png, d->bitmap->TopDownRow(static_cast<int32_t>(y)) + offset, nullptr);
    } else {
        // An interlaced image comes in passes over every row.
        d->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
        if (!d->rows) {
            NoteReason(d, "not enough memory");
            return false;
        }
        for (png_uint_32 y = 0; y < height; ++y)
            d->rows[y] = d->bitmap->TopDownRow(static_cast<int32_t>(y)) + offset;
        png_read_image(d->png, d->rows);
    }
    png_read_end(d->png, nullptr);
    return true;
}

// An indexed image's rows as indices, each row's indices read into the last quarter of its
// own place in the bitmap and spread out from the left (a pixel's four bytes never reach an
// index not yet read), looked up in the corrected palette, colour 0 transparent. Called
// inside DecodeRows's setjmp.
bool ReadIndexRows(Decode* d, png_uint_32 width, png_uint_32 height, int passes) {
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(d->png, d->info, &palette, &entries);
    png_bytep fileAlpha = nullptr;
    int alphaCount = 0;
    png_get_tRNS(d->png, d->info, &fileAlpha, &alphaCount, nullptr);
    // Blue, green, red (the palette was swapped so), alpha; black past the palette.
    uint8_t bgra[256][4] = {};
    for (int i = 0; i < 256; ++i) {
        if (i < entries) {
            bgra[i][0] = palette[i].red;
            bgra[i][1] = palette[i].green;
            bgra[i][2] = palette[i].blue;
        }
        bgra[i][3] = fileAlpha && i < alphaCount ? fileAlpha[i] : 255;
    }
    bgra[0][3] = 0;
    const std::size_t indexAt = std::size_t{width} * 3;
    if (!ReadRows(d, height, passes, indexAt)) return false;
    for (png_uint_32 y = 0; y < height; ++y) {
        uint8_t* row = d->bitmap->TopDownRow(static_cast<int32_t>(y));
        for (std::size_t x = 0; x < width; ++x) std::memcpy(row + 4 * x, bgra[row[indexAt + x]], 4);
    }
    return true;
}

// The libpng part, with no C++ object alive across its setjmp: the bitmap lands in
// d->bitmap. Rows are decoded straight into it, bottom row first in memory, so the image
// is held once.
bool DecodeRows(Decode* d) {
    if (setjmp(png_jmpbuf(d->png))) return false;
    if (d->stop) png_set_read_status_fn(d->png, CheckStop);
    BeginPngRead(d->png, d->info, d->file, kMaxSide);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(d->png, d->info, &width, &height, &bitDepth, &colorType, nullptr, nullptr,
                 nullptr);
    // Colour 0 transparent: the indices are read (one byte each) and looked up here, with
    // the palette as libpng has corrected it, since libpng's own expansion knows only the
    // file's transparency.
    const bool byIndex = d->indexZeroTransparent && colorType == PNG_COLOR_TYPE_PALETTE;
    png_set_strip_16(d->png);
    if (byIndex) {
        // (png_set_gray_to_rgb would expand the palette too.)
        png_set_packing(d->png);
    } else {
        png_set_gray_to_rgb(d->png);
        png_set_palette_to_rgb(d->png);  // full expansion: palette, low-bit samples, tRNS to alpha
    }
    png_colorp palette = nullptr;
    int entries = 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(d->png, d->info, &palette, &entries) &&
        entries > 0 && entries <= PNG_MAX_PALETTE_LENGTH) {
        // Blue first already in the palette: the expansion then writes blue-green-red and
        // no second pass over every pixel is needed to swap them.
        png_color swapped[PNG_MAX_PALETTE_LENGTH];
        for (int i = 0; i < entries; ++i)
            swapped[i] = {palette[i].blue, palette[i].green, palette[i].red};
        png_set_PLTE(d->png, d->info, swapped, entries);
    } else {
        png_set_bgr(d->png);
    }
    double fileGamma = 0;
    if (png_get_gAMA(d->png, d->info, &fileGamma))
        png_set_gamma(d->png, kScreenGamma, fileGamma);
    else
        png_set_gamma(d->png, kScreenGamma, kDefaultFileGamma);
    const int passes = png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);
    png_get_IHDR(d->png, d->info, &width, &height, &bitDepth, &colorType, nullptr, nullptr,
                 nullptr);

    const int bitCount = byIndex ? 32 : png_get_channels(d->png, d->info) * bitDepth;
    if (!d->keep) {
        if ((bitCount != 24 && bitCount != 32) || width > kMaxSide || height > kMaxSide) {
            NoteReason(d, "larger than 16384 x 16384 pixels");
            return false;
        }
        d->row = static_cast<png_bytep>(std::malloc(png_get_rowbytes(d->png, d->info)));
        if (!d->row) {
            NoteReason(d, "not enough memory");
            return false;
        }
        // Every pass over every row, into the one row.
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y) png_read_row(d->png, d->row, nullptr);
        png_read_end(d->png, nullptr);
        return true;
    }
    if ((bitCount != 24 && bitCount != 32) || width > kMaxSide || height > kMaxSide ||
        PreviewBitmap::StrideFor(static_cast<int32_t>(width), static_cast<uint16_t>(bitCount)) *
                height >
            kMaxBytes) {
        NoteReason(d, "larger than 16384 x 16384 pixels or 512 MiB");
        return false;
    }
    d->bitmap = MakeBitmap(width, height, bitCount);
    if (!d->bitmap || png_get_rowbytes(d->png, d->info) > d->bitmap->stride()) {
        NoteReason(d, "not enough memory");
        return false;
    }
    if (byIndex) return ReadIndexRows(d, width, height, passes);

    return ReadRows(d, height, passes, 0);
}

}  // namespace

void BeginPngRead(png_structp png, png_infop info, std::FILE* file, uint32_t maxSide) {
    png_init_io(png, file);
    // Chunks that nothing here reads are skipped unread: libpng would otherwise take (and
    // clear) as much memory as the chunk declares, a gigabyte in a 61-byte file.
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0pCAL\0sCAL\0sPLT\0eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped,
                                static_cast<int>(sizeof kSkipped / 5));
    // The ancillary chunks that are still read (profiles, histograms) are held to this
    // much memory each, and so many of them.
    png_set_chunk_malloc_max(png, kMaxAncillaryChunkBytes);
    png_set_chunk_cache_max(png, kMaxAncillaryChunks);
    if (maxSide > 0) png_set_user_limits(png, maxSide, maxSide);
    png_read_info(png, info);
}

std::unique_ptr<PreviewBitmap> PreviewBitmap::Create(int32_t width, int32_t height,
                                                     uint16_t bitCount) {
    if (width <= 0 || height <= 0 || (bitCount != 24 && bitCount != 32)) return nullptr;
    const std::size_t stride = StrideFor(width, bitCount);
    if (static_cast<std::size_t>(height) > std::numeric_limits<std::size_t>::max() / stride)
        return nullptr;
    std::unique_ptr<PreviewBitmap> b(new (std::nothrow) PreviewBitmap);
    if (!b) return nullptr;
    b->bits_ = static_cast<uint8_t*>(PageAlloc(stride * static_cast<std::size_t>(height)));
    if (!b->bits_) return nullptr;
    b->stride_ = stride;
    b->header_.biSize = 40;
    b->header_.biWidth = width;
    b->header_.biHeight = height;
    b->header_.biPlanes = 1;
    b->header_.biBitCount = bitCount;
    return b;
}

PreviewBitmap::~PreviewBitmap() { PageFree(bits_, sizeBytes()); }

namespace {

// Opens, decodes and closes; the bitmap (when kept) is the caller's.
bool RunDecode(Decode* d, const char* path, std::string* reason) {
    d->file = OpenRegularFileStream(path);
    if (!d->file) {
        if (reason) *reason = "cannot be opened";
        return false;
    }
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, KeepError, DropWarning);
    if (d->png) d->info = png_create_info_struct(d->png);
    const bool ok = d->png && d->info && DecodeRows(d);
    if (!ok && reason) *reason = d->reason[0] ? d->reason : "not enough memory";
    if (d->png) png_destroy_read_struct(&d->png, d->info ? &d->info : nullptr, nullptr);
    std::free(d->rows);
    std::free(d->row);
    std::fclose(d->file);
    return ok;
}

}  // namespace

bool PngDecodes(const char* path, std::string* reason, const std::atomic<bool>* stop) {
    Decode d;
    d.stop = stop;
    d.keep = false;
    return RunDecode(&d, path, reason);
}

std::unique_ptr<PreviewBitmap> LoadPngBitmap(const char* path, int32_t* width, int32_t* height,
                                             std::string* reason, const std::atomic<bool>* stop,
                                             bool indexZeroTransparent) {
    Decode d;
    d.stop = stop;
    d.indexZeroTransparent = indexZeroTransparent;
    const bool ok = RunDecode(&d, path, reason);
    std::unique_ptr<PreviewBitmap> result(d.bitmap);
    if (!ok) return nullptr;
    if (width) *width = result->width();
    if (height) *height = result->height();
    return result;
}

int64_t PngHeaderPixels(const char* path) {
    std::FILE* file = OpenRegularFileStream(path);
    if (!file) return -1;
    // Signature, IHDR's length and type, width, height.
    uint8_t head[24];
    const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fclose(file);
    static const uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (!read || std::memcmp(head, kStart, sizeof kStart) != 0) return -1;
    auto be32 = [](const uint8_t* p) {
        return int64_t{p[0]} << 24 | int64_t{p[1]} << 16 | int64_t{p[2]} << 8 | int64_t{p[3]};
    };
    return be32(head + 16) * be32(head + 20);
}

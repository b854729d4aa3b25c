#pragma once
// Decoding PNG files for the preview.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "imaging/preview_bitmap.h"

// What a PNG may decode to: beyond either limit there is no bitmap.
constexpr uint32_t kMaxBitmapSide = 16384;
constexpr std::size_t kMaxBitmapBytes = std::size_t{512} << 20;
// Memory for one ancillary chunk, and how many such chunks are kept.
constexpr std::size_t kMaxAncillaryChunkBytes = std::size_t{8} << 20;
constexpr uint32_t kMaxAncillaryChunks = 256;

typedef struct png_struct_def png_struct;
typedef struct png_info_def png_info;
// Starts a libpng read of file up to the image data, as every reader of PNG files here
// starts: the chunk limits above set, an image of more than maxSide pixels a side refused
// at once, before any row memory is taken (0: libpng's own limit), and png_read_info.
// Called after the reader's setjmp.
void BeginPngRead(png_struct* png, png_info* info, std::FILE* file, uint32_t maxSide);

// Decodes the whole image to 8-bit blue-green-red, with alpha where the file has
// transparency (an alpha channel or a tRNS chunk): 32 bits then, else 24. 16-bit samples
// keep their high byte; samples under 8 bits are widened; palettes are looked up. Gamma:
// the file's gAMA (0.45455 without one) against a screen gamma of 2.2.
// nullptr on any failure (no regular file, not a PNG, damaged data including a wrong
// Adler-32 checksum, over the limits above, no memory); *width and
// *height are written only on success and only when given. Nothing is shown to the user;
// *reason, when given, receives why a decode failed ("Not a PNG file", "CRC error", "larger
// than 16384 x 16384 pixels or 512 MiB").
// stop, when given, is read after every row: once it holds true the decode ends as a
// failure ("stopped"), so a decode nobody waits for any more gives its memory back early.
// indexZeroTransparent: an indexed image's colour 0 comes out fully transparent (32 bits),
// as a sprite file's builder treats it, whatever the file's transparency says of it.
std::unique_ptr<PreviewBitmap> LoadPngBitmap(const char* path, int32_t* width = nullptr,
                                             int32_t* height = nullptr,
                                             std::string* reason = nullptr,
                                             const std::atomic<bool>* stop = nullptr,
                                             bool indexZeroTransparent = false);

// Whether the file decodes as LoadPngBitmap would decode it, with the same checks, but row by
// row into one row's memory and nothing kept: only the side limit applies (16384 pixels, the
// limit of the sprite-file maker's reader too). false with *reason as above.
bool PngDecodes(const char* path, std::string* reason = nullptr,
                const std::atomic<bool>* stop = nullptr);

// The pixel count the file's header declares (width x height), without decoding; -1 when
// the file cannot be read or does not start as a PNG file does.
int64_t PngHeaderPixels(const char* path);

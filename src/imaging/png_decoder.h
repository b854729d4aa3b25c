#pragma once
// Decoding PNG files for the preview.

#include <cstdint>
#include <memory>

#include "imaging/preview_bitmap.h"

// Decodes the whole image to 8-bit blue-green-red, with alpha where the file has
// transparency (an alpha channel or a tRNS chunk): 32 bits then, else 24. 16-bit samples
// keep their high byte; samples under 8 bits are widened; palettes are looked up. Gamma:
// the file's gAMA (0.45455 without one) against a screen gamma of 2.2.
// nullptr on any failure (no file, not a PNG, damaged data, no memory); *width and
// *height are written only on success and only when given. Nothing is shown to the user.
std::unique_ptr<PreviewBitmap> LoadPngBitmap(const char* path, int32_t* width = nullptr,
                                             int32_t* height = nullptr);

#pragma once
// Reading 256-colour palettes from ACT tables, 256-colour PCX images (their trailing
// palette) and PNG images (their PLTE chunk).

#include <cstdint>
#include <string>
#include <string_view>

// 256 entries of blue, green, red, 0.
struct PaletteImage {
    uint8_t entries[256][4];
};
static_assert(sizeof(PaletteImage) == 1024);

// Which kind of palette file a path names: the extension after the path's last "." (folders
// included), whatever its letter case.
enum class PaletteFileKind { None, Act, Pcx, Png };
PaletteFileKind PaletteFileKindOf(std::string_view path);

// 1 read; 0 the file has no palette (PNG without PLTE, PCX shorter than 769 bytes or
// without the marker 12); -1 not a supported kind (the extension after the path's last
// "." is none of png, pcx, act, whatever the case); -2 invalid (cannot be opened, not a
// readable PNG, an ACT file not exactly 768 bytes). The image is only usable after 1.
// *pngError (when given) receives libpng's message for a PNG it cannot read; nothing is
// printed.
int ReadPaletteFile(const char* path, PaletteImage* image, std::string* pngError = nullptr);

// The number of PLTE entries (1..256; entries behind them white), 0 without a PLTE chunk,
// -1 when the file cannot be opened or read as PNG (libpng's message in *error when given).
int ReadPngPalette(const char* path, PaletteImage* image, std::string* error = nullptr);

// Entry i from triplet i (red, green, blue) of 768 bytes.
void RgbTriplesToPaletteImage(const uint8_t* triples, PaletteImage* image);

void CopyPaletteImage(const PaletteImage* source, PaletteImage* destination);

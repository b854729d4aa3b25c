#pragma once
// Writing 8-bit indexed PNG images to memory: one byte a pixel, the palette entries given,
// no row filter (for palette images the smallest choice) and zlib at the level given.

#include <cstdint>
#include <string>
#include <vector>

// Encodes width x height indices (rows top to bottom) with paletteEntries colours (red,
// green, blue each; 1 to 256) into *png. false with *error when libpng refuses or memory runs
// out. Every pixel must be below paletteEntries.
// The level the import writes at: where the files stop getting meaningfully smaller for the
// time (sffmake_bench --png-levels measures it).
constexpr int kPngImportLevel = 6;

bool EncodeIndexedPng(const uint8_t* pixels, uint32_t width, uint32_t height,
                      const uint8_t* palette, int paletteEntries, std::vector<uint8_t>* png,
                      std::string* error, int level = kPngImportLevel);

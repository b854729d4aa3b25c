#pragma once
// Test fixtures: PNG files written with libpng's write API from plain sample values.

#include <cstdint>
#include <string>
#include <vector>

struct PngContent {
    int width = 1;
    int height = 1;
    int colorType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    // Samples in file order, row by row, channel by channel, at the file's bit depth
    // (palette indices for palette images).
    std::vector<uint16_t> samples;
    std::vector<uint8_t> palette;    // red, green, blue triplets
    std::vector<uint8_t> trnsAlpha;  // palette images: alpha per entry
    bool hasTrnsColor = false;       // grey or RGB images: the transparent colour
    uint16_t trnsGrey = 0, trnsRed = 0, trnsGreen = 0, trnsBlue = 0;
    double gamma = 0;  // > 0 writes a gAMA chunk
    int filter = -1;   // -1: libpng's choice
    int compression = 6;
};

int Channels(int colorType);
void WritePng(const std::string& path, const PngContent& setup);
// The same file as bytes.
std::string PngBytes(const PngContent& setup);
// An 8-bit RGB picture of one colour.
void WriteSolidRgbPng(const std::string& path, int width, int height, uint8_t red, uint8_t green,
                      uint8_t blue);

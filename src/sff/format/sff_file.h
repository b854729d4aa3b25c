#pragma once
// The nodes of an SFF file, version 2.00 and 2.01, as they are stored: a 512-byte header, the
// palette nodes (16 bytes), the sprite nodes (28 bytes), then the two data blocks. All
// integers little-endian.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

constexpr std::size_t kSffHeaderBytes = 512;
// The widest and highest sprite any reader of ours decodes, and the maker builds.
constexpr uint32_t kSffMaxSpriteSide = 16384;
constexpr std::size_t kSffPaletteNodeBytes = 16;
constexpr std::size_t kSffSpriteNodeBytes = 28;
constexpr uint8_t kSffSignature[12] = {0x45, 0x6C, 0x65, 0x63, 0x62, 0x79,
                                       0x74, 0x65, 0x53, 0x70, 0x72, 0x00};

struct SffPaletteNode {
    int16_t group = 0, number = 0;
    uint16_t colourCount = 0;
    uint16_t linkIndex = 0;  // meaningful when length is 0
    uint32_t offset = 0;     // of its colours in the first data block
    uint32_t length = 0;     // 4 x colourCount; 0: a linked palette
};

struct SffSpriteNode {
    int16_t group = 0, number = 0;
    uint16_t width = 0, height = 0;
    int16_t axisX = 0, axisY = 0;
    uint16_t linkIndex = 0;  // meaningful when length is 0
    uint8_t format = 0;      // SffFormat
    uint8_t depth = 8;       // 5 or 8
    uint32_t offset = 0;     // in the first block, or the second when flags bit 0 is set
    uint32_t length = 0;     // 0: a linked sprite
    uint16_t paletteIndex = 0;
    uint16_t flags = 0;  // bit 0: data in the second block (decompressed on load)
};

// What a build makes and the writer stores: the nodes, the colours of each palette (red,
// green, blue, 0 for each colour; empty for a linked palette) and the data of each sprite
// (empty for a linked sprite). Offsets and lengths are the writer's to fill in; a linked node
// names its target in linkIndex.
struct SffContent {
    std::vector<SffPaletteNode> palettes;
    std::vector<std::vector<uint8_t>> paletteColours;
    std::vector<SffSpriteNode> sprites;
    std::vector<std::vector<uint8_t>> spriteData;

    // Appends a node with its colours or data (none for a linked node); returns its index.
    std::size_t AddPalette(const SffPaletteNode& node, std::vector<uint8_t> colours) {
        palettes.push_back(node);
        paletteColours.push_back(std::move(colours));
        return palettes.size() - 1;
    }
    std::size_t AddSprite(const SffSpriteNode& node, std::vector<uint8_t> data) {
        sprites.push_back(node);
        spriteData.push_back(std::move(data));
        return sprites.size() - 1;
    }
};

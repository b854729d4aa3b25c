/*
 * Turns sprites and palettes held in memory into the bytes of a version 2.00 sprite file, on disk
 * or in a buffer. LayOutSff runs first: it fixes where each palette and sprite will lie, stores
 * those places in the caller's nodes and builds the header and node tables from them. FilePieces
 * then lists the memory blocks in the order the places were counted, so the two must change
 * together. An empty entry in paletteColours or spriteData marks the node of the same index as a
 * link to an earlier one.
 */
#include "sff/format/sff_writer.h"

#include <cstring>
#include <limits>

#include "platform/file_write.h"
#include "platform/little_endian.h"

namespace {

void Put16(uint8_t* p, unsigned v) { StoreLe16(p, v); }
void Put32(uint8_t* p, uint64_t v) { StoreLe32(p, v); }
// Keeps the bit pattern of a negative number: -1 becomes 65535, which reads back as -1 from 16
// bits.
unsigned U16(int16_t v) { return static_cast<uint16_t>(v); }

// Places every stored palette's colours in the first block and gives each linked one its
// target's place; false when a link points to no earlier stored palette.
bool PlacePalettes(SffContent* c, uint64_t* first, std::string* error) {
    for (std::size_t i = 0; i < c->palettes.size(); ++i) {
        SffPaletteNode& node = c->palettes[i];
        const auto& colours = c->paletteColours[i];
        if (colours.empty()) {
            // The index test comes first, so the lookup stays inside the list. The target must
            // hold colours itself, which rules out a link to a link and any link from palette 0.
            if (node.linkIndex >= i || c->paletteColours[node.linkIndex].empty()) {
                *error = "palette " + std::to_string(i) + " links to no earlier stored palette";
                return false;
            }
            const SffPaletteNode& target = c->palettes[node.linkIndex];
            node.colourCount = target.colourCount;
            node.offset = target.offset;
            node.length = 0;
            continue;
        }
        // The place counts from the start of the first block, not of the file. A value too big for
        // 32 bits is cut here, but LayOutSff then fails before it writes any node.
        node.offset = static_cast<uint32_t>(*first);
        node.length = static_cast<uint32_t>(colours.size());
        // Four bytes a colour: 1024 bytes make 256 colours.
        node.colourCount = static_cast<uint16_t>(colours.size() / 4);
        *first += colours.size();
    }
    return true;
}

// Places every stored sprite's data after the palettes' colours, or in the second block when
// it is decompressed on load; a linked one takes its target's place and look. false when a
// link points to no earlier stored sprite.
bool PlaceSprites(SffContent* c, uint64_t* first, uint64_t* second, std::string* error) {
    for (std::size_t i = 0; i < c->sprites.size(); ++i) {
        SffSpriteNode& node = c->sprites[i];
        const auto& data = c->spriteData[i];
        if (data.empty()) {
            if (node.linkIndex >= i || c->spriteData[node.linkIndex].empty()) {
                *error = "sprite " + std::to_string(i) + " links to no earlier stored sprite";
                return false;
            }
            const SffSpriteNode& target = c->sprites[node.linkIndex];
            node.width = target.width;
            node.height = target.height;
            node.format = target.format;
            node.depth = target.depth;
            node.offset = target.offset;
            node.paletteIndex = target.paletteIndex;
            // Bit 0 of the flags tells which block the offset counts from, so it has to come along
            // with the offset.
            node.flags = target.flags;
            node.length = 0;
            continue;
        }
        // first already counts the palettes' colours. With 1024 bytes of them and sprites of 100,
        // 50 and 30 bytes, where the second alone has bit 0 set, the offsets are 1024, 0 and 1124.
        uint64_t& block = node.flags & 1 ? *second : *first;
        node.offset = static_cast<uint32_t>(block);
        node.length = static_cast<uint32_t>(data.size());
        block += data.size();
    }
    return true;
}

// The header and the nodes, with the blocks of the sizes given after them.
void WriteHeaderAndNodes(const SffContent& content, uint64_t first, uint64_t second,
                         std::vector<uint8_t>* out) {
    const SffContent* c = &content;
    const std::size_t palettes = c->palettes.size(), sprites = c->sprites.size();
    const uint64_t nodes =
        kSffHeaderBytes + kSffPaletteNodeBytes * palettes + kSffSpriteNodeBytes * sprites;
    // Zeroes the whole area, so header bytes not set below are written as 0. It also gives the
    // buffer its final size, which keeps h valid to the end.
    out->assign(static_cast<std::size_t>(nodes), 0);
    uint8_t* h = out->data();
    std::memcpy(h, kSffSignature, sizeof kSffSignature);
    h[15] = 2;  // version 2.00
    h[27] = 2;  // compatible with 2.00
    const uint64_t paletteNodes = kSffHeaderBytes;
    const uint64_t spriteNodes = paletteNodes + kSffPaletteNodeBytes * palettes;
    Put32(h + 36, spriteNodes);
    Put32(h + 40, sprites);
    Put32(h + 44, paletteNodes);
    Put32(h + 48, palettes);
    Put32(h + 52, nodes);
    Put32(h + 56, first);
    Put32(h + 60, nodes + first);
    Put32(h + 64, second);
    for (std::size_t i = 0; i < palettes; ++i) {
        const SffPaletteNode& n = c->palettes[i];
        uint8_t* p = h + paletteNodes + kSffPaletteNodeBytes * i;
        Put16(p, U16(n.group));
        Put16(p + 2, U16(n.number));
        Put16(p + 4, n.colourCount);
        Put16(p + 6, n.linkIndex);
        Put32(p + 8, n.offset);
        Put32(p + 12, n.length);
    }
    for (std::size_t i = 0; i < sprites; ++i) {
        const SffSpriteNode& n = c->sprites[i];
        uint8_t* p = h + spriteNodes + kSffSpriteNodeBytes * i;
        Put16(p, U16(n.group));
        Put16(p + 2, U16(n.number));
        Put16(p + 4, n.width);
        Put16(p + 6, n.height);
        Put16(p + 8, U16(n.axisX));
        Put16(p + 10, U16(n.axisY));
        Put16(p + 12, n.linkIndex);
        p[14] = n.format;
        p[15] = n.depth;
        Put32(p + 16, n.offset);
        Put32(p + 20, n.length);
        Put16(p + 24, n.paletteIndex);
        Put16(p + 26, n.flags);
    }
}

}  // namespace

bool LayOutSff(SffContent* content, std::vector<uint8_t>* headerAndNodes, std::string* error) {
    const std::size_t palettes = content->palettes.size(), sprites = content->sprites.size();
    // Links and palette indices are stored in 16 bits.
    if (palettes > 65535 || sprites > 65535) {
        *error = "more than 65535 sprites or palettes";
        return false;
    }
    // The first block: every palette's colours, then the sprites that are not decompressed
    // on load; the second block: those.
    uint64_t first = 0, second = 0;
    if (!PlacePalettes(content, &first, error) || !PlaceSprites(content, &first, &second, error))
        return false;
    const uint64_t nodes =
        kSffHeaderBytes + kSffPaletteNodeBytes * palettes + kSffSpriteNodeBytes * sprites;
    // Summed in 64 bits, so the test sees the true size. It bounds the 32-bit offsets and lengths
    // in the header and nodes, which are written after it.
    if (nodes + first + second > std::numeric_limits<uint32_t>::max()) {
        *error = "the sprite file would be larger than 4 GiB";
        return false;
    }
    WriteHeaderAndNodes(*content, first, second, headerAndNodes);
    return true;
}

namespace {

// The pieces of the file in their order: the header and nodes, every palette's colours,
// then the sprites' data of the first block and of the second.
std::vector<ByteRange> FilePieces(const SffContent* content, const std::vector<uint8_t>& head,
                                  uint64_t* total) {
    // The ranges point into head and content without copying, so neither may change until the
    // caller has used them.
    std::vector<ByteRange> ranges;
    ranges.reserve(1 + content->palettes.size() + content->sprites.size());
    ranges.push_back({head.data(), head.size()});
    *total = head.size();
    for (const auto& colours : content->paletteColours)
        if (!colours.empty()) {
            ranges.push_back({colours.data(), colours.size()});
            *total += colours.size();
        }
    // Two passes, so that sprites with bit 0 clear come before those with it set, each group in
    // index order as PlaceSprites counted them.
    for (int block = 0; block < 2; ++block)
        for (std::size_t i = 0; i < content->sprites.size(); ++i) {
            const auto& data = content->spriteData[i];
            if (data.empty() || (content->sprites[i].flags & 1) != block) continue;
            ranges.push_back({data.data(), data.size()});
            *total += data.size();
        }
    return ranges;
}

}  // namespace

bool WriteSffFile(const std::string& path, SffContent* content, uint64_t* size,
                  std::string* error) {
    std::vector<uint8_t> head;
    // A failed layout may already have changed some nodes in content, but the file at path is not
    // touched.
    if (!LayOutSff(content, &head, error)) return false;
    uint64_t total = 0;
    const std::vector<ByteRange> ranges = FilePieces(content, head, &total);
    if (!ReplaceFileSafely(path, ranges.data(), ranges.size(), error)) return false;
    if (size) *size = total;
    return true;
}

bool SffFileBytes(SffContent* content, std::vector<uint8_t>* bytes, std::string* error) {
    std::vector<uint8_t> head;
    if (!LayOutSff(content, &head, error)) return false;
    uint64_t total = 0;
    const std::vector<ByteRange> ranges = FilePieces(content, head, &total);
    // Cleared after the layout has succeeded, so a failed call leaves the caller's bytes as they
    // were.
    bytes->clear();
    bytes->reserve(static_cast<std::size_t>(total));
    for (const ByteRange& r : ranges) {
        const auto* p = static_cast<const uint8_t*>(r.data);
        bytes->insert(bytes->end(), p, p + r.size);
    }
    return true;
}

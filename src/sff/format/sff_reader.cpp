/*
 * Turns the bytes of an SFF file into checked node lists and later fetches pixels and colours
 * through them. ReadSffFile tests the first bytes, loads the whole file and passes it to ParseSff,
 * which hands version 1.01 to its own parser and reads the version 2 nodes here. Parsing settles
 * the block bounds and links once; SffSpritePixels and SffPaletteColours rely on that and index
 * the stored bytes without testing them again. Their SffFile must therefore come from a successful
 * parse and stay unchanged.
 */
#include "sff/format/sff_reader.h"

#include <unistd.h>

#include <cstring>

#include "platform/file_read.h"
#include "platform/little_endian.h"
#include "sff/format/sff_v1_reader.h"
#include "sff/format/sprite_codecs.h"

namespace {

unsigned U16(const uint8_t* p) { return LoadLe16(p); }
uint32_t U32(const uint8_t* p) { return LoadLe32(p); }
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(LoadLe16(p)); }

// Subtracts rather than adds, so offset + length is never formed and cannot wrap. Offset 100 with
// length 28 fits a size of 128; an empty range at the very end fits too.
bool Within(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// Here reason must not be null: it is written without a test.
bool Refuse(std::string* reason, const std::string& why) {
    *reason = why;
    return false;
}

// The palette nodes at paletteNodes, checked against the file's first block.
bool ReadPaletteNodes(const uint8_t* h, uint32_t paletteNodes, uint32_t paletteCount, SffFile* f,
                      std::string* reason) {
    // ParseSff has already bounded the count and the node range, so the reads below stay inside
    // the file.
    f->palettes.resize(paletteCount);
    for (uint32_t i = 0; i < paletteCount; ++i) {
        const uint8_t* p = h + paletteNodes + kSffPaletteNodeBytes * i;
        SffPaletteNode& n = f->palettes[i];
        n.group = S16(p);
        n.number = S16(p + 2);
        n.colourCount = static_cast<uint16_t>(U16(p + 4));
        n.linkIndex = static_cast<uint16_t>(U16(p + 6));
        n.offset = U32(p + 8);
        n.length = U32(p + 12);
        const std::string name = "palette " + std::to_string(i);
        if (n.length == 0) {
            // The index is compared first, because a later node is not read yet and may not exist.
            // Requiring a target with data of its own rules out chains and loops, so readers
            // follow a link just once. Node 0 can never be a link.
            if (n.linkIndex >= i || f->palettes[n.linkIndex].length == 0)
                return Refuse(reason, name + " links to " + std::to_string(n.linkIndex) +
                                          ", not an earlier unlinked palette");
        } else if (!Within(n.offset, n.length, f->firstBlockLength)) {
            return Refuse(reason, name + "'s colours lie outside the first data block");
        } else if (n.length / 4 < n.colourCount) {
            // The length may exceed what the colours need: 256 colours take 1024 bytes, and 1027
            // pass as well, while 1023 / 4 = 255 is refused.
            return Refuse(reason, name + " holds " + std::to_string(n.length) + " bytes for " +
                                      std::to_string(n.colourCount) + " colours");
        }
    }
    return true;
}

// The sprite nodes at spriteNodes, checked against their blocks, the palettes and the
// formats this version holds.
bool ReadSpriteNodes(const uint8_t* h, uint32_t spriteNodes, uint32_t spriteCount,
                     uint32_t paletteCount, SffFile* f, std::string* reason) {
    f->sprites.resize(spriteCount);
    for (uint32_t i = 0; i < spriteCount; ++i) {
        const uint8_t* p = h + spriteNodes + kSffSpriteNodeBytes * i;
        SffSpriteNode& n = f->sprites[i];
        n.group = S16(p);
        n.number = S16(p + 2);
        n.width = static_cast<uint16_t>(U16(p + 4));
        n.height = static_cast<uint16_t>(U16(p + 6));
        n.axisX = S16(p + 8);
        n.axisY = S16(p + 10);
        n.linkIndex = static_cast<uint16_t>(U16(p + 12));
        n.format = p[14];
        n.depth = p[15];
        n.offset = U32(p + 16);
        n.length = U32(p + 20);
        n.paletteIndex = static_cast<uint16_t>(U16(p + 24));
        n.flags = static_cast<uint16_t>(U16(p + 26));
        const std::string name = "sprite " + std::to_string(i);
        if (n.length == 0) {
            if (n.linkIndex >= i || f->sprites[n.linkIndex].length == 0)
                return Refuse(reason, name + " links to " + std::to_string(n.linkIndex) +
                                          ", not an earlier unlinked sprite");
            // The checks below concern a sprite's own data. A linked sprite skips them, and its
            // format, flags and paletteIndex stay as stored; its pixels are read entirely through
            // the target node.
            continue;
        }
        // Bit 0 of flags picks the block, and the offset counts from the start of that block, not
        // of the file.
        const uint32_t block = n.flags & 1 ? f->secondBlockLength : f->firstBlockLength;
        if (!Within(n.offset, n.length, block))
            return Refuse(reason, name + "'s data lies outside its data block");
        // A file without palettes is accepted only for sprites whose format is kSffPng24 or above;
        // with one or more palettes, the index must be in range whatever the format.
        if (n.paletteIndex >= paletteCount && !(paletteCount == 0 && n.format >= kSffPng24))
            return Refuse(reason, name + " uses palette " + std::to_string(n.paletteIndex) +
                                      " of " + std::to_string(paletteCount));
        // The PNG formats count as known only when minorVersion is 1, so ParseSff must set that
        // field before the nodes are read.
        const bool png = n.format >= kSffPng8 && n.format <= kSffPng32;
        if (n.format != kSffRaw && n.format != kSffRle8 && n.format != kSffRle5 &&
            n.format != kSffLz5 && !(png && f->minorVersion == 1))
            return Refuse(reason, name + " has the unknown format " + std::to_string(n.format));
    }
    return true;
}

// The version as the header stores it: "2.00", "1.01", with a fourth part when its lowest
// byte is not 0 ("2.00.5").
std::string StoredVersion(const uint8_t* h) {
    // The version bytes are stored lowest first, and the second and third are printed side by
    // side: 0, 1, 0, 1 becomes "1.01".
    std::string v = std::to_string(h[15]) + "." + std::to_string(h[14]) + std::to_string(h[13]);
    if (h[12] != 0) v += "." + std::to_string(h[12]);
    return v;
}

bool IsVersion1(const uint8_t* h) { return h[12] == 0 && h[13] == 1 && h[14] == 0 && h[15] == 1; }
bool IsVersion2(const uint8_t* h) { return h[12] == 0 && h[13] <= 1 && h[14] == 0 && h[15] == 2; }

// Whether the first bytes h (size of them) are an SFF header of a version read here.
bool CheckHeader(const uint8_t* h, std::size_t size, std::string* reason) {
    // Sixteen bytes cover the 12-byte signature and the 4 version bytes. The size test runs first,
    // so neither is read from a shorter buffer.
    if (size < 16 || std::memcmp(h, kSffSignature, sizeof kSffSignature) != 0)
        return Refuse(reason, "not an SFF file");
    if (!IsVersion1(h) && !IsVersion2(h))
        return Refuse(reason, "SFF version " + StoredVersion(h) + " is not 1.01, 2.00 or 2.01");
    return true;
}

}  // namespace

std::string SffVersionText(const SffFile& file) {
    return std::to_string(file.majorVersion) + ".0" + std::to_string(file.minorVersion);
}

// For version 2 the result is built in a local and moved out at the end, so a refused file leaves
// *file in its default state.
bool ParseSff(std::vector<uint8_t> bytes, SffFile* file, std::string* reason) {
    *file = SffFile();
    auto fail = [reason](const std::string& why) {
        *reason = why;
        return false;
    };
    const uint64_t size = bytes.size();
    const uint8_t* h = bytes.data();
    if (!CheckHeader(h, bytes.size(), reason)) return false;
    // The header fields below are read at fixed offsets up to byte 67, so a file shorter than a
    // full header stops here.
    if (size < kSffHeaderBytes) return fail("not an SFF file");
    if (IsVersion1(h)) return ParseSffV1(std::move(bytes), file, reason);
    const uint32_t spriteNodes = U32(h + 36), spriteCount = U32(h + 40);
    const uint32_t paletteNodes = U32(h + 44), paletteCount = U32(h + 48);
    SffFile f;
    f.minorVersion = h[13];
    // The block ranges go into f before the nodes are read, since both node readers check against
    // them.
    f.firstBlockOffset = U32(h + 52);
    f.firstBlockLength = U32(h + 56);
    f.secondBlockOffset = U32(h + 60);
    f.secondBlockLength = U32(h + 64);
    // Nodes name each other by 16-bit index. The limit also bounds the two resizes: 65535 sprite
    // nodes take 1,834,980 bytes in the file.
    if (spriteCount > 65535 || paletteCount > 65535)
        return fail("more than 65535 sprites or palettes");
    if (!Within(paletteNodes, uint64_t{paletteCount} * kSffPaletteNodeBytes, size))
        return fail("the palette nodes lie outside the file");
    if (!Within(spriteNodes, uint64_t{spriteCount} * kSffSpriteNodeBytes, size))
        return fail("the sprite nodes lie outside the file");
    if (!Within(f.firstBlockOffset, f.firstBlockLength, size))
        return fail("the first data block lies outside the file");
    if (!Within(f.secondBlockOffset, f.secondBlockLength, size))
        return fail("the second data block lies outside the file");
    if (!ReadPaletteNodes(h, paletteNodes, paletteCount, &f, reason) ||
        !ReadSpriteNodes(h, spriteNodes, spriteCount, paletteCount, &f, reason))
        return false;
    // Moved last, because h points into bytes and everything above reads through it.
    f.bytes = std::move(bytes);
    *file = std::move(f);
    return true;
}

bool ReadSffFile(const std::string& path, SffFile* file, std::string* reason) {
    // The header first: a file of another kind is refused before it is read whole.
    const int fd = OpenRegularFile(path.c_str());
    if (fd < 0) {
        *reason = WhyNotOpened(path.c_str());
        if (reason->empty()) *reason = "cannot be read";
        return false;
    }
    uint8_t head[16] = {};
    // A failed read returns -1, which is turned into size 0 below; cast directly, it would become
    // a huge size and pass the length test.
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    if (!CheckHeader(head, got > 0 ? static_cast<std::size_t>(got) : 0, reason)) return false;
    // Offsets and lengths are 32-bit: no SFF file is larger.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path.c_str(), std::size_t{4} << 30, &bytes, reason)) return false;
    // The header is checked again inside, on the bytes actually loaded: the file was read a second
    // time by its path, so the first check does not cover them.
    return ParseSff(std::move(bytes), file, reason);
}

bool SffSpritePixels(const SffFile& file, std::size_t i, std::vector<uint8_t>* pixels,
                     std::string* reason) {
    // An index out of range throws std::out_of_range. The link needs no such test, as parsing has
    // confirmed it names an earlier node with data, and from here on n is that target.
    const SffSpriteNode* n = &file.sprites.at(i);
    if (n->length == 0) n = &file.sprites[n->linkIndex];
    if (n->width > kSffMaxSpriteSide || n->height > kSffMaxSpriteSide) {
        *reason = "it is " + std::to_string(n->width) + " x " + std::to_string(n->height) +
                  " pixels; a sprite file holds 1 to " + std::to_string(kSffMaxSpriteSide) +
                  " pixels a side";
        return false;
    }
    // Widened before multiplying. In the first test below, 1000 x 1000 pixels give 1000000 / 132 =
    // 7575, so 7574 bytes are refused and 7575 go on to the decoder.
    const std::size_t count = std::size_t{n->width} * n->height;
    // No packet of any format gives more than 132 pixels a byte (a 263-pixel LZ5 run in two):
    // data too short for the size is refused before the pixels' memory is taken.
    if (n->format != kSffRaw && count / 132 > n->length) {
        *reason = "its " + std::to_string(n->length) + " bytes cannot hold " +
                  std::to_string(n->width) + " x " + std::to_string(n->height) + " pixels";
        return false;
    }
    // Raw data takes one byte a pixel, so the needed length is known exactly; surplus bytes are
    // not refused here.
    if (n->format == kSffRaw && count > n->length) {
        *reason = "the data ends before the pixels do";
        return false;
    }
    const uint32_t block = n->flags & 1 ? file.secondBlockOffset : file.firstBlockOffset;
    // An allocation that fails is said, not thrown.
    try {
        // Replaces whatever the caller's vector held and starts every pixel at 0.
        pixels->assign(count, 0);
    } catch (const std::bad_alloc&) {
        *reason = "not enough memory for " + std::to_string(n->width) + " x " +
                  std::to_string(n->height) + " pixels";
        return false;
    }
    // The two 32-bit offsets are added to the pointer one after the other, so their sum is not
    // formed in 32 bits, where it could wrap.
    return DecodeSpriteData(n->format, file.bytes.data() + block + n->offset, n->length, count,
                            pixels->data(), reason);
}

// Palettes have no block flag and lie in the first block. The copy is sized by colourCount rather
// than length, and ReadPaletteNodes has made sure the length covers it. A bad index throws, as in
// SffSpritePixels.
std::vector<uint8_t> SffPaletteColours(const SffFile& file, std::size_t i) {
    const SffPaletteNode* n = &file.palettes.at(i);
    if (n->length == 0) n = &file.palettes[n->linkIndex];
    const uint8_t* start = file.bytes.data() + file.firstBlockOffset + n->offset;
    return std::vector<uint8_t>(start, start + std::size_t{n->colourCount} * 4);
}

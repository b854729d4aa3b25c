#include "sff/format/sff_v1_reader.h"

#include <cstring>
#include <map>

#include "platform/little_endian.h"
#include "sff/format/pcx_image.h"
#include "sff/format/sprite_codecs.h"

namespace {

constexpr std::size_t kSubfileHeaderBytes = 32;
constexpr std::size_t kPaletteBytes = 768;
constexpr uint8_t kPaletteMark = 0x0C;

bool Refuse(std::string* reason, const std::string& why) {
    *reason = why;
    return false;
}

int16_t S16(const uint8_t* p) { return static_cast<int16_t>(LoadLe16(p)); }

// One subfile as read: its node, and where its palette's 768 bytes start (0: none stored).
struct Subfile {
    SffSpriteNode node;
    bool takesPrevious = false;
    std::size_t palette = 0;
};

// Reads subfile i at offset, its data ending at end, into *s.
bool ReadSubfile(const std::vector<uint8_t>& bytes, std::size_t i, std::size_t offset,
                 std::size_t end, const std::vector<Subfile>& before, Subfile* s,
                 std::string* reason) {
    const uint8_t* h = bytes.data() + offset;
    const std::string name = "subfile " + std::to_string(i);
    SffSpriteNode& n = s->node;
    n.axisX = S16(h + 8);
    n.axisY = S16(h + 10);
    n.group = S16(h + 12);
    n.number = S16(h + 14);
    s->takesPrevious = h[18] == 1;
    const uint32_t length = LoadLe32(h + 4);
    if (length == 0) {
        // A linked sprite: the pixels and palette of an earlier one, its own numbers and axis.
        const uint32_t target = LoadLe16(h + 16);
        if (target >= i || before[target].node.length == 0)
            return Refuse(reason, name + " links to " + std::to_string(target) +
                                      ", not an earlier unlinked sprite");
        n.linkIndex = static_cast<uint16_t>(target);
        return true;
    }
    const std::size_t start = offset + kSubfileHeaderBytes;
    PcxImage image;
    std::string why;
    if (!ScanPcx(bytes.data() + start, end - start, &image, &why))
        return Refuse(reason, name + " (" + std::to_string(n.group) + "," +
                                  std::to_string(n.number) + "): " + why);
    if (image.width > 65535 || image.height > 65535)
        return Refuse(reason, name + " is wider or higher than 65535 pixels");
    // After the image: the mark, then the palette unless the sprite takes the one before.
    const std::size_t after = start + image.dataEnd;
    const std::size_t wanted = 1 + (s->takesPrevious ? 0 : kPaletteBytes);
    if (end - after != wanted || bytes[after] != kPaletteMark)
        return Refuse(
            reason,
            name + ": after its image come " + std::to_string(end - after) + " bytes, not " +
                (s->takesPrevious ? std::string("0x0C alone") : std::string("0x0C and a palette")));
    if (s->takesPrevious && i == 0)
        return Refuse(reason, name +
                                  " takes the palette of the sprite before it, but it is the "
                                  "first");
    n.width = static_cast<uint16_t>(image.width);
    n.height = static_cast<uint16_t>(image.height);
    n.format = kSffPcx;
    n.depth = 8;
    n.offset = static_cast<uint32_t>(start);
    n.length = static_cast<uint32_t>(after - start);
    if (!s->takesPrevious) s->palette = after + 1;
    return true;
}

}  // namespace

bool ParseSffV1(std::vector<uint8_t> bytes, SffFile* file, std::string* reason) {
    *file = SffFile();
    const std::size_t size = bytes.size();
    if (size < kSffHeaderBytes || std::memcmp(bytes.data(), kSffSignature, 12) != 0)
        return Refuse(reason, "not an SFF file");
    const uint8_t* h = bytes.data();
    if (h[12] != 0 || h[13] != 1 || h[14] != 0 || h[15] != 1)
        return Refuse(reason, "not an SFF file of version 1.01");
    const uint32_t count = LoadLe32(h + 20);
    const uint32_t first = LoadLe32(h + 24);
    if (count > 65535) return Refuse(reason, "more than 65535 sprites");
    if (LoadLe32(h + 28) != kSubfileHeaderBytes)
        return Refuse(reason, "its subfile headers are " + std::to_string(LoadLe32(h + 28)) +
                                  " bytes, not 32");
    // The chain: each subfile's data ends where the next begins (the last one's "next" is the
    // file's length); the length field counts a palette that is not there and is not used.
    std::vector<Subfile> subfiles(count);
    std::size_t offset = first;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = "subfile " + std::to_string(i);
        if (offset < kSffHeaderBytes || offset > size || size - offset < kSubfileHeaderBytes)
            return Refuse(reason, name + " lies outside the file");
        const std::size_t next = LoadLe32(bytes.data() + offset);
        if (next < offset + kSubfileHeaderBytes)
            return Refuse(reason, name + "'s next subfile is not after it");
        if (next > size) return Refuse(reason, name + "'s data goes past the file's end");
        if (!ReadSubfile(bytes, i, offset, next, subfiles, &subfiles[i], reason)) return false;
        offset = next;
    }
    if (offset != size)
        return Refuse(reason, "the header counts " + std::to_string(count) +
                                  " sprites, but the file goes on after the last");
    // Palettes in file order: a sprite's own, or the one of the sprite before (a linked
    // sprite's is its target's); equal palettes are one node, numbered 1,1 1,2 ... in the
    // order they first appear, their colours kept after the file's bytes.
    std::map<std::vector<uint8_t>, uint16_t> known;
    SffFile f;
    f.majorVersion = 1;
    f.minorVersion = 1;
    f.sprites.resize(count);
    std::vector<uint8_t> colours;
    for (uint32_t i = 0; i < count; ++i) {
        Subfile& s = subfiles[i];
        SffSpriteNode& n = s.node;
        if (n.length == 0) {
            // As its target: the size and format shown, the palette resolved.
            const SffSpriteNode& target = subfiles[n.linkIndex].node;
            n.width = target.width;
            n.height = target.height;
            n.format = target.format;
            n.depth = target.depth;
            n.paletteIndex = target.paletteIndex;
        } else if (s.takesPrevious) {
            n.paletteIndex = subfiles[i - 1].node.paletteIndex;
        } else {
            ++f.storedPalettes;
            std::vector<uint8_t> rgb(
                bytes.begin() + static_cast<std::ptrdiff_t>(s.palette),
                bytes.begin() + static_cast<std::ptrdiff_t>(s.palette + kPaletteBytes));
            auto [it, added] = known.emplace(std::move(rgb), static_cast<uint16_t>(known.size()));
            if (added) {
                SffPaletteNode p;
                p.group = 1;
                p.number = static_cast<int16_t>(f.palettes.size() + 1);
                p.colourCount = 256;
                p.offset = static_cast<uint32_t>(size + colours.size());
                p.length = 1024;
                for (std::size_t c = 0; c < 256; ++c)
                    colours.insert(colours.end(), {it->first[3 * c], it->first[3 * c + 1],
                                                   it->first[3 * c + 2], 0});
                f.palettes.push_back(p);
            }
            n.paletteIndex = it->second;
        }
        f.sprites[i] = n;
    }
    bytes.insert(bytes.end(), colours.begin(), colours.end());
    f.firstBlockOffset = 0;
    f.firstBlockLength = static_cast<uint32_t>(bytes.size());
    f.bytes = std::move(bytes);
    *file = std::move(f);
    return true;
}

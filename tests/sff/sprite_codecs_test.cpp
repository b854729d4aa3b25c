/*
 * Checks the sprite codecs from three sides: pixels that are encoded and decoded again must come
 * back unchanged, hand-made streams must decode to pixels worked out from the format, and damaged
 * streams must be refused with the exact reason text. Small builders put together runs, ramps and
 * joined pieces as pixel lists, which the round-trip tests send through EncodeSpriteData and then
 * Decode. A round trip alone would pass an error shared by both directions, so fixed RLE8 bytes
 * and hand-written RLE5 and LZ5 streams stand beside it. The last test leaves the codecs and
 * compares a whole written file with bytes built by hand.
 */
#include "sff/format/sprite_codecs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sff/format/sff_writer.h"

namespace {

using Pixels = std::vector<uint8_t>;

// Each pair is a value and how often it repeats, so {{0, 3}, {5, 2}} gives 0 0 0 5 5. Neighbouring
// pairs of one value would merge into a single longer run.
Pixels Repeat(std::initializer_list<std::pair<int, int>> runs) {
    Pixels p;
    for (auto [value, count] : runs)
        p.insert(p.end(), static_cast<std::size_t>(count), static_cast<uint8_t>(value));
    return p;
}

// Counts up from 0 and starts again at modulo: Ramp(5, 2) gives 0 1 0 1 0. A modulo above 256
// would wrap in the cast to a byte.
Pixels Ramp(int count, int modulo) {
    Pixels p;
    for (int i = 0; i < count; ++i) p.push_back(static_cast<uint8_t>(i % modulo));
    return p;
}

Pixels Concat(std::initializer_list<Pixels> parts) {
    Pixels p;
    for (const auto& part : parts) p.insert(p.end(), part.begin(), part.end());
    return p;
}

// A refused stream comes back as an empty list. The callers expect at least one pixel, so a
// refusal fails their comparison without a check of its own.
Pixels Decode(uint8_t format, const std::vector<uint8_t>& data, std::size_t count,
              std::string* reason = nullptr) {
    // The fill makes a pixel the decoder leaves unwritten show up as 0xEE, a value beyond the
    // five-bit colours, where a zero fill could pass for colour 0.
    Pixels out(count, 0xEE);
    std::string why;
    if (!DecodeSpriteData(format, data.data(), data.size(), count, out.data(), &why)) {
        if (reason) *reason = why;
        return {};
    }
    return out;
}

struct Pattern {
    const char* name;
    Pixels pixels;
};

// The values stay within 0..31, because RLE5 and LZ5 keep a colour in five bits; a larger one
// could not survive those two formats. The generators have fixed seeds, so a pattern is the same
// on each run.
std::vector<Pattern> FivebitPatterns() {
    Pixels noise;
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i) noise.push_back(static_cast<uint8_t>(rng() % 32));
    // The run lengths sit on both sides of the formats' limits: an RLE8 run ends at 63, an RLE5
    // tail run at 8 and its head at 256, an LZ5 short run at 7 and a long one at 263 (a byte plus
    // 8). A new pattern should keep to such edges.
    return {
        {"one pixel", {5}},
        {"runs of every boundary", Repeat({{1, 1},
                                           {2, 7},
                                           {3, 8},
                                           {4, 9},
                                           {5, 63},
                                           {6, 64},
                                           {7, 65},
                                           {8, 256},
                                           {9, 257},
                                           {10, 263},
                                           {11, 264},
                                           {12, 600}})},
        {"colour 0 runs", Repeat({{0, 300}, {31, 1}, {0, 1}, {31, 2}})},
        {"offset 1 copies", Concat({Repeat({{3, 1}}), Ramp(500, 2)})},
        {"a copy of 256 back", Concat({Pixels(noise.begin(), noise.begin() + 256),
                                       Pixels(noise.begin(), noise.begin() + 256)})},
        {"copies at 1024 and 1025 back", Concat({Pixels(noise.begin(), noise.begin() + 1024),
                                                 Pixels(noise.begin(), noise.begin() + 300),
                                                 Pixels(noise.begin() + 1, noise.begin() + 300)})},
        {"short copies many times (the fourth's cycle)",
         [] {
             Pixels p;
             std::mt19937 r(3);
             for (int i = 0; i < 200; ++i) p.push_back(static_cast<uint8_t>(r() % 32));
             // Short pieces of what came a little before, each followed by a new pixel.
             for (int k = 0; k < 400; ++k) {
                 // The list never has fewer than 200 pixels and back is at most 191, so the index
                 // below cannot fall before the start.
                 const std::size_t back = 2 + r() % 190;  // within the 200 pixels at the start
                 const std::size_t len = 2 + r() % 9;
                 // The size grows with each pixel added, so the source moves on by one as well.
                 // With back 2 and len 5 after 7 8, the copy reads its own output and gives 7 8 7
                 // 8 7.
                 for (std::size_t j = 0; j < len; ++j) p.push_back(p[p.size() - back]);
                 p.push_back(static_cast<uint8_t>(r() % 32));
             }
             return p;
         }()},
        {"copy lengths 2 to 300",
         [] {
             Pixels p = Ramp(64, 32);
             // The lengths run 2, 9, 16 and so on to 296. An LZ5 long copy holds a byte plus 3, at
             // most 258 pixels, so the last six lengths cannot fit in one copy.
             for (int len = 2; len <= 300; len += 7) {
                 // Taken as a separate list before anything is added, since push_back may move the
                 // storage of p and leave iterators into it invalid.
                 const Pixels tail(p.end() - 64, p.end());
                 for (int j = 0; j < len; ++j) p.push_back(tail[static_cast<std::size_t>(j % 64)]);
                 // A pixel of 1..31 parts one copy from the next.
                 p.push_back(static_cast<uint8_t>(len % 31 + 1));
             }
             return p;
         }()},
        {"noise", noise},
    };
}

TEST(SpriteCodecsTest, EveryEncoderGivesBackThePixels) {
    for (const Pattern& pattern : FivebitPatterns()) {
        // Raw is included although it has no size prefix; the three packed formats begin with four
        // bytes of decoded size.
        for (uint8_t format : {kSffRaw, kSffRle8, kSffRle5, kSffLz5}) {
            SCOPED_TRACE(std::string(pattern.name) + " as " + SffFormatName(format));
            std::vector<uint8_t> data;
            EncodeSpriteData(format, pattern.pixels.data(), pattern.pixels.size(), &data);
            EXPECT_EQ(Decode(format, data, pattern.pixels.size()), pattern.pixels);
        }
    }
}

TEST(SpriteCodecsTest, Rle8WritesTheExactBytes) {
    struct Case {
        Pixels pixels;
        // The bytes expected after the four-byte size, which the loop puts in front.
        std::vector<uint8_t> body;
    };
    // A run is 0x40 plus its length, then the value, and other bytes stand for themselves. A lone
    // 0x7F would read as a run head, so it becomes 0x41 0x7F, while 0x80, 0x3F and 0xC0 stay bare.
    // With 63 as the longest run, 127 pixels split into 63, 63 and a bare 9.
    const Case cases[] = {
        {{0x10}, {0x10}},
        {{0x40}, {0x41, 0x40}},  // 0x40..0x7F are always runs
        {{0x7F, 0x80, 0x3F, 0xC0}, {0x41, 0x7F, 0x80, 0x3F, 0xC0}},
        {{5, 5}, {0x42, 5}},
        {Repeat({{9, 63}}), {0x7F, 9}},
        {Repeat({{9, 64}}), {0x7F, 9, 9}},
        {Repeat({{9, 127}}), {0x7F, 9, 0x7F, 9, 9}},
        {Repeat({{0xFF, 3}, {0, 1}}), {0x43, 0xFF, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        EncodeSpriteData(kSffRle8, c.pixels.data(), c.pixels.size(), &data);
        // One byte is enough for the size here, as the longest case has 127 pixels; a case of 256
        // or more needs the second prefix byte filled too.
        const auto size = static_cast<uint8_t>(c.pixels.size());
        std::vector<uint8_t> expected = {size, 0, 0, 0};
        expected.insert(expected.end(), c.body.begin(), c.body.end());
        EXPECT_EQ(data, expected);
        EXPECT_EQ(Decode(kSffRle8, data, c.pixels.size()), c.pixels);
    }
    // 8-bit values round trip whatever they are.
    Pixels all;
    // Run lengths cycle through 1 to 5, so bare values and runs both occur, and the values
    // 0x40..0x7F that look like run heads are among them.
    for (int v = 0; v < 256; ++v)
        all.insert(all.end(), static_cast<std::size_t>(v % 5 + 1), static_cast<uint8_t>(v));
    std::vector<uint8_t> data;
    EncodeSpriteData(kSffRle8, all.data(), all.size(), &data);
    EXPECT_EQ(Decode(kSffRle8, data, all.size()), all);
}

TEST(SpriteCodecsTest, HandWrittenStreamsDecodeAsTheFormatSays) {
    struct Case {
        const char* name;
        uint8_t format;
        std::vector<uint8_t> body;
        Pixels pixels;
    };
    // In RLE5 the head byte is its run less one: 2 gives three pixels of colour 0, then 0x02
    // announces two tail bytes, and 0x25 is colour 5 with 1 in the top three bits, so two pixels.
    // Bit 7 of the count byte means that a head colour follows. In LZ5 a control byte, read from
    // bit 0 up, marks runs with 0 and copies with 1; 0x25 is one pixel of 5, and 0x03 with empty
    // top bits takes its length from the next byte, 2 + 8 = 10.
    const Case cases[] = {
        {"rle5 head of colour 0, two tail bytes",
         kSffRle5,
         {2, 0x02, 0x25, 0x03},
         Repeat({{0, 3}, {5, 2}, {3, 1}})},
        {"rle5 coloured head", kSffRle5, {0, 0x80, 7}, Repeat({{7, 1}})},
        {"lz5 short and long runs", kSffLz5, {0x00, 0x25, 0x03, 2}, Repeat({{5, 1}, {3, 10}})},
        {"lz5 long copy at offset 1024",
         kSffLz5,
         // 1024 pixels of a run of colour 1 (4 runs of 256) then colour 2, then a long copy
         // offset 1024 length 3: ((0xC0 << 2) | 0xFF) + 1 = 1024.
         {0x20, 0x01, 248, 0x01, 248, 0x01, 248, 0x01, 247, 0x22, 0xC0, 0xFF, 0},
         Concat({Repeat({{1, 1023}, {2, 1}}), Repeat({{1, 3}})})},
        {"lz5 four short copies: the fourth's offset from the top bits",
         kSffLz5,
         // Run of 4 distinct pixels (4 short runs), then 4 short copies of length 2. The
         // fourth's offset is 3 (saved byte 2 = bits 1-0 of the fourth = 10b: p = 0x81).
         // Control byte 1: four runs, then copies in bits 4..7.
         {0xF0, 0x21, 0x22, 0x23, 0x24, 0x01, 3, 0x01, 1, 0x01, 0, 0x81},
         {1, 2, 3, 4, 1, 2, 1, 2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto size = static_cast<uint8_t>(c.pixels.size());
        // The size is little-endian and needs its second byte: the offset 1024 case has 1027
        // pixels, 0x0403, stored as 3, 4, 0, 0.
        std::vector<uint8_t> data = {size, static_cast<uint8_t>(c.pixels.size() >> 8), 0, 0};
        data.insert(data.end(), c.body.begin(), c.body.end());
        EXPECT_EQ(Decode(c.format, data, c.pixels.size()), c.pixels);
    }
}

TEST(SpriteCodecsTest, DamagedDataIsRefusedWithAReason) {
    struct Case {
        const char* name;
        uint8_t format;
        std::vector<uint8_t> data;
        // The pixels the caller asks for, kept apart from the size in the data so that the two can
        // disagree, as in the case with 3 stored and 2 wanted.
        std::size_t count;
        const char* reason;
    };
    // Each stream is sound up to one point. In the copy before the start, control 0x02 makes the
    // second packet a copy: 0x21 writes one pixel, then 0x01, 5 asks for six back. In the long
    // copy, 5 + 3 = 8 pixels are to follow the first in a sprite of 4. The RLE5 tail promises two
    // bytes and has one, giving 3 of 5 pixels.
    const Case cases[] = {
        {"no prefix", kSffLz5, {1, 0}, 1, "the data ends before its size"},
        {"wrong size",
         kSffRle8,
         {3, 0, 0, 0, 1, 1, 1},
         2,
         "decoded size 3 is not width x height (2)"},
        {"ends early", kSffRle8, {3, 0, 0, 0, 1, 1}, 3, "the data ends before the pixels do"},
        {"run past the end",
         kSffRle8,
         {2, 0, 0, 0, 0x43, 1},
         2,
         "a run passes the end of the sprite"},
        {"copy before the start",
         kSffLz5,
         {3, 0, 0, 0, 0x02, 0x21, 0x01, 5},
         3,
         "a copy reaches before the first pixel"},
        {"long copy past the end",
         kSffLz5,
         {4, 0, 0, 0, 0x02, 0x21, 0x00, 0, 5},
         4,
         "a copy passes the end of the sprite"},
        {"rle5 ends in the tail",
         kSffRle5,
         {5, 0, 0, 0, 0, 0x02, 0x21},
         5,
         "the data ends before the pixels do"},
        {"raw too short", kSffRaw, {1, 2}, 3, "the data ends before the pixels do"},
        {"png not decoded", kSffPng8, {0}, 1, "png8 sprites are not decoded here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        Pixels out(c.count);
        // Called directly and not through Decode, so the false result itself is checked as well as
        // the text.
        EXPECT_FALSE(
            DecodeSpriteData(c.format, c.data.data(), c.data.size(), c.count, out.data(), &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

// Random sprites of every kind of content: flat areas, outlines, noise, repeated rows.
TEST(SpriteCodecsTest, RandomSpritesRoundTrip) {
    // The seed differs from run to run and goes into the trace, so a failure can be repeated by
    // putting the printed number here.
    const auto seed = static_cast<unsigned>(std::random_device{}());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int sprite = 0; sprite < 200; ++sprite) {
        const int width = 1 + static_cast<int>(rng() % 300);
        const int height = 1 + static_cast<int>(rng() % 40);
        Pixels p(static_cast<std::size_t>(width * height));
        for (std::size_t i = 0; i < p.size(); ++i) {
            // From the second row on, about 60 in 100 pixels repeat the one above, 25 the one
            // before and 15 are new, which makes long copies and runs likely. The first row has
            // nothing above, so there values below 85 repeat the pixel before, and the very first
            // pixel is always new.
            const auto kind = rng() % 100;
            if (i >= static_cast<std::size_t>(width) && kind < 60)
                p[i] = p[i - static_cast<std::size_t>(width)];
            else if (i > 0 && kind < 85)
                p[i] = p[i - 1];
            else
                p[i] = static_cast<uint8_t>(rng() % 32);
        }
        for (uint8_t format : {kSffRle8, kSffRle5, kSffLz5}) {
            std::vector<uint8_t> data;
            EncodeSpriteData(format, p.data(), p.size(), &data);
            ASSERT_EQ(Decode(format, data, p.size()), p)
                << SffFormatName(format) << " sprite " << sprite;
        }
    }
}

}  // namespace

// The writer's bytes against a file spelled out here field by field from the format: a
// mistake made the same way in the writer and the reader is caught. Two palettes (one linked),
// three sprites: raw in the first data block, RLE8 in the second (decompressed on load), and
// one linked to the first.
TEST(SffWriterBytesTest, ASmallFileIsLaidOutAsTheFormatSays) {
    SffContent content;
    SffPaletteNode p;
    p.group = 1;
    p.number = 2;
    p.colourCount = 2;
    content.AddPalette(p, {10, 20, 30, 0, 40, 50, 60, 0});
    // The node is reused, so the linked palette keeps group 1 and the count of 2 colours; only its
    // number and link change.
    p.number = 3;
    p.linkIndex = 0;
    content.AddPalette(p, {});  // linked to palette 0
    SffSpriteNode s;
    s.group = 0;
    s.number = 1;
    s.width = 3;
    s.height = 1;
    s.axisX = -2;
    s.axisY = 5;
    s.format = kSffRaw;
    s.depth = 8;
    content.AddSprite(s, {1, 0, 1});
    s.number = 2;
    s.width = 2;
    s.format = kSffRle8;
    s.paletteIndex = 1;
    // Flag 1 sends this sprite's bytes to the second data block, so its offset in the node table
    // counts from that block and is 0.
    s.flags = 1;
    content.AddSprite(s, {2, 0, 0, 0, 0x42, 7});  // size 2, then two pixels of 7
    // Width, height and depth are left unset on purpose: the expected node has sprite 0's 3 x 1,
    // depth 8 and offset 8, so the writer must take them from the link's target. The axis remains
    // the sprite's own.
    SffSpriteNode linked;
    linked.group = 9;
    linked.number = 9;
    linked.axisX = 4;
    linked.linkIndex = 0;
    content.AddSprite(linked, {});
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(SffFileBytes(&content, &bytes, &error)) << error;

    std::vector<uint8_t> want(512, 0);
    // Writes the low bytes first into space that must already exist, so the nodes are made room
    // for before it is used. An axis of -2 becomes 0xFFFFFFFE as a 32-bit value, and its two low
    // bytes are FE FF.
    auto le = [](std::vector<uint8_t>* v, std::size_t at, uint32_t value, int size) {
        for (int k = 0; k < size; ++k) (*v)[at + k] = static_cast<uint8_t>(value >> (8 * k));
    };
    const char signature[] = "ElecbyteSpr";
    std::memcpy(want.data(), signature, 12);  // with its zero
    want[15] = 2;                             // version 2.00
    want[27] = 2;                             // compatible version 2.00
    // The parts follow each other without gaps: palette nodes at 512, sprite nodes at 544, the
    // first block at 628 with 8 palette bytes and 3 pixels, the second at 639 with 6 bytes, 645 in
    // total.
    const uint32_t palettes = 512, sprites = palettes + 2 * 16, ldata = sprites + 3 * 28;
    const uint32_t ldataLength = 8 + 3, tdata = ldata + ldataLength, tdataLength = 6;
    le(&want, 36, sprites, 4);
    le(&want, 40, 3, 4);
    le(&want, 44, palettes, 4);
    le(&want, 48, 2, 4);
    le(&want, 52, ldata, 4);
    le(&want, 56, ldataLength, 4);
    le(&want, 60, tdata, 4);
    le(&want, 64, tdataLength, 4);
    // Palette nodes: group, number, colours, link, offset in ldata, length.
    const uint32_t paletteNodes[2][6] = {{1, 2, 2, 0, 0, 8}, {1, 3, 2, 0, 0, 0}};
    // The link field is 0 in both nodes, for the palette with its own colours and for the one
    // linked to palette 0; the length of 0 is what marks the link.
    for (const auto& node : paletteNodes) {
        const std::size_t at = want.size();
        want.resize(at + 16);
        const int sizes[] = {2, 2, 2, 2, 4, 4};
        std::size_t field = at;
        for (int k = 0; k < 6; ++k) {
            le(&want, field, node[k], sizes[k]);
            field += static_cast<std::size_t>(sizes[k]);
        }
    }
    // Sprite nodes: group, number, width, height, axis x, axis y, link, format, depth, offset,
    // length, palette, flags.
    const int64_t spriteNodes[3][13] = {{0, 1, 3, 1, -2, 5, 0, 0, 8, 8, 3, 0, 0},
                                        {0, 2, 2, 1, -2, 5, 0, 2, 8, 0, 6, 1, 1},
                                        {9, 9, 3, 1, 4, 0, 0, 0, 8, 8, 0, 0, 0}};
    for (const auto& node : spriteNodes) {
        const std::size_t at = want.size();
        want.resize(at + 28);
        // These widths must add up to the 28 bytes of a sprite node, as the palette widths add up
        // to 16; otherwise the fields would run past the space made for them or leave part of it
        // unfilled.
        const int sizes[] = {2, 2, 2, 2, 2, 2, 2, 1, 1, 4, 4, 2, 2};
        std::size_t field = at;
        for (int k = 0; k < 13; ++k) {
            le(&want, field, static_cast<uint32_t>(node[k]), sizes[k]);
            field += static_cast<std::size_t>(sizes[k]);
        }
    }
    // ldata: palette 0's colours, then the raw sprite; tdata: the RLE8 sprite.
    want.insert(want.end(), {10, 20, 30, 0, 40, 50, 60, 0, 1, 0, 1});
    want.insert(want.end(), {2, 0, 0, 0, 0x42, 7});
    // Comparing the whole file also covers the header bytes left at zero and any extra bytes at
    // the end.
    EXPECT_EQ(bytes, want);
}

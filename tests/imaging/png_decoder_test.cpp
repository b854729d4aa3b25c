/*
 * Encodes generated samples with libpng, decodes them with LoadPngBitmap and compares the pixels
 * with values worked out from the samples. Make() and AddTransparency() build the input,
 * Expected() gives the wanted pixel and CheckDecodes() joins them for the sweep over formats.
 * Further cases cover gamma, a transparent index 0, size limits, stop requests and input that must
 * be refused, some of it assembled from raw chunks by Signature(), Ihdr() and Chunk(). Where a
 * hazard also concerns the palette readers, they are run on the same kind of file.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <zlib.h>
#include <cmath>
#include <cstdio>
#include <vector>

#include "imaging/palette_files.h"
#include "imaging/png_decoder.h"
#include "png_writer.h"
#include "test_support.h"

namespace {

struct Pixel {
    // Same order as the bytes of a bitmap pixel; a is compared only for 32-bit output.
    int b, g, r, a;
};

// Scales a sample to 8 bits. Sixteen-bit values keep their high byte without rounding, so 0x12FF
// gives 0x12. Low depths stretch so that the maximum becomes 255: at depth 4, 5 gives 5 * 255 / 15
// = 85. The division is exact because 1, 3 and 15 all divide 255.
int Widen(int v, int depth) {
    if (depth == 16) return v >> 8;
    if (depth == 8) return v;
    return v * 255 / ((1 << depth) - 1);
}

// Decides whether 32 or 24 bits per pixel are expected. Transparency information in the file is
// enough for 32, even if no pixel uses it.
bool HasAlpha(const PngContent& s) {
    return (s.colorType & PNG_COLOR_MASK_ALPHA) || !s.trnsAlpha.empty() || s.hasTrnsColor;
}

// What pixel (x, y) must become, worked out from the samples alone.
Pixel Expected(const PngContent& s, int x, int y) {
    const int c = Channels(s.colorType);
    // Samples lie row by row with their channels side by side. In an RGB image 3 wide, the green
    // of pixel (1, 2) is at (2 * 3 + 1) * 3 + 1 = 22.
    auto at = [&](int k) { return s.samples[(static_cast<std::size_t>(y) * s.width + x) * c + k]; };
    const int d = s.bitDepth;
    switch (s.colorType) {
        case PNG_COLOR_TYPE_GRAY: {
            int g = Widen(at(0), d);
            // The key is compared with the raw sample, before widening: two 16-bit greys that
            // share a high byte look alike afterwards, yet only the exact match is transparent.
            int a = s.hasTrnsColor && at(0) == s.trnsGrey ? 0 : 255;
            return {g, g, g, a};
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            int g = Widen(at(0), d);
            return {g, g, g, Widen(at(1), d)};
        }
        case PNG_COLOR_TYPE_RGB: {
            // All three channels must match the key; a pixel that differs in one stays opaque.
            bool clear =
                s.hasTrnsColor && at(0) == s.trnsRed && at(1) == s.trnsGreen && at(2) == s.trnsBlue;
            return {Widen(at(2), d), Widen(at(1), d), Widen(at(0), d), clear ? 0 : 255};
        }
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return {Widen(at(2), d), Widen(at(1), d), Widen(at(0), d), Widen(at(3), d)};
        default: {  // palette
            const int i = at(0);
            // The alpha list may be shorter than the palette, and entries past its end are opaque.
            int a = i < static_cast<int>(s.trnsAlpha.size()) ? s.trnsAlpha[i] : 255;
            return {s.palette[3 * i + 2], s.palette[3 * i + 1], s.palette[3 * i], a};
        }
    }
}

// Samples that vary across the image and include every extreme.
PngContent Make(int colorType, int depth, int width, int height) {
    PngContent s;
    s.colorType = colorType;
    s.bitDepth = depth;
    s.width = width;
    s.height = height;
    const int c = Channels(colorType);
    const int maxValue = colorType == PNG_COLOR_TYPE_PALETTE ? (1 << depth) - 1 : (1 << depth) - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < c; ++k) {
                // A multiplicative hash gives varied but repeatable samples. The arithmetic is
                // unsigned so that overflow wraps, and the remainder keeps the value in 0 to
                // maxValue.
                unsigned h = static_cast<unsigned>(x * 73 + y * 151 + k * 37) * 2654435761u;
                int v = static_cast<int>((h >> 7) % static_cast<unsigned>(maxValue + 1));
                // The order matters for width 1, where both conditions hold: the single column
                // ends up at maxValue, not 0.
                if (x == 0) v = 0;
                if (x == width - 1) v = maxValue;
                s.samples.push_back(static_cast<uint16_t>(v));
            }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // One entry per possible index, so no sample can point outside the palette. The casts wrap
        // modulo 256: entry 10 is (114, 145, 53).
        for (int i = 0; i <= maxValue; ++i) {
            s.palette.push_back(static_cast<uint8_t>(i * 37));
            s.palette.push_back(static_cast<uint8_t>(255 - i * 11));
            s.palette.push_back(static_cast<uint8_t>(i * 5 + 3));
        }
    }
    return s;
}

// Call after Make(), since both branches read the samples or palette it filled in. Colour types
// with an alpha channel must not come here.
void AddTransparency(PngContent& s) {
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Fewer entries than the palette: the rest stay opaque.
        const int n = std::max(1, static_cast<int>(s.palette.size() / 3) / 2);
        // The alphas run 0, 50, 100 up to 250 and then wrap, so entry 6 gets 44.
        for (int i = 0; i < n; ++i) s.trnsAlpha.push_back(static_cast<uint8_t>(i * 50 % 256));
    } else {
        s.hasTrnsColor = true;
        // Taking the key from the first pixel guarantees at least one transparent pixel. The
        // remainders below keep the index in range for an image of one or two samples.
        s.trnsGrey = s.samples[0];
        s.trnsRed = s.samples[0];
        s.trnsGreen = s.samples[1 % s.samples.size()];
        s.trnsBlue = s.samples[2 % s.samples.size()];
    }
}

// Writes s, decodes it and checks the sizes, header, stride and every pixel. A failed ASSERT
// leaves only this helper, so the calling loops carry on with the next combination; what names the
// combination in the messages.
void CheckDecodes(const PngContent& s, const std::string& what) {
    TempDir dir;
    const std::string path = dir.File("img.png");
    WritePng(path, s);
    // Neither start value is a possible size, so a size left unwritten is noticed.
    int32_t w = -1, h = -1;
    std::unique_ptr<PreviewBitmap> bmp = LoadPngBitmap(path.c_str(), &w, &h);
    ASSERT_NE(bmp, nullptr) << what;
    EXPECT_EQ(w, s.width) << what;
    EXPECT_EQ(h, s.height) << what;
    const BitmapInfoHeader& hd = bmp->header();
    const int bits = HasAlpha(s) ? 32 : 24;
    EXPECT_EQ(hd.biSize, 40u);
    EXPECT_EQ(hd.biWidth, s.width);
    EXPECT_EQ(hd.biHeight, s.height);
    EXPECT_EQ(hd.biPlanes, 1);
    ASSERT_EQ(hd.biBitCount, bits) << what;
    EXPECT_EQ(hd.biCompression, 0u);
    EXPECT_EQ(hd.biSizeImage + hd.biClrUsed + hd.biClrImportant, 0u);
    // Rows are rounded up to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // 16 bytes for 15 bytes of pixels.
    const std::size_t stride = (static_cast<std::size_t>(bits) * s.width + 31) / 32 * 4;
    ASSERT_EQ(bmp->stride(), stride);
    const int bpp = bits / 8;
    int wrong = 0;
    for (int y = 0; y < s.height; ++y) {
        // The buffer's first row is the image's bottom row.
        const uint8_t* row = bmp->bits() + stride * static_cast<std::size_t>(s.height - 1 - y);
        for (int x = 0; x < s.width; ++x) {
            const Pixel e = Expected(s, x, y);
            const uint8_t* p = row + x * bpp;
            // The bpp test comes first so that p[3] is not read for 24-bit pixels, where it
            // belongs to the next pixel or lies past the row's data.
            const bool ok = p[0] == e.b && p[1] == e.g && p[2] == e.r && (bpp == 3 || p[3] == e.a);
            // The increment runs for every mismatch, but only the first three are printed, so a
            // wholly wrong image does not flood the log.
            if (!ok && ++wrong <= 3)
                ADD_FAILURE() << what << " pixel " << x << "," << y << ": got " << int(p[0]) << ","
                              << int(p[1]) << "," << int(p[2]) << "," << (bpp == 4 ? int(p[3]) : -1)
                              << " want " << e.b << "," << e.g << "," << e.r << "," << e.a;
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

}  // namespace

TEST(PngDecoder, EveryColourTypeAndDepth) {
    struct Kind {
        int colorType;
        std::vector<int> depths;
        // False for the types with an alpha channel, because PNG forbids a tRNS chunk there.
        bool canHaveTrns;
    };
    const Kind kinds[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true}, {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
        {PNG_COLOR_TYPE_RGB, {8, 16}, true},           {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},
    };
    for (const Kind& k : kinds) {
        for (int depth : k.depths) {
            for (bool trns : {false, true}) {
                if (trns && !k.canHaveTrns) continue;
                for (bool interlaced : {false, true}) {
                    // These widths leave the last byte of a row partly used at low depths: 17
                    // one-bit samples take 3 bytes. At width 1, three of the seven interlace
                    // passes contain no pixels.
                    for (int width : {1, 3, 5, 17}) {
                        PngContent s = Make(k.colorType, depth, width, 7);
                        s.interlaced = interlaced;
                        if (trns) AddTransparency(s);
                        CheckDecodes(s, "type " + std::to_string(k.colorType) + " depth " +
                                            std::to_string(depth) + (trns ? " tRNS" : "") +
                                            (interlaced ? " interlaced" : "") + " width " +
                                            std::to_string(width));
                    }
                }
            }
        }
    }
}

TEST(PngDecoder, WidthThreeRowsAreTwelveBytesApartWithZeroPadding) {
    PngContent s = Make(PNG_COLOR_TYPE_RGB, 8, 3, 2);
    TempDir dir;
    WritePng(dir.File("w3.png"), s);
    auto bmp = LoadPngBitmap(dir.File("w3.png").c_str());
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->stride(), 12u);
    EXPECT_EQ(bmp->sizeBytes(), 24u);
    // Three pixels fill bytes 0 to 8 of a row; bytes 9 to 11 are the padding.
    for (int row = 0; row < 2; ++row)
        for (int k = 9; k < 12; ++k) EXPECT_EQ(bmp->bits()[row * 12 + k], 0);
    // Bottom row first: buffer row 0 holds image row 1.
    EXPECT_EQ(bmp->bits()[2], s.samples[9]);
}

TEST(PngDecoder, GammaFromTheFile) {
    // gAMA 1.0 against a 2.2 screen brightens mid tones; no gAMA (0.45455) changes nothing.
    PngContent s = Make(PNG_COLOR_TYPE_RGB, 8, 16, 4);
    TempDir dir;
    WritePng(dir.File("plain.png"), s);
    s.gamma = 1.0;
    WritePng(dir.File("linear.png"), s);
    auto plain = LoadPngBitmap(dir.File("plain.png").c_str());
    auto linear = LoadPngBitmap(dir.File("linear.png").c_str());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(linear, nullptr);
    int changed = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) {
            for (int k = 0; k < 3; ++k) {
                // Byte k counts from blue and the samples count from red, so 2 - k picks the
                // matching one.
                const int v = s.samples[(static_cast<std::size_t>(y) * 16 + x) * 3 + (2 - k)];
                // Gamma 1.0 data shown at 2.2 needs the exponent 1 / 2.2: a sample of 128 becomes
                // 186. The comparison below allows one step either way for rounding.
                const int want =
                    static_cast<int>(std::floor(255.0 * std::pow(v / 255.0, 1.0 / 2.2) + 0.5));
                const int got = linear->TopDownRow(y)[x * 3 + k];
                EXPECT_NEAR(got, want, 1) << x << "," << y << "," << k;
                EXPECT_EQ(plain->TopDownRow(y)[x * 3 + k], v);
                if (got != v) ++changed;
            }
        }
    }
    // Of the 192 bytes, the 24 in the first and last columns are 0 or 255, which gamma leaves
    // alone, so at most 168 can change.
    EXPECT_GT(changed, 100);
}

// Colour 0 transparent: the same colours as the plain decode (gamma, low bit depths,
// interlacing, the file's own transparency of other entries), colour 0's alpha 0.
TEST(PngDecoder, IndexZeroTransparentKeepsEveryOtherColour) {
    TempDir dir;
    for (const int depth : {1, 4, 8})
        for (const bool interlaced : {false, true})
            for (const double gamma : {0.0, 1.0}) {
                SCOPED_TRACE(std::to_string(depth) + (interlaced ? " interlaced" : "") +
                             (gamma > 0 ? " gamma 1" : ""));
                PngContent s;
                s.width = 13;
                s.height = 5;
                s.colorType = PNG_COLOR_TYPE_PALETTE;
                s.bitDepth = depth;
                s.interlaced = interlaced;
                s.gamma = gamma;
                const int colours = 1 << depth;
                for (int i = 0; i < colours; ++i)
                    s.palette.insert(s.palette.end(), {uint8_t(i * 37 + 3), uint8_t(i * 11 + 100),
                                                       uint8_t(250 - i)});
                // At depth 1 the palette has two colours, too few for three alpha values.
                if (depth > 1) s.trnsAlpha = {255, 255, 128};  // entry 2 half transparent
                // 65 is 13 * 5. Since 7 is odd and the colour count is a power of two, the indexes
                // step through the palette without early repeats; at depth 4 all 16 appear.
                for (int k = 0; k < 65; ++k) s.samples.push_back(uint16_t((k * 7) % colours));
                WritePng(dir.File("p.png"), s);
                const auto plain = LoadPngBitmap(dir.File("p.png").c_str());
                // The last argument asks for index 0 to be transparent; the four null pointers
                // skip the sizes, the reason and the stop flag.
                const auto zero = LoadPngBitmap(dir.File("p.png").c_str(), nullptr, nullptr,
                                                nullptr, nullptr, true);
                ASSERT_NE(plain, nullptr);
                ASSERT_NE(zero, nullptr);
                ASSERT_EQ(zero->bitCount(), 32);
                // The plain decode has 3 bytes per pixel at depth 1, where the file has no alpha
                // list, and 4 otherwise. The other bitmap has 4 in both cases.
                const int step = plain->bitCount() / 8;
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < 13; ++x) {
                        const int index = s.samples[std::size_t(y * 13 + x)];
                        const uint8_t* want = plain->TopDownRow(y) + x * step;
                        const uint8_t* got = zero->TopDownRow(y) + x * 4;
                        EXPECT_EQ(got[0], want[0]) << x << "," << y;
                        EXPECT_EQ(got[1], want[1]) << x << "," << y;
                        EXPECT_EQ(got[2], want[2]) << x << "," << y;
                        // Index 0 overrides the file's own alpha of 255. Other pixels keep the
                        // alpha of the plain decode, so index 2 stays at 128, or get 255 when that
                        // decode has none.
                        const int alpha = index == 0 ? 0 : step == 4 ? want[3] : 255;
                        EXPECT_EQ(got[3], alpha) << x << "," << y << " index " << index;
                    }
            }
}

TEST(PngDecoder, BadInputGivesNoBitmapAndLeavesTheSizesAlone) {
    TempDir dir;
    const std::string good = PngBytes(Make(PNG_COLOR_TYPE_RGB_ALPHA, 8, 40, 40));
    std::string badCrc = good;
    // The signature takes 8 bytes and the IHDR chunk 25, so the chunk ends at offset 33 and its
    // CRC fills 29 to 32. This flips bits in the last of those, 32.
    badCrc[33 - 4 + 3] ^= 0x55;  // the IHDR chunk's CRC
    std::string badData = good;
    badData[good.size() / 2] ^= 0x7F;  // inside the compressed image data
    // The cuts fall at different stages: 8 bytes are the signature, 20 end inside the IHDR chunk,
    // and removing 12 drops the empty IEND chunk with all image data intact.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "this is not a png\n"},
        {"signature only", good.substr(0, 8)},
        {"cut in the header", good.substr(0, 20)},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut before the end chunk", good.substr(0, good.size() - 12)},
        {"corrupted CRC", badCrc},
        {"corrupted data", badData},
    };
    for (const auto& [what, bytes] : cases) {
        const std::string path = dir.File("bad.png");
        WriteBytes(path, bytes);
        // Some of these files have a readable header, yet the caller's sizes must stay as they
        // were: they are set only when a bitmap is returned.
        int32_t w = 77, h = 88;
        EXPECT_EQ(LoadPngBitmap(path.c_str(), &w, &h), nullptr) << what;
        EXPECT_EQ(w, 77) << what;
        EXPECT_EQ(h, 88) << what;
    }
    int32_t w = 77;
    EXPECT_EQ(LoadPngBitmap(dir.File("missing.png").c_str(), &w), nullptr);
    EXPECT_EQ(LoadPngBitmap(dir.path().c_str(), &w), nullptr) << "a folder";
    EXPECT_EQ(w, 77);
}

namespace {

// Appends the most significant byte first, as PNG requires: 1000000000 becomes 3B 9A CA 00.
void PutBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// One chunk with its length and CRC.
std::string Chunk(const char* type, const std::string& data) {
    std::string out;
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so those two are joined first. The
    // type is read as exactly four characters.
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutBigEndian(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                  static_cast<uInt>(body.size()))));
    return out;
}

std::string Signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

std::string Ihdr(uint32_t width, uint32_t height, int depth, int colorType) {
    std::string data;
    PutBigEndian(data, width);
    PutBigEndian(data, height);
    data += static_cast<char>(depth);
    data += static_cast<char>(colorType);
    // Compression, filter and interlace methods, all zero; they bring the data to the 13 bytes an
    // IHDR chunk must have.
    data += std::string(3, '\0');
    return Chunk("IHDR", data);
}

// A valid PNG of zero samples, written row by row (no sample table in memory).
void WriteBlankPng(const std::string& path, uint32_t width, uint32_t height, int depth,
                   int colorType, bool withTrns = false) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, depth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color entries[2] = {{1, 2, 3}, {4, 5, 6}};
        png_set_PLTE(png, info, entries, 2);
        png_byte alpha[1] = {0};
        // One alpha value of 0 makes entry 0, and with it every pixel, transparent, which forces
        // 32-bit output. It has to be set before png_write_info.
        if (withTrns) png_set_tRNS(png, info, alpha, 1, nullptr);
    }
    png_write_info(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info), 0);
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

}  // namespace

TEST(PngDecoder, ImagesBeyondTheLimitsGiveNoBitmap) {
    TempDir dir;
    const std::string path = dir.File("big.png");
    // The widest image allowed decodes; one pixel more does not.
    WriteBlankPng(path, 16384, 1, 8, PNG_COLOR_TYPE_RGB);
    int32_t w = 0;
    auto ok = LoadPngBitmap(path.c_str(), &w);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(w, 16384);
    WriteBlankPng(path, 16385, 1, 8, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(LoadPngBitmap(path.c_str()), nullptr) << "too wide";
    WriteBlankPng(path, 1, 16385, 8, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(LoadPngBitmap(path.c_str()), nullptr) << "too tall";
    // Both sides allowed, but 32-bit pixels come to 64 KiB more than 512 MiB: a file of
    // 1-bit samples that takes some kilobytes on disk.
    WriteBlankPng(path, 16384, 8193, 1, PNG_COLOR_TYPE_PALETTE, true);
    std::string reason;
    EXPECT_EQ(LoadPngBitmap(path.c_str(), nullptr, nullptr, &reason), nullptr) << "too many bytes";
    EXPECT_EQ("larger than 16384 x 16384 pixels or 512 MiB", reason);
}

TEST(PngDecoder, AStopRequestEndsTheDecodeAndTheHeaderGivesThePixelCount) {
    TempDir dir;
    const std::string path = dir.File("frame.png");
    WriteSolidRgbPng(path, 30, 20, 1, 2, 3);
    std::atomic<bool> stop{false};
    std::string reason;
    EXPECT_NE(LoadPngBitmap(path.c_str(), nullptr, nullptr, &reason, &stop), nullptr);
    // Set before the call, so the outcome does not depend on timing.
    stop = true;
    EXPECT_EQ(LoadPngBitmap(path.c_str(), nullptr, nullptr, &reason, &stop), nullptr);
    EXPECT_EQ(reason, "stopped");
    EXPECT_EQ(PngHeaderPixels(path.c_str()), 600);
    // A signature with no IHDR chunk after it gives -1, as a missing file does.
    WriteBytes(path, "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(PngHeaderPixels(path.c_str()), -1);
    EXPECT_EQ(PngHeaderPixels(dir.File("none.png").c_str()), -1);
}

TEST(PngDecoder, WrongAdler32GivesNoBitmap) {
    TempDir dir;
    std::string bytes = PngBytes(Make(PNG_COLOR_TYPE_RGB, 8, 16, 16));
    const std::size_t at = bytes.find("IDAT");
    ASSERT_NE(at, std::string::npos);
    // With the stream split over several chunks, the last byte of the first one would not belong
    // to the Adler-32.
    ASSERT_EQ(bytes.find("IDAT", at + 4), std::string::npos) << "one IDAT chunk";
    // The chunk length is the big-endian number just before the type. Each byte goes through
    // uint8_t first, since a negative char would spread its sign into the higher bits.
    const uint32_t length = (uint32_t(uint8_t(bytes[at - 4])) << 24) |
                            (uint32_t(uint8_t(bytes[at - 3])) << 16) |
                            (uint32_t(uint8_t(bytes[at - 2])) << 8) | uint8_t(bytes[at - 1]);
    std::string data = bytes.substr(at + 4, length);
    data.back() ^= 0x01;  // the last byte of the zlib stream's Adler-32
    // Chunk() computes a new CRC, which leaves the Adler-32 as the only thing wrong. The tail
    // begins after the old type, data and CRC.
    const std::string damaged =
        bytes.substr(0, at - 4) + Chunk("IDAT", data) + bytes.substr(at + 4 + length + 4);
    ASSERT_EQ(damaged.size(), bytes.size());
    WriteBytes(dir.File("adler.png"), damaged);
    EXPECT_EQ(LoadPngBitmap(dir.File("adler.png").c_str()), nullptr);
    // The undamaged bytes must decode, which ties the refusal above to the changed byte.
    WriteBytes(dir.File("good.png"), bytes);
    EXPECT_NE(LoadPngBitmap(dir.File("good.png").c_str()), nullptr);
}

TEST(PngDecoder, HugeAncillaryChunksTakeNoMemory) {
    TempDir dir;
    for (const char* type :
         {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT", "eXIf", "iCCP", "prVt"}) {
        // A 61-byte file whose chunk claims a gigabyte.
        std::string bytes = Signature() + Ihdr(4, 4, 8, PNG_COLOR_TYPE_RGB);
        PutBigEndian(bytes, 1000000000u);
        bytes += type;
        // Signature and IHDR take 33 bytes, length and type 8 more, so 20 filler bytes follow
        // where a gigabyte is claimed.
        bytes += std::string(61 - bytes.size(), 'a');
        ASSERT_EQ(bytes.size(), 61u);
        const std::string path = dir.File("text.png");
        WriteBytes(path, bytes);
        // The decoder and the palette reader each run in a child whose peak memory is read.
        for (int reader = 0; reader < 2; ++reader) {
            // The child's result is 0 when the file is refused and 1 when it is accepted.
            const long peakKiB = ChildPeakKiB([&] {
                if (reader == 0) return LoadPngBitmap(path.c_str()) == nullptr ? 0 : 1;
                PaletteImage palette;
                return ReadPngPalette(path.c_str(), &palette) < 0 ? 0 : 1;
            });
            // The limit is 256 MiB in KiB, 262144; a buffer of the claimed size, once touched,
            // would need about 976563.
            EXPECT_LT(peakKiB, 256 * 1024) << type << (reader == 0 ? " decoder" : " palette");
        }
    }
}

TEST(PngDecoder, FifoIsRefusedWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.File("fifo.png");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LoadPngBitmap(fifo.c_str()), nullptr);
    PaletteImage p;
    EXPECT_EQ(ReadPngPalette(fifo.c_str(), &p), -1);
    for (const char* name : {"fifo.act", "fifo.pcx", "fifo.png"}) {
        const std::string path = dir.File(name);
        // fifo.png exists from above, and a second mkfifo on it would fail. Comparing with a
        // std::string compares the text, not the pointers.
        if (name != std::string("fifo.png")) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        }
        EXPECT_EQ(ReadPaletteFile(path.c_str(), &p), -2) << name;
    }
    // This device never reaches an end, so it must be turned away, not read through.
    EXPECT_EQ(LoadPngBitmap("/dev/zero"), nullptr);
}

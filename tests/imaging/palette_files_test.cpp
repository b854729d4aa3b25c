/*
 * Writes small palette files into temporary directories and checks what ReadPaletteFile makes of
 * them: 1 with the entries filled in, 0 when the file opens but holds no palette, -2 when it
 * cannot be read as its type, -1 when the extension is not handled. ACT, PCX and raw-triplet cases
 * share the bytes of Table(), while the PNG cases build their input with WritePng. ExpectEntry
 * compares in the stored order, blue first, although the files hold red first.
 */
#include <gtest/gtest.h>
#include <cstring>

#include <png.h>
#include <filesystem>

#include "imaging/palette_files.h"
#include "png_writer.h"
#include "test_support.h"

namespace {

// 768 bytes of triplets; triplet i is (i, 255 - i, i / 2) unless given.
std::string Table() {
    std::string t;
    for (int i = 0; i < 256; ++i) {
        // The three channels follow different ramps, so a swapped channel or shifted index changes
        // the compared values: triplet 10 is (10, 245, 5).
        t += static_cast<char>(i);
        t += static_cast<char>(255 - i);
        t += static_cast<char>(i / 2);
    }
    return t;
}

void ExpectEntry(const PaletteImage& p, int i, int b, int g, int r) {
    EXPECT_EQ(p.entries[i][0], b) << "entry " << i;
    EXPECT_EQ(p.entries[i][1], g) << "entry " << i;
    EXPECT_EQ(p.entries[i][2], r) << "entry " << i;
    // The fourth byte must be zero in each entry, whatever the source format.
    EXPECT_EQ(p.entries[i][3], 0) << "entry " << i;
}

}  // namespace

TEST(PaletteFiles, ActIsReadBackwards) {
    TempDir dir;
    std::string table = Table();
    table[0] = '\xFF';
    table[1] = 0;
    table[2] = 0;  // first triplet red
    for (const char* name : {"pal.act", "PAL.ACT", "x.Act"}) {
        WriteBytes(dir.File(name), table);
        PaletteImage p;
        ASSERT_EQ(ReadPaletteFile(dir.File(name).c_str(), &p), 1) << name;
        // Triplet 0 lands in the last entry. It no longer follows the Table() formula, so the loop
        // below stops at entry 254.
        ExpectEntry(p, 255, 0, 0, 255);
        for (int i = 0; i < 255; ++i) {
            const int t = 255 - i;  // entry i from triplet 255 - i
            // Entry 0 comes from triplet 255, which is (255, 0, 127), so it must read b 127, g 0,
            // r 255.
            ExpectEntry(p, i, t / 2, 255 - t, t);
        }
    }
    // The length must be exactly 768: both 772 and 767 bytes give -2, the same result as a missing
    // file.
    WriteBytes(dir.File("long.act"), table + "abcd");
    WriteBytes(dir.File("short.act"), table.substr(0, 767));
    PaletteImage p;
    EXPECT_EQ(ReadPaletteFile(dir.File("long.act").c_str(), &p), -2);
    EXPECT_EQ(ReadPaletteFile(dir.File("short.act").c_str(), &p), -2);
    EXPECT_EQ(ReadPaletteFile(dir.File("none.act").c_str(), &p), -2);
}

TEST(PaletteFiles, PcxTrailingPalette) {
    TempDir dir;
    const std::string image(1000, '\x01');
    WriteBytes(dir.File("a.pcx"), image + '\x0C' + Table());
    PaletteImage p;
    ASSERT_EQ(ReadPaletteFile(dir.File("a.pcx").c_str(), &p), 1);
    // Unlike the ACT case, triplet i goes to entry i.
    for (int i = 0; i < 256; ++i) ExpectEntry(p, i, i / 2, 255 - i, i);
    // Exactly 769 bytes reads too.
    WriteBytes(dir.File("b.PCX"), '\x0C' + Table());
    EXPECT_EQ(ReadPaletteFile(dir.File("b.PCX").c_str(), &p), 1);

    WriteBytes(dir.File("marker10.pcx"), image + '\x0A' + Table());
    EXPECT_EQ(ReadPaletteFile(dir.File("marker10.pcx").c_str(), &p), 0);
    // Every byte equals the marker, but 500 bytes cannot hold a marker plus 768 bytes, so there is
    // no palette.
    WriteBytes(dir.File("small.pcx"), std::string(500, '\x0C'));
    EXPECT_EQ(ReadPaletteFile(dir.File("small.pcx").c_str(), &p), 0);
    EXPECT_EQ(ReadPaletteFile(dir.File("missing.pcx").c_str(), &p), -2);
    std::filesystem::create_directory(dir.File("folder.pcx"));
    EXPECT_EQ(ReadPaletteFile(dir.File("folder.pcx").c_str(), &p), -2);
}

TEST(PaletteFiles, PngPlte) {
    TempDir dir;
    PngContent s;
    s.width = 4;
    s.height = 1;
    s.colorType = PNG_COLOR_TYPE_PALETTE;
    s.bitDepth = 4;
    s.samples = {0, 5, 10, 15};
    for (int i = 0; i < 16; ++i) {
        s.palette.push_back(static_cast<uint8_t>(i * 16));
        s.palette.push_back(static_cast<uint8_t>(i));
        s.palette.push_back(static_cast<uint8_t>(200 - i));
    }
    WritePng(dir.File("hero.Png"), s);
    PaletteImage p;
    ASSERT_EQ(ReadPaletteFile(dir.File("hero.Png").c_str(), &p), 1);
    for (int i = 0; i < 16; ++i) ExpectEntry(p, i, 200 - i, i, i * 16);
    // Entries past the 16 in the PLTE chunk are filled with white.
    for (int i = 16; i < 256; ++i) ExpectEntry(p, i, 255, 255, 255);
    // ReadPngPalette returns the number of colours, where ReadPaletteFile returns just 1.
    EXPECT_EQ(ReadPngPalette(dir.File("hero.Png").c_str(), &p), 16);

    // A true-colour PNG without PLTE has no palette; with a suggested PLTE it has one.
    PngContent rgb;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    rgb.samples = {1, 2, 3};
    WritePng(dir.File("rgb.png"), rgb);
    EXPECT_EQ(ReadPaletteFile(dir.File("rgb.png").c_str(), &p), 0);
    rgb.palette = {9, 8, 7};
    WritePng(dir.File("suggested.png"), rgb);
    EXPECT_EQ(ReadPaletteFile(dir.File("suggested.png").c_str(), &p), 1);
    ExpectEntry(p, 0, 7, 8, 9);
    ExpectEntry(p, 1, 255, 255, 255);

    WriteBytes(dir.File("x.png"), "not a png at all");
    EXPECT_EQ(ReadPaletteFile(dir.File("x.png").c_str(), &p), -2);
    // The PNG reader's own failure code is -1; ReadPaletteFile reports -2 here, as it uses -1 for
    // unknown extensions.
    EXPECT_EQ(ReadPngPalette(dir.File("x.png").c_str(), &p), -1);
    EXPECT_EQ(ReadPaletteFile(dir.File("missing.png").c_str(), &p), -2);
}

TEST(PaletteFiles, ExtensionIsTakenFromTheWholePath) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("pal.old"));
    WriteBytes(dir.File("pal.old/hero"), Table());
    WriteBytes(dir.File("a.png.bak"), Table());
    WriteBytes(dir.File("b.bmp"), Table());
    WriteBytes(dir.File("noext"), Table());
    WriteBytes(dir.File("x.png2"), Table());
    std::filesystem::create_directories(dir.File("d.act"));
    // The contents are a valid table, so the path alone causes the refusal: after the last dot
    // comes "act/table", not "act".
    WriteBytes(dir.File("d.act/table"), Table());
    PaletteImage p;
    for (const char* name : {"pal.old/hero", "a.png.bak", "b.bmp", "x.png2", "d.act/table"})
        EXPECT_EQ(ReadPaletteFile(dir.File(name).c_str(), &p), -1) << name;
    EXPECT_EQ(ReadPaletteFile("noext", &p), -1);
    EXPECT_EQ(ReadPaletteFile("", &p), -1);
}

TEST(PaletteFiles, TriplesAndCopy) {
    const std::string t = Table();
    PaletteImage a, b;
    RgbTriplesToPaletteImage(reinterpret_cast<const uint8_t*>(t.data()), &a);
    for (int i = 0; i < 256; ++i) ExpectEntry(a, i, i / 2, 255 - i, i);
    // The fill differs from the source, so a byte left uncopied makes memcmp fail.
    std::memset(&b, 0x33, sizeof b);
    CopyPaletteImage(&a, &b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// Importing a sprite file as a project: files made by velmora-sffmake are imported, the
// project is exported and built again by velmora-sffmake, and the two files must hold the
// same sprites, palettes and links. Files that cannot be imported leave nothing behind.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "export/project_export.h"
#include "imaging/png_encoder.h"
#include "imaging/png_indices.h"
#include "platform/file_write.h"
#include "platform/folder_listing.h"
#include "platform/little_endian.h"
#include "sff/format/sff_writer.h"
#include "sff/format/sprite_codecs.h"
#include "sff/project/import_plan.h"
#include "sff/project/sff_import.h"
#include "sff/sff_fixtures.h"

namespace {

std::vector<std::string> FolderEntries(const std::string& folder) {
    return ListMatching(folder + "/*");
}

// Runs an import with a control of its own, so a caller can neither cancel it nor watch its
// progress; tests that need either call ImportSff directly. The summary may be left out.
SffImportResult Import(const std::string& sff, const std::string& folder, std::string* reason,
                       SffImportSummary* summary = nullptr, unsigned threads = 0) {
    SffImportControl control;
    SffImportSummary ignored;
    return ImportSff(sff, folder, threads, &control, summary ? summary : &ignored, reason);
}

// Same nodes, pixels, colours and links; the bytes of the data may differ.
void ExpectSameContent(const SffFile& a, const SffFile& b) {
    // The sizes are asserted because the loops below index b with a's count. A failed ASSERT
    // returns from this helper only; the calling test goes on.
    ASSERT_EQ(a.palettes.size(), b.palettes.size());
    for (std::size_t i = 0; i < a.palettes.size(); ++i) {
        SCOPED_TRACE("palette " + std::to_string(i));
        const SffPaletteNode &x = a.palettes[i], &y = b.palettes[i];
        EXPECT_EQ(x.group, y.group);
        EXPECT_EQ(x.number, y.number);
        // A length of 0 marks a link. Only being a link or not is compared, since two encodings of
        // the same data may differ in length.
        EXPECT_EQ(x.length == 0, y.length == 0);
        // The link target counts only when both nodes are links; where just one is, the line above
        // has already failed.
        if (x.length == 0 && y.length == 0) {
            EXPECT_EQ(x.linkIndex, y.linkIndex);
        }
        const Bytes cx = SffPaletteColours(a, i), cy = SffPaletteColours(b, i);
        ASSERT_EQ(cx.size(), cy.size());
        // Colours are four bytes each, and the first three are compared; a difference in the
        // fourth byte is let through.
        for (std::size_t k = 0; k < cx.size(); k += 4)
            EXPECT_TRUE(std::equal(&cx[k], &cx[k] + 3, &cy[k])) << "colour " << k / 4;
    }
    ASSERT_EQ(a.sprites.size(), b.sprites.size());
    for (std::size_t i = 0; i < a.sprites.size(); ++i) {
        SCOPED_TRACE("sprite " + std::to_string(i));
        const SffSpriteNode &x = a.sprites[i], &y = b.sprites[i];
        EXPECT_EQ(x.group, y.group);
        EXPECT_EQ(x.number, y.number);
        EXPECT_EQ(x.width, y.width);
        EXPECT_EQ(x.height, y.height);
        EXPECT_EQ(x.axisX, y.axisX);
        EXPECT_EQ(x.axisY, y.axisY);
        EXPECT_EQ(x.paletteIndex, y.paletteIndex);
        EXPECT_EQ(x.length == 0, y.length == 0);
        if (x.length == 0 && y.length == 0) {
            EXPECT_EQ(x.linkIndex, y.linkIndex);
        }
        // Pixels decodes through links, so a linked sprite is compared by the picture it ends up
        // showing, whatever format either file stores it in.
        EXPECT_EQ(Pixels(a, i), Pixels(b, i));
    }
}

// Gives each test a fresh temporary folder with a set of source pictures and palettes in src. The
// project folder is only named here, not made, so that an import has to create it.
class SffImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(src_.c_str(), 0777), 0);
        // a.png: 4 x 3, indices 0..11; big.png and its copy: 8 x 6 over all 256 colours;
        // five.png: a 6 x 4 picture in colours 224..255 framed by colour 0.
        Bytes a(12), big(48), five(24, 0);
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i);
        // 37 is odd, so the 48 indices are all different although they wrap at 256: i = 6 gives
        // 222 and i = 7 gives 259 - 256 = 3.
        for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 37 % 256);
        // Fills a 3 x 2 block with six different colours, 229 to 234: y = 1, x = 2 sets pixel 8 to
        // 224 + 3 + 2 = 229, and y = 2, x = 4 sets pixel 16 to 234.
        for (int y = 1; y <= 2; ++y)
            for (int x = 2; x <= 4; ++x)
                five[static_cast<std::size_t>(y * 6 + x)] = static_cast<uint8_t>(224 + y * 3 + x);
        WriteIndexedPng(Src("a.png"), 4, 3, a, Table(1));
        WriteIndexedPng(Src("big.png"), 8, 6, big, Table(2));
        WriteIndexedPng(Src("big2.png"), 8, 6, big, Table(2));
        WriteIndexedPng(Src("five.png"), 6, 4, five, Table(3));
        // The odd width makes each row carry a padding byte, and 200 and 250 need the PCX escape
        // for bytes of 0xC0 and more, so reading this file exercises both.
        WritePcx(Src("st.pcx"), 5, 3, {0, 1, 2, 3, 200, 5, 6, 7, 8, 9, 10, 11, 12, 13, 250},
                 Table(9));
        const Bytes act = Table(4);
        WriteBytes(Src("hero.act"), std::string(act.begin(), act.end()));
        // This file and pal.png are there for their colour tables; the single pixel just makes
        // them complete pictures.
        WritePcx(Src("pal.pcx"), 1, 1, {0}, Table(5));
        WriteIndexedPng(Src("pal.png"), 1, 1, {0}, Table(6));
        Bytes grey(12);
        for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i);
        // The table is empty because WriteIndexedPng stores a palette for colour type 3 only.
        WriteIndexedPng(Src("grey.png"), 4, 3, grey, {}, PNG_COLOR_TYPE_GRAY);
    }
    std::string Src(const std::string& name) const { return src_ + "/" + name; }

    // Builds the definition with velmora-sffmake into src/hero.sff and reads it.
    SffFile MakeOriginal(const std::string& definition) {
        // The tool takes the name of its result from the definition, so the definition must set
        // filename = hero.sff for the read below to find it. A second call in the same test
        // replaces both files.
        WriteBytes(Src("hero.def"), definition);
        const ProgramRun run = Sffmake(src_, "-q hero.def");
        EXPECT_EQ(run.status, 0) << run.output;
        return ReadBack(Src("hero.sff"));
    }
    static SffFile ReadBack(const std::string& path) {
        // The checks here and in MakeOriginal are EXPECT, as ASSERT cannot be used in a function
        // that returns a value. After a failure the caller still gets an SffFile and goes on.
        SffFile f;
        std::string reason;
        EXPECT_TRUE(ReadSffFile(path, &f, &reason)) << path << ": " << reason;
        return f;
    }

    // Must stay the first member: members are initialised in the order of their declaration, and
    // the two paths below are made from it.
    TempDir dir_;
    std::string src_ = dir_.File("src");
    std::string project_ = dir_.File("project");
};

struct RoundTripCase {
    const char* name;
    const char* definition;  // after "[Output]\nfilename = hero.sff\n"
    // Where this is false, only the content is compared, not the bytes, formats or flags.
    bool sameBytes;          // one format a depth and uniform options: the very same file
};

TEST_F(SffImportTest, ImportedProjectsBuildTheSameFileAgain) {
    // The definitions set options in steps, and an option holds for the sprites listed after it.
    // In the last case one sprite is LZ5 and two are RLE5, so a project with a single five-bit
    // format cannot give every sprite its old encoding back; its bytes are therefore not compared.
    const RoundTripCase cases[] = {
        {"eight-bit, own palettes after the given ones, a link to a sprite of another palette",
         "[Option]\nsprite.compress.8 = rle8\n[Pal]\n1,1,big.png,0,255\n"
         "[Option]\nsprite.usepal = -1\n[Sprite]\n9000,0,big.png,10,20\n9000,1,st.pcx,0,0\n"
         "[Option]\nsprite.usepal = 1,1\n[Sprite]\n0,0,big.png,-5,-7\n1,0,grey.png,2,2\n",
         true},
        {"five-bit LZ5 on load, links, numbers and axes at both ends of their range",
         "[Option]\nsprite.compress.5 = lz5\nsprite.decompressonload = 1\n"
         "[Pal]\n1,1,hero.act,224,255\n[Option]\nsprite.usepal = 1,1\n"
         "sprite.removecolors = 1,224\n[Sprite]\n-32768,-32768,five.png,-32768,32767\n"
         "32767,32767,five.png,32767,-32768\n0,0,five.png,0,0 ? crop = 1,1,4,2\n",
         true},
        {"five-bit RLE5, palettes from PCX and PNG files, a linked palette used",
         "[Option]\nsprite.compress.5 = rle5\n[Pal]\n1,1,pal.pcx,0,31\n1,2,pal.pcx,0,31\n"
         "2,1,pal.png,0,15\n[Option]\nsprite.usepal = 1,2\n[Sprite]\n0,0,a.png,1,1\n"
         "[Option]\nsprite.usepal = 2,1\n[Sprite]\n0,1,a.png,3,3 ? crop = 0,0,3,1\n",
         true},
        {"raw, links by bytes, autocrop, ACT palettes of two ranges",
         "[Option]\nsprite.compress.5 = none\nsprite.compress.8 = none\n"
         "sprite.detectduplicates = 1\nsprite.autocrop = 1\n[Pal]\n1,1,hero.act,0,255\n"
         "3,3,hero.act,224,255\n[Option]\nsprite.usepal = 1,1\n[Sprite]\n0,0,big.png,0,0\n"
         "0,1,big2.png,0,0\n[Option]\nsprite.usepal = 3,3\nsprite.removecolors = 1,224\n"
         "[Sprite]\n1,0,five.png,2,2\n",
         true},
        {"five-bit formats mixed: the one most sprites use is chosen",
         "[Pal]\n1,1,hero.act,224,255\n[Option]\nsprite.usepal = 1,1\n"
         "sprite.removecolors = 1,224\nsprite.compress.5 = lz5\n[Sprite]\n0,0,five.png,0,0\n"
         "[Option]\nsprite.compress.5 = rle5\nsprite.decompressonload = 1\n[Sprite]\n"
         "0,1,five.png,0,0 ? crop = 0,0,5,3\n0,2,five.png,0,0 ? crop = 1,0,5,3\n",
         false},
    };
    // Each round goes from definition to sprite file, to project, to exported definition, and to a
    // second sprite file. Every step needs the result of the one before, hence the ASSERTs, which
    // end the whole test and not just the round.
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SffFile original =
            MakeOriginal(std::string("[Output]\nfilename = hero.sff\n") + c.definition);
        std::string reason;
        SffImportSummary summary;
        ASSERT_EQ(Import(Src("hero.sff"), project_, &reason, &summary), SffImportResult::Imported)
            << reason;
        EXPECT_EQ(summary.projectPath, project_ + "/hero.velmp");
        EXPECT_EQ(summary.sprites, original.sprites.size());
        std::string message;
        ASSERT_EQ(ExportProjectFile(summary.projectPath, project_ + "/hero.def", &message),
                  ProjectExportResult::Written)
            << message;
        // Runs inside the project folder, so the rebuilt hero.sff lands there and the original in
        // src stays untouched for the comparison.
        const ProgramRun run = Sffmake(project_, "-q hero.def");
        ASSERT_EQ(run.status, 0) << run.output;
        const SffFile rebuilt = ReadBack(project_ + "/hero.sff");
        ExpectSameContent(original, rebuilt);
        if (c.sameBytes) {
            // Compared as a plain truth value, so a failure does not print two whole files.
            EXPECT_TRUE(original.bytes == rebuilt.bytes);
        }
        // Formats and the second block as the original stored them.
        for (std::size_t i = 0; c.sameBytes && i < original.sprites.size(); ++i) {
            EXPECT_EQ(original.sprites[i].format, rebuilt.sprites[i].format);
            EXPECT_EQ(original.sprites[i].flags, rebuilt.sprites[i].flags);
        }
        // The next round imports into the same path, and a folder that still held files would be
        // refused as not empty.
        ASSERT_EQ(std::system(("rm -rf '" + project_ + "'").c_str()), 0);
    }
}

TEST_F(SffImportTest, NamesFilesByTheirNumbersAndLaysOutActFilesReversed) {
    // Covers three naming cases: palette -1,7, which no sprite uses and whose group may therefore
    // be negative; two sprites numbered 5000,0 with different crops; and 5000,1, which repeats the
    // first picture.
    MakeOriginal(
        "[Output]\nfilename = hero.sff\n[Pal]\n-1,7,hero.act,0,255\n1,1,hero.act,224,255\n"
        "[Option]\nsprite.usepal = 1,1\nsprite.removecolors = 1,224\n[Sprite]\n"
        "5000,0,five.png,0,0\n5000,0,five.png,1,1 ? crop = 0,0,4,3\n5000,1,five.png,0,0\n");
    std::string reason;
    ASSERT_EQ(Import(Src("hero.sff"), project_, &reason), SffImportResult::Imported) << reason;
    // The second 5000,0 gets the suffix _2. No 5000-1.png appears, because that sprite becomes a
    // link to the first one. The minus sign of group -1 follows the separator, which gives the
    // double dash.
    EXPECT_EQ(FolderEntries(project_),
              (std::vector<std::string>{"5000-0.png", "5000-0_2.png", "hero.velmp", "pal--1-7.act",
                                        "pal-1-1.act"}));
    // Colour i of the palette (read colour 224 + i of hero.act, which is its file colour
    // 31 - i) is the new ACT file's colour 255 - i; the rest is black.
    const std::string act = ReadBytes(project_ + "/pal-1-1.act");
    ASSERT_EQ(act.size(), 768u);
    const Bytes table = Table(4);
    // i = 0 is looked up at byte 765 and must be file colour 31, (31, 4, 224); i = 31 is at byte
    // 672 and must be file colour 0, (0, 4, 255). From i = 32 on, which is entries 223 down to 0,
    // all is black.
    for (int i = 0; i < 256; ++i) {
        const std::size_t at = 3 * static_cast<std::size_t>(255 - i);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(
                static_cast<uint8_t>(act[at + static_cast<std::size_t>(c)]),
                i < 32 ? table[3 * static_cast<std::size_t>(31 - i) + static_cast<std::size_t>(c)]
                       : 0)
                << "colour " << i;
    }
    // The sprite's PNG holds its 5-bit pixels and its palette's colours.
    IndexedImage image;
    ASSERT_TRUE(LoadPngIndices((project_ + "/5000-0.png").c_str(), &image, &reason)) << reason;
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.paletteEntries, 32);
    // Pixel 8 is row 1, column 2 of five.png, colour 229 there, and 5 once the palette has shrunk
    // to 32 colours.
    EXPECT_EQ(image.pixels[8], 224 + 3 + 2 - 224);
    // Palette entry 5 is file colour 31 - 5 = 26, whose red is 26. A palette written in the wrong
    // direction would give 5 here.
    EXPECT_EQ(image.palette[5][0], table[3 * (31 - 5)]);
}

// A version 2.01 file with PNG sprites, made here: 8-bit indexed ones are written out as they
// are held; others are refused by name.
TEST_F(SffImportTest, PngSpritesOfVersionTwoPointOne) {
    Bytes pixels = {0, 1, 2, 3, 3, 2};
    // The PNG's own colours differ from those of the sprite file's palette below: colour 1 is (1,
    // 6, 254) here and (1, 2, 3) there. The last check of the rebuilt file tells by this which of
    // them was kept.
    Bytes table = Table(6);
    std::vector<uint8_t> png;
    std::string reason;
    ASSERT_TRUE(EncodeIndexedPng(pixels.data(), 3, 2, table.data(), 4, &png, &reason));
    // Writes png.sff with one palette and two sprites, the first holding the given bytes under the
    // given format. Each call replaces the file of the call before.
    auto make = [&](uint8_t format, const std::vector<uint8_t>& held) {
        SffContent content;
        content.AddPalette({1, 1, 4}, {9, 8, 7, 0, 1, 2, 3, 255, 4, 5, 6, 255, 7, 7, 7, 255});
        SffSpriteNode sprite;
        sprite.group = 3;
        sprite.width = 3;
        sprite.height = 2;
        sprite.axisX = -1;
        sprite.format = format;
        // The four bytes ahead of the PNG hold 6, its 3 x 2 pixels. They are not part of the PNG,
        // so the file that an import writes must start after them.
        Bytes data = {6, 0, 0, 0};
        data.insert(data.end(), held.begin(), held.end());
        content.AddSprite(sprite, data);
        sprite.number = 1;
        content.AddSprite(sprite, {});  // linked to sprite 0
        std::string error;
        EXPECT_TRUE(WriteSffFile(Src("png.sff"), &content, nullptr, &error)) << error;
        // The version is changed in the finished file, as the content handed to the writer sets
        // none here.
        std::string bytes = ReadBytes(Src("png.sff"));
        bytes[13] = 1;  // version 2.01
        WriteBytes(Src("png.sff"), bytes);
    };
    make(kSffPng8, png);
    ASSERT_EQ(Import(Src("png.sff"), project_, &reason), SffImportResult::Imported) << reason;
    // Byte for byte the held PNG, so it was copied out and not decoded and encoded again.
    EXPECT_EQ(ReadBytes(project_ + "/3-0.png"), std::string(png.begin(), png.end()));
    std::string message;
    ASSERT_EQ(ExportProjectFile(project_ + "/png.velmp", project_ + "/png.def", &message),
              ProjectExportResult::Written);
    ASSERT_EQ(Sffmake(project_, "-q png.def").status, 0);
    const SffFile rebuilt = ReadBack(project_ + "/png.sff");
    ASSERT_EQ(rebuilt.sprites.size(), 2u);
    EXPECT_EQ(Pixels(rebuilt, 0), pixels);
    // The link survives the whole way: sprite 1 is built again without data of its own.
    EXPECT_EQ(rebuilt.sprites[1].length, 0u);
    EXPECT_EQ(rebuilt.sprites[0].axisX, -1);
    EXPECT_EQ(Colour(rebuilt, 0, 1), (Bytes{1, 2, 3}));

    struct Refused {
        uint8_t format;
        std::vector<uint8_t> held;
        const char* why;
    };
    std::vector<uint8_t> rgb = png;
    // Skips the 8-byte signature, the 8 bytes of the first chunk's length and type, then width,
    // height and bit depth, 4 + 4 + 1 bytes. The chunk's checksum is not renewed, yet the refusal
    // expected below is about the colour type.
    rgb[8 + 8 + 9] = 2;  // the header's colour type: RGB
    // The first entry holds a valid indexed PNG and is still refused, since the node's format
    // number decides. The other two carry the right format number and fail on what they hold.
    const Refused refused[] = {
        {kSffPng24, png, "sprite 0 (3,0) is a png24 sprite, not an 8-bit indexed one"},
        {kSffPng8, rgb, "sprite 0 (3,0): its PNG is not 8-bit indexed"},
        {kSffPng8, {1, 2, 3}, "sprite 0 (3,0): its data holds no PNG file"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.why);
        make(r.format, r.held);
        // All rounds use the same folder name, so each one also relies on the round before having
        // left no folder.
        EXPECT_EQ(Import(Src("png.sff"), dir_.File("refused"), &reason), SffImportResult::Failed);
        EXPECT_NE(reason.find(r.why), std::string::npos) << reason;
        EXPECT_FALSE(FileExists(dir_.File("refused")));
    }
}

// What cannot be imported leaves nothing behind: a new folder is removed again, an empty one
// stays empty.
TEST_F(SffImportTest, FailuresLeaveNothingBehind) {
    MakeOriginal(
        "[Output]\nfilename = hero.sff\n[Pal]\n1,1,hero.act,0,255\n[Option]\n"
        "sprite.usepal = 1,1\n[Sprite]\n0,0,big.png,0,0\n0,1,a.png,0,0\n");
    const std::string good = ReadBytes(Src("hero.sff"));
    // A palette of 4 colours under a sprite with a pixel of index 9; palette numbers used
    // twice; group -1.
    auto crafted = [&](const std::string& name, int secondGroup, uint8_t pixel) {
        SffContent content;
        for (int k = 0; k < 2; ++k) {
            content.AddPalette({static_cast<int16_t>(k == 0 ? 1 : secondGroup), 1, 4},
                               Bytes(16, 1));
        }
        SffSpriteNode s;
        s.width = 2;
        s.height = 1;
        content.AddSprite(s, {0, pixel});
        std::string error;
        EXPECT_TRUE(WriteSffFile(Src(name), &content, nullptr, &error)) << error;
    };
    // Index 9 is beyond the 4 colours. In the next file both palettes are 1,1, so the sprite's
    // palette cannot be named without doubt. The third is in order until its bytes are changed
    // below.
    crafted("pixel.sff", 2, 9);
    crafted("twice.sff", 1, 1);
    crafted("minus.sff", 2, 1);
    {
        std::string bytes = ReadBytes(Src("minus.sff"));
        // Both bytes set to FF read as -1 in a signed 16-bit number. It is palette 0 that is
        // changed because the sprite uses it; an unused palette of group -1 can be imported.
        bytes[512] = bytes[513] = '\xFF';  // palette 0's group: -1
        WriteBytes(Src("minus.sff"), bytes);
    }
    WriteBytes(Src("cut.sff"), good.substr(0, good.size() - 10));
    WriteBytes(Src("stage;v2.sff"), good);
    WriteBytes(Src("text.sff"), "[Output]\n");
    ASSERT_EQ(::mkdir(dir_.File("full").c_str(), 0777), 0);
    WriteBytes(dir_.File("full/keep.txt"), "mine");

    struct Case {
        std::string sff, folder, why;
    };
    // The folders are relative to the test's temporary folder. The reasons are parts of the full
    // message, because paths that differ from run to run may stand before them.
    const Case cases[] = {
        {"cut.sff", "new", "cut.sff: the first data block lies outside the file"},
        {"text.sff", "new", "text.sff: not an SFF file"},
        {"missing.sff", "new", "missing.sff: file not found"},
        {"hero.sff", "full", "full: the folder is not empty; choose an empty or a new one"},
        {"hero.sff", "full/keep.txt", "full/keep.txt: not a folder"},
        {"hero.sff", "full/keep.txt/sub",
         "full/keep.txt/sub: cannot make the folder: Not a directory"},
        {"pixel.sff", "new",
         "pixel.sff: sprite 0 (0,0): pixel index 9 is beyond the 4 colours of its palette"},
        {"twice.sff", "new",
         "sprite 0 (0,0) uses palette 0 (1,1), but palette 1 has the same numbers"},
        {"minus.sff", "new",
         "sprite 0 (0,0) uses palette -1,1: a project cannot name a palette of group -1"},
        // A ";" would cut the definition's lines, in the folder or in the built file's name.
        {"hero.sff", "new;2", "/new;2/: the folder's path holds a \";\", which starts a comment"},
        // Every folder made for it goes again.
        {"hero.sff", "deep/new;2",
         "/deep/new;2/: the folder's path holds a \";\", which starts a comment"},
        {"stage;v2.sff", "new",
         "stage;v2.sff: the file's name holds a \";\", which starts a comment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sff + " into " + c.folder);
        std::string reason;
        EXPECT_EQ(Import(Src(c.sff), dir_.File(c.folder), &reason), SffImportResult::Failed);
        EXPECT_NE(reason.find(c.why), std::string::npos) << reason;
        // Checked after every case and not just at the end, so a folder left behind is reported
        // under the case that left it. For deep/new;2 the parent was made by the import too and
        // must also be gone.
        EXPECT_FALSE(FileExists(dir_.File("new")));
        EXPECT_FALSE(FileExists(dir_.File("new;2")));
        EXPECT_FALSE(FileExists(dir_.File("deep")));
        EXPECT_EQ(FolderEntries(dir_.File("full")), std::vector<std::string>{"keep.txt"});
    }

    // A disk that fills up while the sprites are written: what was written goes again, and
    // an empty folder that was there stays.
    ASSERT_EQ(::mkdir(dir_.File("empty").c_str(), 0777), 0);
    for (const char* folder : {"new", "empty"}) {
        SCOPED_TRACE(folder);
        std::string reason;
        // The fault is set anew for each folder and taken away right after the import, before the
        // checks and the next part of the test.
        InjectFileFault(FileFault::DiskFull, 800);
        EXPECT_EQ(Import(Src("hero.sff"), dir_.File(folder), &reason), SffImportResult::Failed);
        InjectFileFault(FileFault::None);
        EXPECT_NE(reason.find("cannot write the file: No space left on device"), std::string::npos)
            << reason;
        EXPECT_FALSE(FileExists(dir_.File("new")));
        // The folder was there before the import, so only its content may be removed; the folder
        // that the import made itself must be gone altogether.
        EXPECT_EQ(FolderEntries(dir_.File("empty")), std::vector<std::string>{});
    }

    // Cancelled before it began.
    SffImportControl control;
    // Set before the call, so nothing may be written at all. The result is Cancelled and not
    // Failed, which lets a caller tell the user's wish from an error.
    control.cancel = true;
    SffImportSummary summary;
    std::string reason;
    EXPECT_EQ(ImportSff(Src("hero.sff"), dir_.File("new"), 0, &control, &summary, &reason),
              SffImportResult::Cancelled);
    EXPECT_FALSE(FileExists(dir_.File("new")));
}

// A folder that an import was killed in holds the import's marker and its files: it is used
// again. With anything else in it, it stays as it is and is refused.
// Sprite nodes that point at one block of data (a hostile file multiplies the work so): the
// data is decoded and written once, and the project links the others to it.
TEST_F(SffImportTest, SpritesSharingDataAreWrittenOnceAsLinks) {
    SffContent content;
    content.AddPalette({1, 1, 4}, {0, 0, 0, 0, 9, 8, 7, 0, 1, 2, 3, 0, 4, 5, 6, 0});
    // Three sprites with the same pixels, each with its own number and axis, so that the later
    // checks can tell a shared picture from a shared node.
    for (int16_t number = 0; number < 3; ++number) {
        SffSpriteNode s;
        s.number = number;
        s.width = 2;
        s.height = 2;
        s.axisX = number;
        content.AddSprite(s, {0, 1, 2, 3});
    }
    std::string error;
    ASSERT_TRUE(WriteSffFile(Src("shared.sff"), &content, nullptr, &error)) << error;
    // Nodes 1 and 2 made to point at node 0's data.
    std::string bytes = ReadBytes(Src("shared.sff"));
    // Bytes 36 to 39 of the header hold, low byte first, where the sprite nodes start. Nodes are
    // 28 bytes long.
    const std::size_t nodes = LoadLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + 36);
    // Copies bytes 16 to 23 of node 0, which say where its data lies and how long it is, over
    // those of nodes 1 and 2; node 2's are at nodes + 72. The length copied is not 0, so both
    // still count as sprites with data and not as links.
    for (std::size_t i = 1; i < 3; ++i)
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(nodes + 16), 8,
                    bytes.begin() + static_cast<std::ptrdiff_t>(nodes + 28 * i + 16));
    WriteBytes(Src("shared.sff"), bytes);
    const SffFile original = ReadBack(Src("shared.sff"));
    // Makes sure that the change above took effect; without shared data the rest would test
    // nothing.
    ASSERT_EQ(original.sprites[2].offset, original.sprites[0].offset);

    std::string reason;
    SffImportSummary summary;
    ASSERT_EQ(Import(Src("shared.sff"), project_, &reason, &summary), SffImportResult::Imported)
        << reason;
    EXPECT_EQ(summary.sprites, 3u);
    EXPECT_EQ(summary.linkedSprites, 2u);
    // One PNG for three sprites: the others exist in the project file only, as links.
    EXPECT_EQ(FolderEntries(project_),
              (std::vector<std::string>{"0-0.png", "pal-1-1.act", "shared.velmp"}));
    std::string message;
    ASSERT_EQ(ExportProjectFile(summary.projectPath, project_ + "/shared.def", &message),
              ProjectExportResult::Written)
        << message;
    ASSERT_EQ(Sffmake(project_, "-q shared.def").status, 0);
    const SffFile rebuilt = ReadBack(project_ + "/shared.sff");
    ASSERT_EQ(rebuilt.sprites.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(rebuilt.sprites[i].length, 0u) << "linked";
        // A link shares pixels only. Each sprite keeps its own axis, which was set to its number.
        EXPECT_EQ(rebuilt.sprites[i].axisX, static_cast<int16_t>(i));
        EXPECT_EQ(Pixels(rebuilt, i), Pixels(original, i));
    }
}

// The folder swapped for a link to another while the import writes: every file still goes
// into the folder the import opened, nothing into the other.
TEST_F(SffImportTest, AFolderSwappedForALinkMeanwhileLeadsNowhereElse) {
    SffContent content;
    content.AddPalette({1, 1, 2}, {0, 0, 0, 0, 200, 10, 20, 0});
    // The many sprites keep the import busy long enough for the folder to be swapped under it.
    // They are numbered 0,0 to 29,99, a hundred to a group.
    for (int i = 0; i < 3000; ++i) {
        SffSpriteNode s;
        s.group = static_cast<int16_t>(i / 100);
        s.number = static_cast<int16_t>(i % 100);
        s.width = s.height = 48;
        Bytes pixels(48 * 48, 0);
        // A 48 x 48 picture has 2304 places for the one set pixel, so pictures repeat from sprite
        // 2304 on: sprite 2999 looks like sprite 695. Each still has its own data and gets its own
        // file, as the check for 29-99.png shows.
        pixels[static_cast<std::size_t>(i % (48 * 48))] = 1;
        content.AddSprite(s, pixels);
    }
    std::string error;
    ASSERT_TRUE(WriteSffFile(Src("many.sff"), &content, nullptr, &error)) << error;
    const std::string elsewhere = dir_.File("elsewhere"), moved = project_ + ".moved";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0777), 0);
    SffImportControl control;
    SffImportSummary summary;
    std::string reason;
    SffImportResult result = SffImportResult::Failed;
    // One worker thread, which keeps the import slow. The thread writes to result, summary and
    // reason, so these may be read only after the join.
    std::thread import(
        [&] { result = ImportSff(Src("many.sff"), project_, 1, &control, &summary, &reason); });
    while (control.done < 10 && control.total == 0u) std::this_thread::yield();
    while (control.done < 10) std::this_thread::yield();
    // Read before the folder is moved: if every sprite is done by then, the swap comes too late to
    // show anything.
    const bool swapped = control.done < control.total;
    // A renamed folder stays the same folder to a process that has it open, while its old path now
    // leads to elsewhere. Files written by path would turn up there.
    ASSERT_EQ(::rename(project_.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), project_.c_str()), 0);
    import.join();
    // Stands after the join, because leaving the test with a thread not yet joined would end the
    // whole program.
    if (!swapped) GTEST_SKIP() << "the import ended before the folder was swapped";
    ASSERT_EQ(result, SffImportResult::Imported) << reason;
    EXPECT_TRUE(FolderEntries(elsewhere).empty());
    EXPECT_TRUE(FileExists(moved + "/many.velmp"));
    EXPECT_TRUE(FileExists(moved + "/29-99.png"));
    // The marker of an unfinished import must be removed from the moved folder as well, not looked
    // for under the old path.
    EXPECT_FALSE(FileExists(moved + "/.velmora-import-unfinished"));
}

// More sprites than a project holds is said as that, not as a want of memory.
TEST(ImportPlanTest, MoreSpritesThanAProjectHoldsAreSaidSo) {
    // One sprite above the limit of 65530. The nodes are blank and there is no data behind them,
    // so the count has to be what is refused; no file is needed, and the test does without the
    // fixture.
    SffFile f;
    f.palettes.resize(1);
    f.sprites.resize(65531);
    ImportPlan plan;
    std::string reason;
    EXPECT_FALSE(PlanImport(f, &plan, &reason));
    EXPECT_EQ(reason,
              "it holds 65531 sprites and 1 palettes; a project holds at most 65530 of each");
}

TEST_F(SffImportTest, AFolderOfAnUnfinishedImportIsUsedAgain) {
    MakeOriginal(
        "[Output]\nfilename = hero.sff\n[Pal]\n1,1,hero.act,0,255\n[Option]\n"
        "sprite.usepal = 1,1\n[Sprite]\n0,0,big.png,0,0\n0,1,a.png,0,0\n");
    std::string reason;
    ASSERT_EQ(Import(Src("hero.sff"), dir_.File("whole"), &reason), SffImportResult::Imported)
        << reason;
    EXPECT_FALSE(FileExists(dir_.File("whole/.velmora-import-unfinished")));
    // The result of an undisturbed import, which the reused folder has to match below.
    const std::vector<std::string> whole = FolderEntries(dir_.File("whole"));

    ASSERT_EQ(::mkdir(dir_.File("half").c_str(), 0777), 0);
    // What a killed import can leave: its marker, finished or half-written files under their final
    // names, and a temporary file. The temporary one matches nothing that the new import writes,
    // so it has to be deleted, not just overwritten.
    for (const char* name : {".velmora-import-unfinished", "0-0.png", "pal-1-1.act", "hero.velmp",
                             ".velmora-123-0.tmp"})
        WriteBytes(dir_.File(std::string("half/") + name), "partial");
    ASSERT_EQ(Import(Src("hero.sff"), dir_.File("half"), &reason), SffImportResult::Imported)
        << reason;
    EXPECT_EQ(FolderEntries(dir_.File("half")), whole);
    EXPECT_FALSE(FileExists(dir_.File("half/.velmora-import-unfinished")));
    EXPECT_FALSE(FileExists(dir_.File("half/.velmora-123-0.tmp")));
    // The name was in the folder before the import, so the listing alone would not show that the
    // file was written anew.
    EXPECT_NE(ReadBytes(dir_.File("half/0-0.png")), "partial");

    // Marked, but holding a file no import writes; or holding import-like files, unmarked.
    ASSERT_EQ(::mkdir(dir_.File("mine").c_str(), 0777), 0);
    // The marker by itself is not enough: notes.txt is no file of an import, so the folder is
    // refused and even 0-0.png, which an import could have written, stays as it was.
    WriteBytes(dir_.File("mine/.velmora-import-unfinished"), "");
    WriteBytes(dir_.File("mine/0-0.png"), "partial");
    WriteBytes(dir_.File("mine/notes.txt"), "mine");
    ASSERT_EQ(::mkdir(dir_.File("unmarked").c_str(), 0777), 0);
    WriteBytes(dir_.File("unmarked/0-0.png"), "mine");
    for (const char* folder : {"mine", "unmarked"}) {
        const std::vector<std::string> before = FolderEntries(dir_.File(folder));
        EXPECT_EQ(Import(Src("hero.sff"), dir_.File(folder), &reason), SffImportResult::Failed);
        EXPECT_NE(reason.find("the folder is not empty"), std::string::npos) << reason;
        EXPECT_EQ(FolderEntries(dir_.File(folder)), before);
    }
    EXPECT_EQ(ReadBytes(dir_.File("mine/0-0.png")), "partial");
}

// One thread or four: the same files.
TEST_F(SffImportTest, TheFilesDoNotDependOnTheThreads) {
    std::string def =
        "[Output]\nfilename = hero.sff\n[Pal]\n1,1,hero.act,0,255\n[Option]\n"
        "sprite.usepal = 1,1\n[Sprite]\n";
    // The numbers differ for all 40 sprites while source and crop repeat every six. For i = 4 the
    // line is "1,4,a.png,4,0 ? crop = 0,0,2,1".
    for (int i = 0; i < 40; ++i)
        def += std::to_string(i % 3) + "," + std::to_string(i) + "," +
               (i % 2 ? "big.png" : "a.png") + "," + std::to_string(i) + ",0 ? crop = 0,0," +
               std::to_string(1 + i % 3) + ",1\n";
    MakeOriginal(def);
    std::string reason;
    ASSERT_EQ(Import(Src("hero.sff"), dir_.File("one"), &reason, nullptr, 1),
              SffImportResult::Imported);
    ASSERT_EQ(Import(Src("hero.sff"), dir_.File("four"), &reason, nullptr, 4),
              SffImportResult::Imported);
    const std::vector<std::string> names = FolderEntries(dir_.File("one"));
    // 40 PNGs, the one palette and the project file. Repeated pictures get files of their own
    // here, which gives the four threads enough to share out.
    ASSERT_EQ(names.size(), 42u);
    EXPECT_EQ(FolderEntries(dir_.File("four")), names);
    for (const std::string& name : names) {
        // The project file is compared by name only, through the listing above.
        if (name == "hero.velmp") continue;
        EXPECT_EQ(ReadBytes(dir_.File("one/" + name)), ReadBytes(dir_.File("four/" + name)))
            << name;
    }
}

}  // namespace

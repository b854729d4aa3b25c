// The build rules end to end: small characters made here (palettes from ACT, PCX and PNG
// files, PNG and PCX sprites), built, written and read back with our reader.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "imaging/png_writer.h"
#include "sff/format/sff_reader.h"
#include "sff/format/sff_writer.h"
#include "sff/format/sprite_codecs.h"
#include "sff/maker/definition_file.h"
#include "sff/maker/sff_builder.h"
#include "sff/sff_fixtures.h"
#include "test_support.h"

namespace {

struct Built {
    bool ok = false;
    std::string error;
    std::vector<std::string> progress, warnings;
    BuildProblem problem;  // the build's, when it failed
    SffFile file;
};

Built BuildText(const TempDir& dir, const std::string& text, unsigned threads = 0) {
    Built b;
    const std::string defPath = dir.File("hero.def");
    WriteBytes(defPath, text);
    Definition def;
    BuildProblem problem;
    if (!ReadDefinitionFile(defPath, &def, &problem)) {
        b.error = BuildProblemLine(problem, defPath);
        return b;
    }
    BuildReport report;
    report.progress = [&b](const std::string& s) { b.progress.push_back(s); };
    report.warning = [&b, &defPath](const BuildProblem& w) {
        b.warnings.push_back(BuildProblemLine(w, defPath));
    };
    SffContent content;
    BuildSettings settings;
    settings.threads = threads;
    if (!BuildSff(def, settings, report, &content, &problem)) {
        b.error = BuildProblemLine(problem, defPath);
        b.problem = problem;
        return b;
    }
    std::string reason;
    if (!WriteSffFile(dir.File("hero.sff"), &content, nullptr, &b.error)) return b;
    b.ok = ReadSffFile(dir.File("hero.sff"), &b.file, &b.error);
    return b;
}

class SffBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 6 x 4 5-bit picture drawn in colours 224..255 with a border of colour 0: the
        // content is the 3 x 2 block at (2,1).
        five_.assign(24, 0);
        for (int y = 1; y <= 2; ++y)
            for (int x = 2; x <= 4; ++x)
                five_[static_cast<std::size_t>(y * 6 + x)] = static_cast<uint8_t>(224 + y * 3 + x);
        WriteIndexedPng(dir_.File("walk0.png"), 6, 4, five_, Table(1));
        WriteIndexedPng(dir_.File("walk1.png"), 6, 4, five_, Table(1));  // same bytes, other name
        WritePcx(dir_.File("Stand.pcx"), 5, 3,
                 {0, 1, 2, 3, 200, 5, 6, 7, 8, 9, 10, 11, 12, 13, 250}, Table(9));
        // Palette files: hero.act (file colour i = (i, 2, 255 - i)), pal.pcx, pal.png.
        const Bytes act = Table(2);
        WriteBytes(dir_.File("hero.act"), std::string(act.begin(), act.end()));
        WritePcx(dir_.File("pal.pcx"), 1, 1, {0}, Table(3));
        WriteIndexedPng(dir_.File("pal.png"), 1, 1, {0}, Table(4));
        Bytes grey(12);
        for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 20);
        WriteIndexedPng(dir_.File("grey.png"), 4, 3, grey, {}, PNG_COLOR_TYPE_GRAY);
    }
    TempDir dir_;
    Bytes five_;
};

const char* kHead =
    "[Output]\nfilename = hero.sff\n[Option]\ninput.dir = \nsprite.compress.5 = lz5\n"
    "sprite.compress.8 = rle8\n";

TEST_F(SffBuildTest, PalettesFromEachKindOfFileWithTheirRangesAndReverseOptions) {
    const Built b =
        BuildText(dir_, std::string(kHead) +
                            "[Pal]\n1,1,hero.act,224,255\n1,2,pal.pcx,0,255\n"
                            "1,3,pal.png,10,12\n[Option]\npal.reverseact = 1\n"
                            "pal.reversepng = 1\n[Pal]\n2,1,hero.act,0,0\n2,2,pal.png,0,0\n");
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.file.palettes.size(), 5u);
    EXPECT_EQ(b.file.palettes[0].colourCount, 32);
    // ACT read reversed: colour 0 of the range 224..255 is the file's colour 255 - 224.
    EXPECT_EQ(Colour(b.file, 0, 0), (Bytes{31, 2, 224}));
    EXPECT_EQ(Colour(b.file, 0, 31), (Bytes{0, 2, 255}));
    EXPECT_EQ(Colour(b.file, 1, 7), (Bytes{7, 3, 248}));  // PCX in order
    EXPECT_EQ(b.file.palettes[2].colourCount, 3);
    EXPECT_EQ(Colour(b.file, 2, 0), (Bytes{10, 4, 245}));  // PNG in order
    EXPECT_EQ(Colour(b.file, 3, 0), (Bytes{0, 2, 255}));   // reverseact = 1: in order
    EXPECT_EQ(Colour(b.file, 4, 0), (Bytes{255, 4, 0}));   // reversepng = 1: reversed
    EXPECT_EQ(b.progress.front(), "Palette 1,1 hero.act: 32 colours");
}

TEST_F(SffBuildTest, FiveBitSpritesWithRemovedColoursAutocropAndLinks) {
    const Built b = BuildText(
        dir_, std::string(kHead) +
                  "sprite.autocrop = 1\nsprite.decompressonload = 1\n[Pal]\n1,1,hero.act,224,255\n"
                  "[Sprite]\n[Option]\nsprite.usepal = 1,1\nsprite.removecolors = 0,223\n[Sprite]\n"
                  "0,0,walk0.png,3,3\n0,1,walk0.png,-4,7\n0,2,walk1.png,3,3\n"
                  "[Option]\nsprite.detectduplicates = "
                  "1\n[Sprite]\n0,3,walk0.png,3,3\n0,4,walk1.png,5,5\n");
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.file.sprites.size(), 5u);
    const SffSpriteNode& s = b.file.sprites[0];
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, 2);
    EXPECT_EQ(s.axisX, 1);  // 3 - 2 cut at the left
    EXPECT_EQ(s.axisY, 2);  // 3 - 1 cut at the top
    EXPECT_EQ(s.format, kSffLz5);
    EXPECT_EQ(s.depth, 5);
    EXPECT_EQ(s.flags, 1);  // compressed, decompressed on load: the second block
    EXPECT_EQ(Pixels(b.file, 0), (Bytes{5, 6, 7, 8, 9, 10}));
    // By name: the same file again links, with its own axis moved by the same cut.
    EXPECT_EQ(b.file.sprites[1].length, 0u);
    EXPECT_EQ(b.file.sprites[1].linkIndex, 0);
    EXPECT_EQ(b.file.sprites[1].axisX, -6);
    EXPECT_EQ(b.file.sprites[1].axisY, 6);
    // Another name with the same bytes is not linked by name...
    EXPECT_NE(b.file.sprites[2].length, 0u);
    // ...but by bytes, among the lines that detect duplicates.
    EXPECT_NE(b.file.sprites[3].length, 0u);
    EXPECT_EQ(b.file.sprites[4].length, 0u);
    EXPECT_EQ(b.file.sprites[4].linkIndex, 3);
    EXPECT_EQ(b.file.sprites[4].axisX, 3);
    EXPECT_TRUE(b.warnings.empty());
}

TEST_F(SffBuildTest, OwnPalettesCropPcxAndEightBitSprites) {
    const Built b = BuildText(
        dir_, std::string(kHead) +
                  "[Pal]\n1,1,hero.act,0,255\n[Option]\nsprite.usepal = -1\n"
                  "sprite.removecolors = 255,255\n[Sprite]\n"
                  "9,0,stand.pcx,1,1 ? crop = 1,1,3,9\n"  // found as Stand.pcx, crop clipped
                  "9,1,walk0.png,0,0, ? usepal = 1,1\n"
                  "9,2,grey.png,2,2\n"
                  "[Option]\nsprite.compress.8 = none\nsprite.usepal = "
                  "9,0\n[Sprite]\n9,3,walk1.png,0,0\n");
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.file.sprites.size(), 4u);
    // The [Pal] palette, then the sprites' own palettes in their order.
    ASSERT_EQ(b.file.palettes.size(), 3u);
    EXPECT_EQ(b.file.palettes[1].group, 9);
    EXPECT_EQ(b.file.palettes[1].number, 0);
    EXPECT_EQ(Colour(b.file, 1, 200), (Bytes{200, 9, 55}));  // the PCX's own table
    EXPECT_EQ(b.file.palettes[2].number, 2);
    EXPECT_EQ(Colour(b.file, 2, 7), (Bytes{7, 7, 7}));  // greyscale: grey i
    const SffSpriteNode& pcx = b.file.sprites[0];
    EXPECT_EQ(pcx.paletteIndex, 1);
    EXPECT_EQ(pcx.depth, 8);
    EXPECT_EQ(pcx.format, kSffRle8);
    EXPECT_EQ(pcx.width, 3);
    EXPECT_EQ(pcx.height, 2);
    EXPECT_EQ(pcx.axisX, 0);
    EXPECT_EQ(Pixels(b.file, 0), (Bytes{6, 7, 8, 11, 12, 13}));
    // 255,255 is the editor's "8bit (use 0-255)": nothing removed, 250 stays.
    EXPECT_EQ(b.file.sprites[1].paletteIndex, 0);
    EXPECT_EQ(Pixels(b.file, 2)[11], 220);
    // usepal 9,0 names the PCX's own palette; compress.8 none stores raw.
    EXPECT_EQ(b.file.sprites[3].paletteIndex, 1);
    EXPECT_EQ(b.file.sprites[3].format, kSffRaw);
    EXPECT_EQ(Pixels(b.file, 3), five_);
}

// What decides a sprite's colours where two rules meet: a [Pal] palette and a sprite's own
// palette of the same numbers, own palettes with removed colours, one PNG file read both ways,
// an own palette shorter than the pixels need.
TEST_F(SffBuildTest, ColoursWhereRulesMeet) {
    // A [Pal] palette is not replaced by a sprite's own palette of the same numbers: the
    // sprites after it that use 1,1 get hero.act, and the collision is warned of.
    Built b = BuildText(dir_, std::string(kHead) +
                                  "[Pal]\n1,1,hero.act,0,255\n[Sprite]\n"
                                  "1,1,stand.pcx,0,0 ? usepal = -1\n"
                                  "0,0,walk0.png,0,0 ? usepal = 1,1\n");
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(b.file.sprites[0].paletteIndex, 1);  // its own
    EXPECT_EQ(b.file.sprites[1].paletteIndex, 0);  // hero.act, not the PCX's own
    EXPECT_EQ(b.warnings, (std::vector<std::string>{
                              dir_.File("hero.def") +
                              ":10: warning: sprite 1,1 stand.pcx: its own palette has the numbers "
                              "of palette 1,1 given at line 8; sprites that use palette 1,1 get "
                              "that one"}));
    // Without a [Pal] palette of those numbers, the own palette is the one used.
    b = BuildText(dir_, std::string(kHead) +
                            "[Sprite]\n1,1,stand.pcx,0,0 ? usepal = -1\n"
                            "0,0,walk0.png,0,0 ? usepal = 1,1\n");
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(b.file.sprites[1].paletteIndex, 0);
    EXPECT_TRUE(b.warnings.empty());

    // An own palette moves down with its pixels past the removed colours 1..223: pixel 229
    // is stored as 6, and colour 6 is still the file's colour 229.
    b = BuildText(dir_, std::string(kHead) +
                            "[Option]\nsprite.usepal = -1\nsprite.removecolors = 1,223\n"
                            "[Sprite]\n0,0,walk0.png,0,0\n");
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(Pixels(b.file, 0)[8], 6);
    EXPECT_EQ(Colour(b.file, 0, 6), (Bytes{229, 1, 26}));
    EXPECT_EQ(Colour(b.file, 0, 0), (Bytes{0, 1, 255}));
    EXPECT_EQ(Colour(b.file, 0, 32), (Bytes{255, 1, 0}));
    EXPECT_EQ(Colour(b.file, 0, 33), (Bytes{0, 0, 0}));  // past the file's colours

    // One PNG file read in order and reversed holds two palettes: by name, the second is no
    // duplicate of the first.
    b = BuildText(dir_, std::string(kHead) +
                            "[Pal]\n1,1,pal.png,0,255\n[Option]\npal.reversepng = 1\n"
                            "[Pal]\n1,2,pal.png,0,255\n1,3,pal.png,0,255\n");
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.file.palettes.size(), 3u);
    EXPECT_NE(b.file.palettes[1].length, 0u);
    EXPECT_EQ(Colour(b.file, 1, 0), (Bytes{255, 4, 0}));
    EXPECT_EQ(b.file.palettes[2].length, 0u);  // the same file read the same way again
    EXPECT_EQ(b.file.palettes[2].linkIndex, 1);
    EXPECT_EQ(b.progress[2], "Palette 1,3 pal.png: linked to palette 1,2");

    // A PNG whose palette has 16 entries, with a pixel of index 20: warned of, as for a
    // [Pal] palette, since the pixel shows black.
    Bytes sixteen = Table(5);
    sixteen.resize(16 * 3);
    WriteIndexedPng(dir_.File("short.png"), 2, 1, {3, 20}, sixteen);
    b = BuildText(dir_, std::string(kHead) + "[Sprite]\n0,0,short.png,0,0 ? usepal = -1\n");
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(b.warnings, (std::vector<std::string>{
                              dir_.File("hero.def") +
                              ":8: warning: sprite 0,0 short.png: pixel index 20 is beyond the 16 "
                              "colours of its own palette"}));
}

TEST_F(SffBuildTest, DuplicatePalettesLinkedOrDiscardedByNameOrColours) {
    const Built linked = BuildText(
        dir_, std::string(kHead) +
                  "[Pal]\n1,1,pal.png,0,31\n1,2,pal.png,0,31\n1,3,pal.png,0,30\n"
                  "[Option]\npal.detectduplicates = 1\n[Pal]\n1,4,pal.pcx,0,31\n"
                  "[Sprite]\n[Option]\nsprite.usepal = 1,2\n[Sprite]\n0,0,walk0.png,0,0\n");
    // 1,4 (pcx) has other colours than the png; 1,2 repeats 1,1 by name.
    ASSERT_FALSE(linked.ok);  // walk0's indices 227.. are beyond the 32 colours
    EXPECT_EQ(linked.error,
              dir_.File("hero.def") +
                  ":19: sprite 0,0 walk0.png: pixel index 234 is beyond the 32 colours of "
                  "palette 1,2");
    const Built b =
        BuildText(dir_, std::string(kHead) +
                            "[Pal]\n1,1,pal.png,0,31\n1,2,pal.png,0,31\n1,3,pal.png,0,30\n"
                            "[Option]\npal.discardduplicates = 1\n[Pal]\n1,4,pal.png,0,31\n"
                            "[Sprite]\n[Option]\nsprite.usepal = 1,4\nsprite.removecolors = 0,223\n"
                            "[Sprite]\n0,0,walk0.png,0,0\n");
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.file.palettes.size(), 3u);  // 1,4 discarded
    EXPECT_EQ(b.file.palettes[1].length, 0u);
    EXPECT_EQ(b.file.palettes[1].linkIndex, 0);
    EXPECT_NE(b.file.palettes[2].length, 0u);
    EXPECT_EQ(b.file.sprites[0].paletteIndex, 0);  // the discarded one's first
}

TEST_F(SffBuildTest, TheOutputDoesNotDependOnTheThreads) {
    std::string text = std::string(kHead) +
                       "[Pal]\n1,1,hero.act,224,255\n[Option]\nsprite.usepal = 1,1\n"
                       "sprite.removecolors = 0,223\n[Sprite]\n";
    for (int i = 0; i < 40; ++i)
        text += "0," + std::to_string(i) + "," +
                (i % 2 ? "walk0.png,1,1" : "walk1.png,1,1 ? crop = 1,0,5,3") + "\n";
    const Built first = BuildText(dir_, text, 1);
    ASSERT_TRUE(first.ok) << first.error;
    const std::string one = ReadBytes(dir_.File("hero.sff"));
    ASSERT_TRUE(BuildText(dir_, text, 4).ok);
    EXPECT_EQ(ReadBytes(dir_.File("hero.sff")), one);
}

TEST_F(SffBuildTest, ErrorsNameTheLineAndWriteNothing) {
    // The problem as values (kind, line, numbers) and the line the maker prints of them.
    struct Case {
        std::string body;
        BuildProblemKind kind;
        int line;
        std::vector<int64_t> numbers;
        std::string message;
    };
    using K = BuildProblemKind;
    const std::string def = dir_.File("hero.def");
    const Case cases[] = {
        {"[Pal]\n1,1,missing.act,0,255\n",
         K::NotOpened,
         8,
         {},
         def + ":8: palette 1,1 missing.act: file not found"},
        {"[Pal]\n1,1,walk0.png,0,255\n[Sprite]\n0,0,hero.act,0,0\n",
         K::ImageUnreadable,
         10,
         {},
         def + ":10: sprite 0,0 hero.act: not an indexed PNG or 8-bit PCX file"},
        {"[Sprite]\n0,0,walk0.png,0,0 ? usepal = 4,4\n",
         K::PaletteNotGiven,
         8,
         {4, 4},
         def + ":8: sprite 0,0: palette 4,4 is not given before this line"},
        {"[Sprite]\n0,0,walk0.png,0,0 ? crop = 6,0,9,9\n",
         K::CropOutside,
         8,
         {6, 0, 6, 4},
         def + ":8: sprite 0,0 walk0.png: crop 6,0 lies outside the image (6 x 4)"},
        {"[Sprite]\n0,0,fifo.png,0,0\n",
         K::NotOpened,
         8,
         {},
         def + ":8: sprite 0,0 fifo.png: not a regular file"},
        {"[Sprite]\n0,0,walk0.png,-32768,0 ? crop = 1,0,9,9\n",
         K::AxisAfterCutting,
         8,
         {-32769, 0},
         def + ":8: sprite 0,0 walk0.png: the axis -32769,0 after cutting is out of range"},
    };
    ::mkfifo(dir_.File("fifo.png").c_str(), 0600);  // never opened: a build never hangs on it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Built b = BuildText(dir_, std::string(kHead) + c.body);
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.error, c.message);
        EXPECT_EQ(b.problem.kind, c.kind);
        EXPECT_EQ(b.problem.line, c.line);
        EXPECT_EQ(std::vector<int64_t>(b.problem.numbers, b.problem.numbers + c.numbers.size()),
                  c.numbers);
        EXPECT_FALSE(FileExists(dir_.File("hero.sff")));
    }
}

// Limits name the line that passed them, and are found as soon as they are passed: a file
// that grows past the largest one stops at that sprite, before the sprites after it are
// encoded; one line past 65,535 sprites names that line.
TEST_F(SffBuildTest, LimitsNameTheLineThatPassedThem) {
    std::string text = std::string(kHead) + "[Sprite]\n";
    for (int i = 0; i < 10; ++i)
        text += "0," + std::to_string(i) + ",walk0.png,0,0 ? crop = 0,0,5,3\n";
    const std::string path = dir_.File("hero.def");
    Definition def;
    BuildProblem error;
    ASSERT_TRUE(ParseDefinition(text, path, &def, &error)) << error.text;
    BuildSettings settings;
    // The header (512), the own palettes (16 + 1,024 for the first, 16 for each linked to
    // it), sprite nodes (28) and their RLE8 data: the eighth sprite passes 2,000 bytes.
    settings.largestFile = 2000;
    std::vector<std::string> progress;
    BuildReport report;
    report.progress = [&](const std::string& line) { progress.push_back(line); };
    SffContent content;
    EXPECT_FALSE(BuildSff(def, settings, report, &content, &error));
    EXPECT_EQ(BuildProblemLine(error, path),
              path + ":15: sprite 0,7: the sprite file would be larger than 4 GiB with it");
    EXPECT_EQ(progress.size(), 15u) << "8 palettes and 7 sprites, and no more";

    std::string many = "[Output]\nfilename = many.sff\n[Sprite]\n";
    for (int i = 0; i < 65536; ++i)
        many += std::to_string(i / 1000) + "," + std::to_string(i % 1000) + ",a.png,0,0\n";
    ASSERT_TRUE(ParseDefinition(many, path, &def, &error)) << error.text;
    EXPECT_FALSE(BuildSff(def, BuildSettings(), BuildReport(), &content, &error));
    EXPECT_EQ(BuildProblemLine(error, path),
              path + ":65539: more than 65535 sprites: an SFF file holds no more");
}

}  // namespace

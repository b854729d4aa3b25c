// Sprite files of version 1.01, made here by a small writer that lays them out as the old
// maker did: read into the same nodes as version 2 (palettes resolved in file order, equal
// ones merged, a link), every refusal naming its subfile, listed by velmora-sffmake, and
// imported as a project that builds a version 2.00 file of the same content.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "export/project_export.h"
#include "platform/little_endian.h"
#include "sff/format/sprite_codecs.h"
#include "sff/project/sff_import.h"
#include "sff/sff_fixtures.h"
#include "sff/sff_v1_writer.h"

// Named, so that a unity build of the tests keeps these helpers apart from others'.
namespace sff_v1_test {

// A palette of 6-bit colours spread to 0..255, as the old maker stored them.
Bytes Palette(int salt) {
    Bytes p(768);
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>((i * 7 + salt) % 64 * 255 / 63);
    return p;
}

// Own and shared palettes, an odd width, a padded line, a link, negative axes, a palette stored
// again that equals an older one.
std::vector<V1Sprite> Character() {
    std::vector<V1Sprite> s(6);
    s[0] = {0, 0, -5, 7, 3, 2, {1, 2, 3, 0, 4, 0}, Palette(1)};
    s[1] = {0, 1, 10, -3, 5, 1, {9, 9, 9, 9, 0xC5}, {}, true};
    s[2] = {5, 0, 0, 0, 2, 2, {7, 7, 0, 7}, Palette(2), false, -1, 4};
    s[3] = {9, 9, 1, 1, 3, 2, {}, {}, false, 0};
    s[4] = {200, 3, 0, 0, 1, 1, {250}, Palette(1)};
    s[5] = {200, 4, 0, 0, 2, 1, {0, 3}, {}, true};
    return s;
}

SffFile Parse(const Bytes& bytes, std::string* reason) {
    SffFile f;
    EXPECT_TRUE(ParseSff(bytes, &f, reason)) << *reason;
    return f;
}

TEST(SffV1Test, ReadsSpritesPalettesAndLinksInFileOrder) {
    std::string reason;
    const std::vector<V1Sprite> sprites = Character();
    const SffFile f = Parse(WriteV1(sprites), &reason);
    EXPECT_EQ(SffVersionText(f), "1.01");
    ASSERT_EQ(f.sprites.size(), 6u);
    // Three palettes stored, two different: the first and the second; the fifth sprite's
    // equals the first's.
    EXPECT_EQ(f.storedPalettes, 3u);
    ASSERT_EQ(f.palettes.size(), 2u);
    EXPECT_EQ(f.palettes[1].group, 1);
    EXPECT_EQ(f.palettes[1].number, 2);
    const int palettes[] = {0, 0, 1, 0, 0, 0};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("sprite " + std::to_string(i));
        const SffSpriteNode& n = f.sprites[i];
        EXPECT_EQ(n.group, sprites[i].group);
        EXPECT_EQ(n.number, sprites[i].number);
        EXPECT_EQ(n.axisX, sprites[i].axisX);
        EXPECT_EQ(n.axisY, sprites[i].axisY);
        EXPECT_EQ(n.paletteIndex, palettes[i]);
        const V1Sprite& source =
            sprites[i].linkTo >= 0 ? sprites[std::size_t(sprites[i].linkTo)] : sprites[i];
        EXPECT_EQ(::Pixels(f, i), source.pixels);
    }
    EXPECT_EQ(f.sprites[3].length, 0u);
    EXPECT_EQ(f.sprites[3].linkIndex, 0);
    EXPECT_EQ(f.sprites[0].format, kSffPcx);
    const Bytes second = Palette(2);
    for (std::size_t k : {0u, 1u, 255u})
        EXPECT_EQ(::Colour(f, 1, k), Bytes(second.begin() + 3 * k, second.begin() + 3 * k + 3));
}

TEST(SffV1Test, EveryDamageIsRefusedNamingTheSubfile) {
    const Bytes good = WriteV1(Character());
    const std::size_t first = 512, second = LoadLe32(good.data() + first);
    struct Case {
        const char* what;
        std::function<void(Bytes*)> damage;
        std::string reason;
    } cases[] = {
        {"a minor version of its own", [](Bytes* b) { (*b)[12] = 5; },
         "SFF version 1.01.5 is not 1.01, 2.00 or 2.01"},
        {"version 2.02", [](Bytes* b) { (*b)[12] = 0, (*b)[13] = 2, (*b)[14] = 0, (*b)[15] = 2; },
         "SFF version 2.02 is not 1.01, 2.00 or 2.01"},
        {"a next offset past the end",
         [&](Bytes* b) { StoreLe32(b->data() + first, static_cast<uint32_t>(b->size() + 1)); },
         "subfile 0's data goes past the file's end"},
        {"a next offset that goes back", [&](Bytes* b) { StoreLe32(b->data() + first, 100); },
         "subfile 0's next subfile is not after it"},
        {"more sprites counted than the chain holds",
         [](Bytes* b) { StoreLe32(b->data() + 20, 7); }, "subfile 6 lies outside the file"},
        {"bytes after the last subfile", [](Bytes* b) { b->push_back(0); },
         "the header counts 6 sprites, but the file goes on after the last"},
        {"a PCX of 4 bits", [&](Bytes* b) { (*b)[first + 32 + 3] = 4; },
         "subfile 0 (0,0): its data is no 8-bit one-plane run-length coded PCX image"},
        {"bytes per line below the width",
         [&](Bytes* b) { StoreLe16(b->data() + first + 32 + 66, 2); },
         "subfile 0 (0,0): its PCX lines hold 2 bytes for 3 pixels"},
        {"a run past the image", [&](Bytes* b) { (*b)[second + 32 + 128] = 0xC6; },
         "subfile 1 (0,1): a run of its PCX data passes the image"},
        {"a palette cut short",
         [&](Bytes* b) { StoreLe32(b->data() + first, static_cast<uint32_t>(second - 1)); },
         "subfile 0: after its image come 768 bytes, not 0x0C and a palette"},
        {"the first sprite takes the palette before", [&](Bytes* b) { (*b)[first + 18] = 1; },
         "subfile 0: after its image come 769 bytes, not 0x0C alone"},
        {"a link forward",
         [](Bytes* b) {
             // Subfile 3 is the link: find it by walking the chain.
             std::size_t at = 512;
             for (int i = 0; i < 3; ++i) at = LoadLe32(b->data() + at);
             StoreLe16(b->data() + at + 16, 4);
         },
         "subfile 3 links to 4, not an earlier unlinked sprite"},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(&bytes);
        SffFile f;
        std::string reason;
        EXPECT_FALSE(ParseSff(bytes, &f, &reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
    // A first sprite that takes a palette before it, stored as such (no palette after it).
    std::vector<V1Sprite> lone(1);
    lone[0] = {0, 0, 0, 0, 1, 1, {1}, {}, true};
    SffFile f;
    std::string reason;
    EXPECT_FALSE(ParseSff(WriteV1(lone), &f, &reason));
    EXPECT_EQ(reason, "subfile 0 takes the palette of the sprite before it, but it is the first");
}

TEST(SffV1Test, ListedAndImportedAsAProjectThatBuildsTheSameContent) {
    TempDir dir;
    const Bytes file = WriteV1(Character());
    WriteBytes(dir.File("old.sff"), std::string(file.begin(), file.end()));
    ProgramRun run = Sffmake(dir, "--list old.sff");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
              "old.sff: SFF 1.01, 2 palettes (3 stored), 6 sprites");
    EXPECT_NE(run.output.find("sprite 0: 0,0 3 x 2, axis -5,7, pcx, 8 bit, palette 0"),
              std::string::npos)
        << run.output;

    SffImportControl control;
    SffImportSummary summary;
    std::string reason;
    const std::string project = dir.File("project");
    ASSERT_EQ(ImportSff(dir.File("old.sff"), project, 1, &control, &summary, &reason),
              SffImportResult::Imported)
        << reason;
    EXPECT_TRUE(summary.versionOne);
    EXPECT_EQ(summary.storedPalettes, 3u);
    EXPECT_EQ(summary.palettes, 2u);
    EXPECT_EQ(summary.sprites, 6u);
    EXPECT_EQ(summary.linkedSprites, 1u);
    std::string message;
    ASSERT_EQ(ExportProjectFile(summary.projectPath, project + "/old.def", &message),
              ProjectExportResult::Written)
        << message;
    run = Sffmake(project, "-q old.def");
    ASSERT_EQ(run.status, 0) << run.output;
    SffFile original, rebuilt;
    ASSERT_TRUE(ParseSff(file, &original, &reason)) << reason;
    ASSERT_TRUE(ReadSffFile(project + "/old.sff", &rebuilt, &reason)) << reason;
    EXPECT_EQ(SffVersionText(rebuilt), "2.00");
    // The same sprites, axes, pixels and colours, the link kept.
    ASSERT_EQ(rebuilt.sprites.size(), original.sprites.size());
    for (std::size_t i = 0; i < original.sprites.size(); ++i) {
        SCOPED_TRACE("sprite " + std::to_string(i));
        const SffSpriteNode &a = original.sprites[i], &b = rebuilt.sprites[i];
        EXPECT_EQ(a.group, b.group);
        EXPECT_EQ(a.number, b.number);
        EXPECT_EQ(a.axisX, b.axisX);
        EXPECT_EQ(a.axisY, b.axisY);
        EXPECT_EQ(a.length == 0, b.length == 0);
        EXPECT_EQ(::Pixels(original, i), ::Pixels(rebuilt, i));
        for (std::size_t k : {0u, 1u, 3u, 250u})
            EXPECT_EQ(::Colour(original, a.paletteIndex, k), ::Colour(rebuilt, b.paletteIndex, k));
    }
}

}  // namespace sff_v1_test

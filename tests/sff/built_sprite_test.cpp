// A project's sprite built for the preview is the sprite velmora-sffmake stores from the
// project's exported definition: the same pixels, colours, size and axis, and the builder's
// own reason when it cannot be built.

#include "sff/project/built_sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "export/definition_text.h"
#include "model/velmora_data.h"
#include "sff/sff_fixtures.h"

namespace {

class BuiltSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // hero.act: file colour i is (i, 2, 255 - i), stored last colour first.
        Bytes act;
        for (int i = 0; i < 256; ++i) act.insert(act.end(), {uint8_t(i), 2, uint8_t(255 - i)});
        WriteBytes(dir.File("hero.act"), std::string(act.begin(), act.end()));
        // stand.png: 6 x 5, a border of colour 0 round a 4 x 3 picture of colours 1 to 40.
        Bytes pixels(30, 0);
        for (int y = 1; y < 4; ++y)
            for (int x = 1; x < 5; ++x) pixels[std::size_t(y * 6 + x)] = uint8_t(y * 10 + x);
        pixels[2 * 6 + 4] = 40;
        WriteIndexedPng(dir.File("stand.png"), 6, 5, pixels, Table(7));
        project = dir.File("hero.velmp");
    }

    // The store with its options as the Project tab starts them, but for autocrop.
    void Options(bool autocrop) {
        ProjectHeader h;
        store.CopyHeader(&h);
        h.compress5 = 4;
        h.compress8 = 2;
        h.autocrop = autocrop ? 1 : 0;
        h.palDiscardDuplicates = 1;
        store.CopyOptions(&h);
    }

    void AddPalette(int16_t group, int16_t number, uint8_t first, uint8_t last) {
        PaletteRecord p;
        std::memset(&p, 0, sizeof p);
        p.group = group;
        p.number = number;
        p.firstColor = first;
        p.lastColor = last;
        ASSERT_EQ(store.AddPalette(&p, dir.File("hero.act").c_str()), 1);
    }

    SpriteRecord Sprite(int16_t palGroup, int16_t palNumber, uint8_t removeFirst,
                        uint8_t removeLast) {
        SpriteRecord s;
        std::memset(&s, 0, sizeof s);
        s.axisX = 3;
        s.axisY = 4;
        s.palGroup = palGroup;
        s.palNumber = palNumber;
        s.removeFirst = removeFirst;
        s.removeLast = removeLast;
        return s;
    }

    // What velmora-sffmake makes of the same project, exported as the window exports it.
    SffFile Made(const SpriteRecord& sprite) {
        Velmora_Data whole;
        ProjectHeader h;
        store.CopyHeader(&h);
        whole.CopyOptions(&h);
        for (int i = 0; i < store.GetPaletteCount(); ++i) {
            PaletteRecord p;
            store.GetPalette(i, &p);
            whole.AddPalette(&p, WholeName(store, 1, i).c_str());
        }
        SpriteRecord s = sprite;
        whole.AddSprite(&s, dir.File("stand.png").c_str());
        std::string error;
        EXPECT_TRUE(
            WriteDefinitionFile(dir.File("hero.def"), BuildDefinitionText(whole, project), &error))
            << error;
        const ProgramRun run = Sffmake(dir, "-q -o made.sff hero.def");
        EXPECT_EQ(run.status, 0) << run.output;
        SffFile f;
        std::string reason;
        EXPECT_TRUE(ReadSffFile(dir.File("made.sff"), &f, &reason)) << reason;
        return f;
    }

    TempDir dir;
    Velmora_Data store;
    std::string project;
};

}  // namespace

TEST_F(BuiltSpriteTest, TheSpriteIsWhatTheMakerStores) {
    struct Case {
        const char* what;
        bool autocrop;
        uint8_t removeFirst, removeLast;  // the colour mode
        int width, height, axisX, axisY;
    } const cases[] = {
        {"8 bit, cropped to its picture", true, 255, 255, 4, 3, 2, 3},
        {"8 bit, whole", false, 255, 255, 6, 5, 3, 4},
        {"5 bit using 0-31 (colour 40 removed), cropped", true, 32, 255, 4, 3, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.Reset();
        Options(c.autocrop);
        AddPalette(1, 1, 0, 255);
        const SpriteRecord sprite = Sprite(1, 1, c.removeFirst, c.removeLast);
        const BuiltSprite built = BuildProjectSprite(store, sprite, dir.File("stand.png"), project);
        ASSERT_EQ(built.problem, "");
        EXPECT_EQ(built.width, c.width);
        EXPECT_EQ(built.height, c.height);
        EXPECT_EQ(built.axisX, c.axisX);
        EXPECT_EQ(built.axisY, c.axisY);

        const SffFile made = Made(sprite);
        ASSERT_EQ(made.sprites.size(), 1u);
        EXPECT_EQ(built.width, made.sprites[0].width);
        EXPECT_EQ(built.height, made.sprites[0].height);
        EXPECT_EQ(built.axisX, made.sprites[0].axisX);
        EXPECT_EQ(built.axisY, made.sprites[0].axisY);
        EXPECT_EQ(built.indices, Pixels(made, 0));
        EXPECT_EQ(built.colours, SffPaletteColours(made, made.sprites[0].paletteIndex));
        // Stored raw for the preview: the same picture.
        const BuiltSprite raw =
            BuildProjectSprite(store, sprite, dir.File("stand.png"), project, nullptr, true);
        EXPECT_EQ(raw.indices, built.indices);
        EXPECT_EQ(raw.colours, built.colours);
        EXPECT_EQ(raw.axisX, built.axisX);
        // Options given instead of the store's: autocrop as the Project tab shows it.
        ProjectHeader shown;
        store.CopyHeader(&shown);
        shown.autocrop = c.autocrop ? 0 : 1;
        const BuiltSprite other =
            BuildProjectSprite(store, sprite, dir.File("stand.png"), project, &shown, true);
        EXPECT_EQ(other.width, c.autocrop ? 6 : 4);
    }
}

TEST_F(BuiltSpriteTest, WhatCannotBeBuiltSaysWhy) {
    Options(true);
    AddPalette(1, 1, 0, 31);  // a palette of 32 colours
    // A palette pair the project does not have.
    BuiltSprite built =
        BuildProjectSprite(store, Sprite(2, 7, 255, 255), dir.File("stand.png"), project);
    EXPECT_EQ(built.problem, "palette 2,7 is not in the project");
    EXPECT_TRUE(built.indices.empty());
    // A pixel beyond the palette's colours: the builder's words, without its file and line.
    built = BuildProjectSprite(store, Sprite(1, 1, 255, 255), dir.File("stand.png"), project);
    EXPECT_EQ(built.problem, "pixel index 40 is beyond the 32 colours of palette 1,1");
    EXPECT_EQ(built.problem.find(".def"), std::string::npos) << built.problem;
    // A file that is not there.
    built = BuildProjectSprite(store, Sprite(1, 1, 255, 255), dir.File("gone.png"), project);
    EXPECT_EQ(built.problem, "file not found");
}

TEST_F(BuiltSpriteTest, AWarningOfTheBuilderComesAlong) {
    Options(true);
    AddPalette(1, 1, 0, 35);  // 36 colours: an 8-bit palette that colour 40 lies beyond
    const BuiltSprite built =
        BuildProjectSprite(store, Sprite(1, 1, 255, 255), dir.File("stand.png"), project);
    EXPECT_EQ(built.problem, "");
    EXPECT_EQ(built.warning, "pixel index 40 is beyond the 36 colours of palette 1,1");
    EXPECT_EQ(built.warning.find("warning:"), std::string::npos) << built.warning;
    EXPECT_EQ(built.width, 4);
}

// Only the palette the sprite uses is read: other palettes' files (here one that is gone) do
// not matter, and of two palettes of one pair the last, which the build gives it, is used.
TEST_F(BuiltSpriteTest, OnlyThePaletteTheSpriteUsesIsRead) {
    Options(true);
    AddPalette(1, 1, 0, 31);
    AddPalette(1, 1, 0, 255);  // the same pair again: this one is the sprite's
    PaletteRecord gone;
    std::memset(&gone, 0, sizeof gone);
    gone.group = 3;
    gone.lastColor = 255;
    ASSERT_EQ(store.AddPalette(&gone, dir.File("gone.act").c_str()), 1);
    const SpriteRecord sprite = Sprite(1, 1, 255, 255);
    const BuiltSprite built = BuildProjectSprite(store, sprite, dir.File("stand.png"), project);
    EXPECT_EQ(built.problem, "");
    EXPECT_EQ(built.colours.size(), 256u * 4) << "the 256-colour palette, the last of 1,1";
    // Taken once, built later: the store may change meanwhile.
    SpriteBuildInput input = TakeProjectSprite(store, sprite, dir.File("stand.png"), project);
    ASSERT_EQ(store.DeletePalettes(0, store.GetPaletteCount()), 1);
    const BuiltSprite later = BuildTakenSprite(input);
    EXPECT_EQ(later.problem, "");
    EXPECT_EQ(later.indices, built.indices);
    EXPECT_EQ(later.colours, built.colours);
}

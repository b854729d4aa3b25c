// An action written as an animated GIF and read back by giflib itself: the frames, their
// delays (the remainder carried, the whole exact), the clear colour, the loop, the zoom and
// the boxes; the sprites from a sprite file as the command line reads them.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "air/air_file.h"
#include "export/animation_gif.h"
#include "export/gif_sprites.h"
#include "preview/animation_composer.h"
#include "sff/format/sff_writer.h"
#include "sff/format/sprite_codecs.h"
#include "test_support.h"

// Named, so that a unity build of the tests keeps these helpers apart from others'.
namespace animation_gif_test {

// What a GIF holds, as giflib reads it.
struct ReadGif {
    int width = 0, height = 0;
    bool loops = false;
    struct Frame {
        int delay = -1, transparent = -1, disposal = -1;
        std::vector<uint32_t> pixels;  // 0 where clear, else 0xFFRRGGBB
    };
    std::vector<Frame> frames;
};

ReadGif Read(const std::string& path) {
    ReadGif out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    EXPECT_NE(gif, nullptr) << error;
    if (!gif) return out;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0")
                out.loops = true;
        }
        GraphicsControlBlock control{};
        ReadGif::Frame frame;
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            frame.delay = control.DelayTime;
            frame.transparent = control.TransparentColor;
            frame.disposal = control.DisposalMode;
        }
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const int count = image.ImageDesc.Width * image.ImageDesc.Height;
        for (int p = 0; p < count; ++p) {
            const int index = image.RasterBits[p];
            const GifColorType c = map->Colors[index];
            frame.pixels.push_back(index == frame.transparent
                                       ? 0u
                                       : 0xFF000000u | uint32_t{c.Red} << 16 |
                                             uint32_t{c.Green} << 8 | c.Blue);
        }
        out.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return out;
}

// Sprites of 2 x 2 pixels, one colour each, standing on their axis at the left; the top-right
// one clear (colour 0).
struct Sprites {
    std::map<int, GifPicture> pictures;
    Sprites() {
        const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        for (int i = 0; i < 3; ++i)
            pictures[i] = {{colours[i], 0u, colours[i], colours[i]}, 2, 2, 0, 2};
    }
    GifSprites source() {
        return [this](int32_t group, int32_t image) -> const GifPicture* {
            auto it = pictures.find(image);
            return group == 0 && it != pictures.end() ? &it->second : nullptr;
        };
    }
};

TEST(AnimationGifTest, DelaysCarryTheRemainderSoTheWholeIsExact) {
    struct Case {
        std::vector<int32_t> ticks;
        std::vector<int> delays;
    } cases[] = {
        {{3, 3, 3}, {5, 5, 5}},                    // 3 ticks are 5 hundredths exactly
        {{1, 1, 1, 1, 1, 1}, {2, 1, 2, 2, 1, 2}},  // 1.67 each; every 3 exactly 5
        {{4, 4}, {7, 6}},                          // 6.67 + 6.67 = 13.33
        {{60}, {100}},
        {{7, 7, 7, 50, 7, 7, 7, 60}, {12, 11, 12, 83, 12, 12, 11, 100}},  // 152 ticks: 253.33
        {{5, 0, 5}, {8, 0, 9}},
    };
    for (const Case& c : cases) {
        const std::vector<int> delays = GifDelays(c.ticks);
        EXPECT_EQ(delays, c.delays);
        const int64_t ticks = std::accumulate(c.ticks.begin(), c.ticks.end(), int64_t{0});
        EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0), (ticks * 10 + 3) / 6);
    }
}

TEST(AnimationGifTest, AnActionIsWrittenAFrameAnElementLoopingAsItLoops) {
    TempDir dir;
    AirFile file(
        "[Begin Action 5]\n"
        "Clsn2Default: 1\n"
        " Clsn2[0] = -1,-3, 3,0\n"
        "0,0, 0,0, 4\n"
        "0,1, 1,0, 4, H\n"
        "0,2, 0,-1, 4\n"
        "-1,0, 0,0, 0\n"  // shown for no tick: no frame
        "0,9, 0,0, 3\n"   // no such sprite: a marked frame
        "\n[Begin Action 6]\n0,0, 0,0, 2\n0,1, 0,0, -1\n");
    Sprites sprites;
    std::string reason;
    const std::string gif = dir.File("walk.gif");
    ASSERT_TRUE(WriteActionGif(file.Action(0), sprites.source(), {}, gif, &reason)) << reason;
    ReadGif read = Read(gif);
    // The frames cover every element's cells: the missing sprite's frame (-16..16, -32..0)
    // is the widest.
    EXPECT_EQ(read.width, 32);
    EXPECT_EQ(read.height, 32);
    EXPECT_TRUE(read.loops);
    ASSERT_EQ(read.frames.size(), 4u);
    int total = 0;
    for (const auto& f : read.frames) {
        total += f.delay;
        EXPECT_EQ(f.transparent, 0);
        EXPECT_EQ(f.disposal, DISPOSE_BACKGROUND);
    }
    EXPECT_EQ(total, 25) << "15 ticks";
    // The first element: red at cells (0,-2), (0,-1), (1,-1); (1,-2) clear; the origin is at
    // pixel (16, 32).
    auto at = [&read](int frame, int x, int y) {
        return read.frames[std::size_t(frame)]
            .pixels[std::size_t(y + 32) * 32 + std::size_t(x + 16)];
    };
    EXPECT_EQ(at(0, 0, -2), 0xFFFF0000u);
    EXPECT_EQ(at(0, 1, -2), 0u) << "colour 0 is clear";
    EXPECT_EQ(at(0, 1, -1), 0xFFFF0000u);
    EXPECT_EQ(at(0, -1, -1), 0u);
    // Flipped about its axis column and moved by the offset: cells 0 and 1, the clear pixel
    // now on the left.
    EXPECT_EQ(at(1, 0, -2), 0u);
    EXPECT_EQ(at(1, 1, -2), 0xFF00FF00u);
    EXPECT_EQ(at(1, 0, -1), 0xFF00FF00u);
    EXPECT_EQ(at(2, 0, -3), 0xFF0000FFu);
    EXPECT_EQ(at(3, -16, -32), animation_colour::kMissing);
    EXPECT_EQ(at(3, 0, -2), 0u);

    // With the boxes and 3 x: the box's outline over the sprite, each pixel 3 x 3.
    GifOptions options;
    options.zoom = 3;
    options.boxes = true;
    ASSERT_TRUE(WriteActionGif(file.Action(0), sprites.source(), options, gif, &reason)) << reason;
    read = Read(gif);
    EXPECT_EQ(read.width, 96);
    ASSERT_EQ(read.frames.size(), 4u);
    auto zoomed = [&read](int frame, int x, int y) {
        return read.frames[std::size_t(frame)]
            .pixels[std::size_t(y + 96) * 96 + std::size_t(x + 48)];
    };
    EXPECT_EQ(zoomed(0, -3, -9), animation_colour::kClsn2) << "the box's top-left cell";
    EXPECT_EQ(zoomed(0, -1, -7), animation_colour::kClsn2);
    // Inside it the sprite's red under the box's light blue fill.
    EXPECT_EQ(zoomed(0, 2, -4),
              0xFFD7102Bu);  // 255 - 215 * 48 / 255, 90 * 48 / 255, 230 * 48 / 255

    // "No loop": played once, the held element last.
    ASSERT_TRUE(WriteActionGif(file.Action(1), sprites.source(), {}, gif, &reason)) << reason;
    read = Read(gif);
    EXPECT_FALSE(read.loops);
    ASSERT_EQ(read.frames.size(), 2u);
    EXPECT_EQ(read.frames[0].delay, 3);
    EXPECT_EQ(read.frames[1].delay, 0);

    // Elements far apart would make frames of gigabytes: refused before any is made.
    AirFile far("[Begin Action 2]\n0,0, 0,0, 1\n0,1, 30000,30000, 1\n");
    EXPECT_FALSE(WriteActionGif(far.Action(0), sprites.source(), {}, dir.File("far.gif"), &reason));
    EXPECT_EQ(reason,
              "the frames would be 30002 x 30002 pixels; at most 67108864 are written (a smaller "
              "zoom, or offsets nearer the origin)");
    EXPECT_FALSE(FileExists(dir.File("far.gif")));

    // Nothing to show: refused, nothing written.
    AirFile empty("[Begin Action 1]\n0,0, 0,0, 0\n");
    EXPECT_FALSE(
        WriteActionGif(empty.Action(0), sprites.source(), {}, dir.File("none.gif"), &reason));
    EXPECT_EQ(reason, "the action has no element to show");
}

TEST(AnimationGifTest, SpritesComeFromASpriteFileWithColourZeroClear) {
    TempDir dir;
    SffContent content;
    SffPaletteNode palette;
    content.AddPalette(palette, {0, 0, 0, 0, 10, 20, 30, 0});
    SffSpriteNode node;
    node.group = 7;
    node.number = 1;
    node.width = 2;
    node.height = 1;
    node.axisX = 1;
    node.axisY = 1;
    node.format = kSffRaw;
    node.depth = 8;
    content.AddSprite(node, {1, 0});
    std::string reason;
    ASSERT_TRUE(WriteSffFile(dir.File("hero.sff"), &content, nullptr, &reason)) << reason;
    GifSpriteFiles sprites;
    ASSERT_TRUE(sprites.OpenSff(dir.File("hero.sff"), &reason)) << reason;
    const GifPicture* picture = sprites.Sprite(7, 1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixels, (std::vector<uint32_t>{0xFF0A141Eu, 0u}));
    EXPECT_EQ(picture->axisX, 1);
    EXPECT_EQ(sprites.Sprite(7, 2), nullptr);
    EXPECT_FALSE(sprites.OpenSff(dir.File("none.sff"), &reason));
    EXPECT_FALSE(sprites.OpenProject(dir.File("hero.sff"), &reason));
}

}  // namespace animation_gif_test

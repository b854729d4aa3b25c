// The animation composer's pixels against small pictures worked out by hand: placing by axis
// and offset, the flips (the offset never mirrored), facing left, colour 0, the blends, boxes,
// onion skin, the marked frame of a missing sprite and the zoom.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "preview/animation_composer.h"
#include "preview/preview_composer.h"

// Named, so that a unity build of the tests keeps these helpers apart from others'.
namespace animation_composer_test {

constexpr uint32_t kBg = animation_colour::kBackground;
constexpr uint32_t kA = 0xFF102030u, kB = 0xFF405060u, kC = 0xFF708090u;

// A 3 × 2 sprite: row 0 = A B C, row 1 = clear B clear.
struct Sprite3x2 {
    std::vector<uint32_t> pixels{kA, kB, kC, 0x00FFFFFFu, kB, 0x00000000u};
    AnimationPicture picture() const { return {pixels.data(), 3, 2, 3}; }
};

// The canvas as rows of letters: '.' background, A/B/C the sprite's colours, '?' any other.
std::vector<std::string> Rows(const AnimationCanvas& canvas) {
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.width(); ++x) {
            const uint32_t p = canvas.pixel(x, y);
            row += p == kBg ? '.' : p == kA ? 'A' : p == kB ? 'B' : p == kC ? 'C' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(AnimationComposerTest, PlacesByAxisAndOffsetFlipsAboutTheAxisAndMirrorsFacingLeft) {
    // Axis (1, 1), offset (2, -1). Cells -4..3 across, -3..0 down; the origin between
    // columns 3 and 4 and rows 2 and 3 of the canvas.
    struct Case {
        const char* what;
        bool flipH, flipV, facingLeft;
        std::vector<std::string> rows;
    } cases[] = {
        {"no flip: the axis on the origin moved by the offset",
         false,
         false,
         false,
         {"........", ".....ABC", "......B.", "........"}},
        // Mirrored about the axis cell: the axis column stays where it was.
        {"H", true, false, false, {"........", ".....CBA", "......B.", "........"}},
        {"V", false, true, false, {"........", "........", "......B.", ".....ABC"}},
        {"HV", true, true, false, {"........", "........", "......B.", ".....CBA"}},
        // Everything mirrored about the origin: scene cell s shows at -s - 1.
        {"facing left", false, false, true, {"........", "CBA.....", ".B......", "........"}},
        {"H facing left", true, false, true, {"........", "ABC.....", ".B......", "........"}},
    };
    const Sprite3x2 sprite;
    for (const Case& c : cases) {
        AnimationScene scene;
        AnimationLayer layer;
        layer.picture = sprite.picture();
        const CornerPoint corner = SpriteCorner(3, 2, 1, 1, 2, -1, c.flipH, c.flipV);
        layer.left = corner.x;
        layer.top = corner.y;
        layer.flipH = c.flipH;
        layer.flipV = c.flipV;
        scene.layers.push_back(layer);
        AnimationCanvas canvas;
        canvas.Compose(scene, -4, -3, 8, 4, c.facingLeft);
        EXPECT_EQ(Rows(canvas), c.rows) << c.what;
    }
}

TEST(AnimationComposerTest, BlendsByTheirFormulas) {
    const uint32_t under = 0xFF808080u;
    struct Case {
        const char* field;
        uint32_t sprite, expected;
    } cases[] = {
        {"", 0xFF123456u, 0xFF123456u},          {"A", 0xFF104070u, 0xFF90C0F0u},
        {"a", 0xFF90A0FFu, 0xFFFFFFFFu},   // to 255 at most
        {"S", 0xFF304090u, 0xFF504000u},   // to 0 at least
        {"A1", 0xFF204060u, 0xFF6080A0u},  // the sprite plus half of what is under
        {"AS64D192", 0xFF0040FFu, 0xFF60709Fu},  {"as256d0", 0xFF123456u, 0xFF123456u},
        {"AS300D300", 0xFF808080u, 0xFFFFFFFFu},  // amounts to 256 at most
        {"B", 0xFF123456u, 0xFF123456u},          // unknown: drawn as none
        {"AS12", 0xFF123456u, 0xFF123456u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlendPixel(c.sprite, under, SpriteBlendOf(c.field)), c.expected) << c.field;
        // And in a composed picture, over the background.
        AnimationScene scene;
        AnimationLayer layer;
        layer.picture = {&c.sprite, 1, 1, 1};
        layer.blend = SpriteBlendOf(c.field);
        scene.layers.push_back(layer);
        AnimationCanvas canvas;
        canvas.Compose(scene, 0, 0, 2, 1, false, under);
        EXPECT_EQ(canvas.pixel(0, 0), c.expected) << c.field;
        EXPECT_EQ(canvas.pixel(1, 0), under);
    }
    const SpriteBlend mix = SpriteBlendOf("AS255D128");
    EXPECT_EQ(mix.mode, SpriteBlend::Mode::Mix);
    EXPECT_EQ(mix.source, 255);
    EXPECT_EQ(mix.dest, 128);
}

TEST(AnimationComposerTest, BoxesAreFilledLightlyAndOutlinedAndNeverFlipped) {
    AnimationScene scene;
    scene.boxes.push_back({2, -2, -3, 2, 0});  // cells -2..1 across, -3..-1 down
    scene.boxes.push_back({1, 3, -1, 4, 0});   // one cell
    AnimationCanvas canvas;
    canvas.Compose(scene, -3, -4, 8, 5, false);
    const uint32_t fill = 0xFF000000u | (0x80 + (0x28 - 0x80) * 48 / 255) << 16 |
                          (0x80 + (0x5A - 0x80) * 48 / 255) << 8 |
                          (0x80 + (0xE6 - 0x80) * 48 / 255);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(canvas.pixel(x, 0), kBg) << x;
        EXPECT_EQ(canvas.pixel(x, 4), kBg) << x;
    }
    EXPECT_EQ(canvas.pixel(0, 2), kBg);
    for (int x = 1; x <= 4; ++x) {
        EXPECT_EQ(canvas.pixel(x, 1), animation_colour::kClsn2) << x;
        EXPECT_EQ(canvas.pixel(x, 3), animation_colour::kClsn2) << x;
    }
    EXPECT_EQ(canvas.pixel(1, 2), animation_colour::kClsn2);
    EXPECT_EQ(canvas.pixel(2, 2), fill);
    EXPECT_EQ(canvas.pixel(3, 2), fill);
    EXPECT_EQ(canvas.pixel(4, 2), animation_colour::kClsn2);
    EXPECT_EQ(canvas.pixel(6, 3), animation_colour::kClsn1);
    EXPECT_EQ(canvas.pixel(5, 3), kBg);
    EXPECT_EQ(canvas.pixel(7, 3), kBg);
    // Facing left the red cell 3 shows at -4.
    canvas.Compose(scene, -5, -1, 10, 1, true);
    EXPECT_EQ(canvas.pixel(1, 0), animation_colour::kClsn1);
    EXPECT_EQ(canvas.pixel(2, 0), kBg);
    // Over a clear background (a GIF's), the fill leaves clear pixels clear.
    canvas.Compose(scene, -3, -4, 8, 5, false, 0);
    EXPECT_EQ(canvas.pixel(2, 2), 0u);
    EXPECT_EQ(canvas.pixel(1, 2), animation_colour::kClsn2);
}

TEST(AnimationComposerTest, OnionSkinIsTintedUnderTheSpriteAndAMissingSpriteIsMarked) {
    const Sprite3x2 sprite;
    AnimationScene scene;
    AnimationLayer ghost;
    ghost.picture = sprite.picture();
    ghost.left = -1;
    ghost.ghostOpacity = 35;
    AnimationLayer shown;
    shown.picture = sprite.picture();
    scene.layers = {ghost, shown};
    AnimationCanvas canvas;
    canvas.Compose(scene, -1, 0, 4, 2, false);
    // The ghost shows where the sprite is clear or absent, tinted as the SFF tab's underlay.
    EXPECT_EQ(canvas.pixel(0, 0), GhostColour(kA, kBg, 35));
    EXPECT_EQ(canvas.pixel(1, 0), kA);
    EXPECT_EQ(canvas.pixel(3, 0), kC);
    EXPECT_EQ(canvas.pixel(1, 1), GhostColour(kB, kBg, 35));
    EXPECT_EQ(canvas.pixel(0, 1), kBg);
    // Over white, at full strength, the ghost's colour is the underlay's.
    EXPECT_EQ(GhostColour(kB, 0xFFFFFFFFu, 60), UnderlayColour(0x40, 0x50, 0x60, 60));

    AnimationScene missing;
    missing.missing = true;
    missing.missingFrame = MissingFrame(5, 0);  // 32 × 32 standing on (5, 0)
    EXPECT_EQ(missing.missingFrame.left, -11);
    EXPECT_EQ(missing.missingFrame.bottom, 0);
    canvas.Compose(missing, -12, -33, 34, 34, false);
    EXPECT_EQ(canvas.pixel(0, 0), kBg);
    EXPECT_EQ(canvas.pixel(1, 1), animation_colour::kMissing);    // corner
    EXPECT_EQ(canvas.pixel(17, 1), animation_colour::kMissing);   // top edge
    EXPECT_EQ(canvas.pixel(11, 11), animation_colour::kMissing);  // a diagonal
    EXPECT_EQ(canvas.pixel(22, 11), animation_colour::kMissing);  // the other
    EXPECT_EQ(canvas.pixel(5, 11), kBg);                          // inside, empty
    EXPECT_EQ(canvas.pixel(33, 20), kBg);                         // right of it
}

TEST(AnimationComposerTest, ZoomMakesEachPixelASquare) {
    const Sprite3x2 sprite;
    AnimationScene scene;
    AnimationLayer layer;
    layer.picture = sprite.picture();
    scene.layers.push_back(layer);
    AnimationCanvas canvas;
    canvas.Compose(scene, 0, 0, 3, 2, false);
    std::vector<uint32_t> zoomed;
    ZoomPixels(canvas, 3, &zoomed);
    ASSERT_EQ(zoomed.size(), 9u * 6u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(zoomed[std::size_t(y) * 9 + std::size_t(x)], canvas.pixel(x / 3, y / 3))
                << x << "," << y;
}

}  // namespace animation_composer_test

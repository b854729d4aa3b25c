#include <gtest/gtest.h>

#include <climits>

#include "imaging/preview_bitmap.h"
#include "preview/preview_composer.h"

namespace {

// A w x h sprite whose pixel (x, y) has blue x, green y, red 200, alpha 7 (32-bit) —
// alpha must not matter.
std::unique_ptr<PreviewBitmap> Sprite(int w, int h, int bits) {
    auto b = PreviewBitmap::Create(w, h, static_cast<uint16_t>(bits));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b->TopDownRow(y) + x * (bits / 8);
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 200;
            if (bits == 32) p[3] = 7;
        }
    return b;
}

uint32_t SpritePixel(int x, int y) {
    return 0xFF000000u | 200u << 16 | uint32_t(y) << 8 | uint32_t(x);
}
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
uint32_t Inverted(uint32_t p) { return p ^ 0x00FFFFFFu; }

}  // namespace

TEST(PreviewComposer, SpriteAtItsAxisWithTheCrosshair) {
    for (int bits : {24, 32}) {
        auto sprite = Sprite(4, 3, bits);
        PreviewCanvas c;
        c.Resize(20, 10);
        // Origin (10, 5), axis (1, 2): the sprite's top-left corner at (9, 3).
        c.Compose(sprite.get(), 9, 3, 10, 5);
        EXPECT_EQ(c.pixel(0, 0), kWhite) << bits;
        EXPECT_EQ(c.pixel(19, 9), kWhite) << bits;
        EXPECT_EQ(c.pixel(9, 3), SpritePixel(0, 0)) << "top-left corner, " << bits;
        EXPECT_EQ(c.pixel(12, 4), SpritePixel(3, 1)) << bits;
        EXPECT_EQ(c.pixel(13, 3), kWhite) << "right of the sprite";
        EXPECT_EQ(c.pixel(9, 6), kWhite) << "below the sprite";
        // The lines: black on white, inverted over the sprite, the crossing pixel as it was.
        EXPECT_EQ(c.pixel(10, 0), kBlack);
        EXPECT_EQ(c.pixel(0, 5), kBlack);
        EXPECT_EQ(c.pixel(19, 5), kBlack);
        EXPECT_EQ(c.pixel(10, 9), kBlack);
        EXPECT_EQ(c.pixel(10, 3), Inverted(SpritePixel(1, 0)));
        EXPECT_EQ(c.pixel(10, 5), SpritePixel(1, 2)) << "the crossing keeps its colour";
    }
}

TEST(PreviewComposer, ClippedOnEverySide) {
    auto sprite = Sprite(8, 8, 32);
    struct Case {
        const char* side;
        int64_t left, top;
        int x, y;  // a canvas pixel inside the sprite's visible part
        int sx, sy;
    };
    const Case cases[] = {
        {"left", -5, 1, 0, 1, 5, 0},       {"top", 1, -6, 1, 0, 0, 6},
        {"right", 7, 1, 9, 1, 2, 0},       {"bottom", 1, 4, 1, 5, 0, 1},
        {"all sides", -2, -2, 0, 0, 2, 2},
    };
    for (const Case& c : cases) {
        PreviewCanvas canvas;
        canvas.Resize(10, 6);
        canvas.Compose(sprite.get(), c.left, c.top, -1, -1);
        EXPECT_EQ(canvas.pixel(c.x, c.y), SpritePixel(c.sx, c.sy)) << c.side;
    }
    // Entirely outside, even at the ends of the 32-bit range: white, nothing touched.
    for (int64_t left :
         {int64_t(INT_MIN) - 300, int64_t(-8), int64_t(10), int64_t(INT_MAX) + 148}) {
        PreviewCanvas canvas;
        canvas.Resize(10, 6);
        canvas.Compose(sprite.get(), left, 0, -1, -1);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) ASSERT_EQ(canvas.pixel(x, y), kWhite) << left;
    }
}

TEST(PreviewComposer, NoSpriteAndLinesOutsideTheCanvas) {
    PreviewCanvas c;
    c.Resize(6, 4);
    c.Compose(nullptr, 0, 0, 6, -1);  // both lines off the canvas
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(c.pixel(x, y), kWhite);
    c.Compose(nullptr, 0, 0, 0, 3);
    EXPECT_EQ(c.pixel(0, 0), kBlack);
    EXPECT_EQ(c.pixel(5, 3), kBlack);
    EXPECT_EQ(c.pixel(0, 3), kWhite) << "crossing";
    c.Resize(0, 0);
    c.Compose(nullptr, 0, 0, 0, 0);  // nothing to draw on
    EXPECT_EQ(c.width(), 0);
}

// Composing again after any earlier compose gives, pixel for pixel, what composing a fresh
// canvas gives, and the part reported as changed covers every pixel that changed: random
// sprites, places, origins and sizes, the sprite now and then off the canvas or gone.
TEST(PreviewComposer, RecomposingOnlyTheChangedPartMatchesAWholeCompose) {
    const std::unique_ptr<PreviewBitmap> sprites[] = {Sprite(5, 4, 24), Sprite(9, 2, 32),
                                                      Sprite(1, 1, 24), Sprite(30, 20, 32)};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        unsigned state = seed;
        auto next = [&state](int n) {
            state = state * 1103515245u + 12345u;
            return static_cast<int>((state >> 16) % static_cast<unsigned>(n));
        };
        PreviewCanvas canvas;
        canvas.Resize(24, 16);
        std::vector<uint32_t> before;
        int originX = 12, originY = 8;
        int zoom = 1;
        const auto under = Sprite(6, 7, 24);
        CanvasUnderlay underlay;
        int shown = -1;
        int left = 0, top = 0;
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", step " << step);
            if (next(15) == 0) canvas.Resize(10 + next(20), 8 + next(12));
            if (next(6) == 0) {
                originX = next(canvas.width() + 4) - 2;
                originY = next(canvas.height() + 4) - 2;
            }
            if (next(8) == 0) zoom = 1 + next(4);
            // Now and then an underlay comes, goes, moves or fades.
            if (next(5) == 0) {
                underlay.bitmap = next(3) == 0 ? nullptr : under.get();
                underlay.left = next(canvas.width() + 10) - 6;
                underlay.top = next(canvas.height() + 10) - 6;
                underlay.opacityPercent = 25 * (1 + next(3));
            }
            // Now and then the same sprite again; a change is told as the preview tells it.
            const int which = next(3) == 0 && shown >= 0 ? shown : next(5);
            const PreviewBitmap* sprite = which < 4 ? sprites[which].get() : nullptr;
            if (which != shown) canvas.SpriteChanged();
            shown = which;
            // Now and then the same place again.
            const bool samePlace = next(4) == 0;
            if (!samePlace) {
                left = next(canvas.width() + 20) - 12;
                top = next(canvas.height() + 16) - 10;
            }
            before.assign(canvas.pixels(),
                          canvas.pixels() + std::size_t(canvas.width()) * canvas.height());
            const CanvasRect changed =
                canvas.Compose(sprite, left, top, originX, originY, zoom, underlay);

            PreviewCanvas whole;
            whole.Resize(canvas.width(), canvas.height());
            whole.Compose(sprite, left, top, originX, originY, zoom, underlay);
            for (int y = 0; y < canvas.height(); ++y)
                for (int x = 0; x < canvas.width(); ++x) {
                    ASSERT_EQ(canvas.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
                    const bool inside = x >= changed.x && x < changed.x + changed.w &&
                                        y >= changed.y && y < changed.y + changed.h;
                    if (!inside) {
                        ASSERT_EQ(canvas.pixel(x, y), before[std::size_t(y) * canvas.width() + x])
                            << "changed outside the reported part at " << x << "," << y;
                    }
                }
        }
    }
}

// At every zoom the canvas is what a plain scaled copy gives: each sprite pixel a square of
// zoom x zoom at left + x * zoom, clipped on every side, and the one-pixel crosshair.
TEST(PreviewComposer, AZoomedSpriteIsAPlainScaledCopy) {
    const auto sprite = Sprite(7, 5, 24);
    struct Case {
        int zoom, left, top;
    } const cases[] = {{1, 3, 2},   {2, 3, 2},   {2, -5, -3}, {3, 1, 1},     {3, -7, -4},
                       {3, 20, 10}, {4, -13, 9}, {6, 2, -11}, {16, -9, -70}, {16, -40, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " at " << c.left << "," << c.top);
        PreviewCanvas canvas;
        canvas.Resize(33, 21);
        const int originX = 16, originY = 10;
        canvas.Compose(sprite.get(), c.left, c.top, originX, originY, c.zoom);
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const int dx = x - c.left, dy = y - c.top;
                uint32_t want = kWhite;
                if (dx >= 0 && dy >= 0 && dx < 7 * c.zoom && dy < 5 * c.zoom)
                    want = SpritePixel(dx / c.zoom, dy / c.zoom);
                if (x == originX) want = Inverted(want);
                if (y == originY) want = Inverted(want);
                ASSERT_EQ(canvas.pixel(x, y), want) << x << "," << y;
            }
    }
}

// An underlay lies under the sprite at the same zoom, tinted and faded; the sprite covers
// it where they meet but for its fully transparent pixels, and the crosshair inverts
// whatever lies under it.
TEST(PreviewComposer, AnUnderlayIsDrawnUnderTheSpriteTintedAndFaded) {
    auto sprite = Sprite(3, 2, 32);
    sprite->TopDownRow(1)[2 * 4 + 3] = 0;  // pixel (2, 1) fully transparent
    const auto under = Sprite(5, 4, 24);
    // Rows of the underlay far apart in colour: green 60 y instead of y.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) under->TopDownRow(y)[x * 3 + 1] = uint8_t(60 * y);
    for (int zoom : {1, 2, 3}) {
        for (int percent : {25, 50, 75}) {
            SCOPED_TRACE(::testing::Message() << "zoom " << zoom << ", " << percent << " %");
            PreviewCanvas canvas;
            canvas.Resize(30, 20);
            const int originX = 11, originY = 7;
            const int left = 8, top = 5, underLeft = 4, underTop = 3;
            canvas.Compose(sprite.get(), left, top, originX, originY, zoom,
                           {under.get(), underLeft, underTop, percent});
            for (int y = 0; y < canvas.height(); ++y)
                for (int x = 0; x < canvas.width(); ++x) {
                    uint32_t want = kWhite;
                    const int ux = x - underLeft, uy = y - underTop;
                    if (ux >= 0 && uy >= 0 && ux < 5 * zoom && uy < 4 * zoom) {
                        const uint32_t p = (SpritePixel(ux / zoom, uy / zoom) & 0xFFFF00FFu) |
                                           uint32_t(60 * (uy / zoom)) << 8;
                        want =
                            UnderlayColour(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), percent);
                    }
                    const int sx = x - left, sy = y - top;
                    if (sx >= 0 && sy >= 0 && sx < 3 * zoom && sy < 2 * zoom &&
                        !(sx / zoom == 2 && sy / zoom == 1))
                        want = SpritePixel(sx / zoom, sy / zoom);
                    if (x == originX) want = Inverted(want);
                    if (y == originY) want = Inverted(want);
                    ASSERT_EQ(canvas.pixel(x, y), want) << x << "," << y;
                }
        }
    }
    // An underlay's own transparent pixels leave the background white.
    PreviewCanvas over;
    over.Resize(30, 20);
    over.Compose(nullptr, 0, 0, 0, 0, 1, {sprite.get(), 8, 5, 50});
    EXPECT_EQ(over.pixel(10, 6), kWhite);
    EXPECT_NE(over.pixel(9, 6), kWhite);

    // Without an underlay the transparent pixel is drawn in its colour, as every pixel is.
    PreviewCanvas plain;
    plain.Resize(30, 20);
    plain.Compose(sprite.get(), 8, 5, 0, 0);
    EXPECT_EQ(plain.pixel(10, 6), SpritePixel(2, 1));

    // Never the sprite's own colour, nor white where the picture is dark; fainter as the
    // opacity falls.
    const uint32_t black25 = UnderlayColour(0, 0, 0, 25), black75 = UnderlayColour(0, 0, 0, 75);
    EXPECT_NE(black75, kBlack);
    EXPECT_NE(black25, kWhite);
    EXPECT_GT(black25 & 0xFF0000u, black75 & 0xFF0000u);
    EXPECT_EQ(UnderlayColour(0, 0, 0, 100), 0xFF0028A0u);
}

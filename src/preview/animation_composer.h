#pragma once
// Composing one element of an animation into a 32-bit pixel buffer, one buffer pixel per
// image pixel: the elements around it as onion skin, its sprite placed and flipped and blended
// as the element says, the collision boxes over them (Clsn1 red, Clsn2 blue: a light fill and
// an outline one pixel wide), and a marked empty frame where the sprite is missing. Facing
// left mirrors everything about the origin. Zoom is the painter's (or ZoomPixels') work: the
// buffer has one pixel for each image pixel, so every layer costs what the visible part of
// the picture holds, not what the screen holds.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// How a sprite's pixel meets the one under it. Normal: it replaces it. Add: the sum, each
// channel to 255 at most. Subtract: the one under less the sprite's, to 0 at least. Mix: the
// sprite's × source/256 plus the one under × dest/256, to 255 at most.
struct SpriteBlend {
    enum class Mode : uint8_t { Normal, Add, Subtract, Mix };
    Mode mode = Mode::Normal;
    int source = 256, dest = 256;  // for Mix, 0 to 256
};

// The blend an element's field names: "" none, "A", "A1" (AS256D128), "S", "AS<n>D<m>" (n and
// m to 256 at most); any letters case-insensitive. Anything else draws as none.
SpriteBlend SpriteBlendOf(std::string_view field);

// One channel each of two pixels blended (the sprite's over the one under).
uint32_t BlendPixel(uint32_t sprite, uint32_t under, const SpriteBlend& blend);

// A picture's pixels as 0xAARRGGBB, alpha 0 where nothing is drawn (colour 0); any other
// alpha counts as drawn.
struct AnimationPicture {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    std::size_t stride = 0;  // pixels from one row to the next
};

// A picture placed: its top-left corner in image pixels relative to the origin (the flips
// already counted in), drawn mirrored when flipped.
struct AnimationLayer {
    AnimationPicture picture;
    int64_t left = 0, top = 0;
    bool flipH = false, flipV = false;
    SpriteBlend blend;
    // Above 0: onion skin, tinted blue by brightness and faded towards the background to
    // this percentage; the blend is then not used.
    int ghostOpacity = 0;
};

// A box as cells [left, right) × [top, bottom) relative to the origin (normalised).
struct AnimationBox {
    int kind = 2;  // 1: attacking (red), 2: can be hit (blue)
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// The top-left corner of a width × height sprite with its axis at (axisX, axisY), moved by
// the element's offset and mirrored about its axis when flipped (the offset never mirrored).
struct CornerPoint {
    int64_t x = 0, y = 0;
};
CornerPoint SpriteCorner(int width, int height, int axisX, int axisY, int offsetX, int offsetY,
                         bool flipH, bool flipV);

struct AnimationScene {
    std::vector<AnimationLayer> layers;  // the lowest first
    std::vector<AnimationBox> boxes;
    // A sprite the source lacks: a frame with its diagonals, these cells.
    bool missing = false;
    AnimationBox missingFrame;
};

// The marked empty frame of a missing sprite: 32 × 32 pixels standing on the origin moved by
// the element's offset.
AnimationBox MissingFrame(int offsetX, int offsetY);

// The colours the composer draws with.
namespace animation_colour {
constexpr uint32_t kBackground = 0xFF808080u;  // neutral grey: A and S both show over it
constexpr uint32_t kClsn1 = 0xFFDC2828u;
constexpr uint32_t kClsn2 = 0xFF285AE6u;
constexpr int kBoxFillAlpha = 48;  // of 255
constexpr uint32_t kMissing = 0xFFFFD000u;
}  // namespace animation_colour

// A ghost's colour: the tint of a pixel of this colour (UnderlayColour at full strength)
// taken opacityPercent of the way from background.
uint32_t GhostColour(uint32_t pixel, uint32_t background, int opacityPercent);

// A picture as onion skin, once for many draws: each pixel drawn as GhostColour over
// background (alpha 255), the clear ones left clear (0). out holds width × height pixels,
// rows top-down.
void TintPicture(const AnimationPicture& picture, uint32_t background, int opacityPercent,
                 uint32_t* out);

class AnimationCanvas {
public:
    // Composes cells [left, left + width) × [top, top + height) of the scene, relative to the
    // origin; facing left, cell x shows the scene's cell -x - 1. Pixels nothing covers are
    // background; with a background of alpha 0 they stay 0 (a GIF's clear colour) and the
    // blends work as over black.
    void Compose(const AnimationScene& scene, int64_t left, int64_t top, int width, int height,
                 bool facingLeft, uint32_t background = animation_colour::kBackground);

    int width() const { return width_; }
    int height() const { return height_; }
    const uint32_t* pixels() const { return pixels_.data(); }
    uint32_t pixel(int x, int y) const {
        return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }

private:
    void DrawLayer(const AnimationLayer& layer, bool facingLeft, uint32_t background);
    void DrawBox(const AnimationBox& box, bool facingLeft, bool diagonals);
    // The canvas cells of scene cells [from, to) along x.
    void Span(int64_t from, int64_t to, bool facingLeft, int64_t* first, int64_t* last) const;

    int width_ = 0, height_ = 0;
    int64_t left_ = 0, top_ = 0;
    std::vector<uint32_t> pixels_;
};

// Each pixel of the canvas as a zoom × zoom square, rows top-down, into out (width × zoom ×
// height × zoom pixels).
void ZoomPixels(const AnimationCanvas& canvas, int zoom, uint32_t* out);
void ZoomPixels(const AnimationCanvas& canvas, int zoom, std::vector<uint32_t>* out);

/*
 * Draws one animation frame into a canvas of 32-bit pixels, alpha in the top byte and then red,
 * green and blue, and enlarges the result by whole factors. Compose fills the background, then
 * draws the layers in order, the missing-frame mark and the boxes, so later items lie over earlier
 * ones. Positions are scene cells in 64 bits, and Span with the row limits clips them to canvas
 * indices before a pixel is touched. Facing left mirrors columns only; rows stay as they are.
 */
#include "preview/animation_composer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include "preview/preview_composer.h"

namespace {

// Digits at text[*at...], to 256 at most; false without one.
bool ReadAmount(std::string_view text, std::size_t* at, int* value) {
    const std::size_t start = *at;
    int v = 0;
    while (*at < text.size() && std::isdigit(static_cast<unsigned char>(text[*at]))) {
        // The cap at 100000 keeps v * 10 from overflowing however many digits follow; they are all
        // consumed, and the limit of 256 is applied afterwards.
        v = std::min(v * 10 + (text[*at] - '0'), 100000);
        ++*at;
    }
    *value = std::min(v, 256);
    return *at > start;
}

// Blanks are dropped inside the text too, so "as 128 d 64" is read as "AS128D64".
std::string Upper(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// dst[x] = draw(the picture's pixel, dst[x]) along a row, the picture read forwards (step 1)
// or backwards (-1): each direction a loop of its own that the compiler can vectorize.
template <typename Draw>
void EachPixel(const uint32_t* src, int64_t step, uint32_t* dst, std::size_t count, Draw draw) {
    if (step > 0) {
        for (std::size_t x = 0; x < count; ++x) dst[x] = draw(src[x], dst[x]);
    } else {
        // src is the pixel for x = 0 in both directions; here the picture is walked towards lower
        // addresses.
        for (std::size_t x = 0; x < count; ++x) dst[x] = draw(*(src - x), dst[x]);
    }
}

}  // namespace

// A field that matches no form leaves the default blend. "AS200D100" gives Mix with 200 and 100,
// while "AS200" or anything after the second number is not accepted.
SpriteBlend SpriteBlendOf(std::string_view field) {
    const std::string text = Upper(field);
    SpriteBlend blend;
    if (text == "A") {
        blend.mode = SpriteBlend::Mode::Add;
    } else if (text == "A1") {
        blend = {SpriteBlend::Mode::Mix, 256, 128};
    } else if (text == "S") {
        blend.mode = SpriteBlend::Mode::Subtract;
    } else if (text.size() > 3 && text.compare(0, 2, "AS") == 0) {
        std::size_t at = 2;
        int source = 0, dest = 0;
        // The steps depend on their order: the first number moves at to the 'D', which is skipped
        // before the second number is read.
        if (ReadAmount(text, &at, &source) && at < text.size() && text[at] == 'D' &&
            (++at, ReadAmount(text, &at, &dest)) && at == text.size())
            blend = {SpriteBlend::Mode::Mix, source, dest};
    }
    return blend;
}

uint32_t BlendPixel(uint32_t sprite, uint32_t under, const SpriteBlend& blend) {
    if (blend.mode == SpriteBlend::Mode::Normal) return sprite | 0xFF000000u;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int s = static_cast<int>(Channel(sprite, shift));
        const int d = static_cast<int>(Channel(under, shift));
        int c = 0;
        switch (blend.mode) {
            case SpriteBlend::Mode::Add:
                c = s + d;
                break;
            case SpriteBlend::Mode::Subtract:
                c = d - s;
                break;
            default:
                // Amounts are in 256ths, so 256 is the whole. With 256 and 128, a sprite channel
                // of 100 over 80 gives (25600 + 10240) >> 8 = 140.
                c = (s * blend.source + d * blend.dest) >> 8;
                break;
        }
        // Clamped per channel so that none spills into its neighbour: 200 + 100 becomes 255, and
        // 50 - 80 becomes 0.
        out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
    }
    return out;
}

// The axis pixel lands on the offset whether flipped or not. For width 10 and axisX 3 at offset 0,
// the left edge is -3 plain and 3 - 10 + 1 = -6 flipped; pixel 3 is at cell 0 both times.
CornerPoint SpriteCorner(int width, int height, int axisX, int axisY, int offsetX, int offsetY,
                         bool flipH, bool flipV) {
    // Mirrored about the axis cell: the left edge goes to axisX - width + 1.
    const int64_t left = flipH ? int64_t{axisX} - width + 1 : -int64_t{axisX};
    const int64_t top = flipV ? int64_t{axisY} - height + 1 : -int64_t{axisY};
    return {offsetX + left, offsetY + top};
}

// A square of 32 cells standing on the offset, its right and bottom ends exclusive: for offset 0,
// 0 it covers columns -16 to 15 and rows -32 to -1.
AnimationBox MissingFrame(int offsetX, int offsetY) {
    return {0, int64_t{offsetX} - 16, int64_t{offsetY} - 32, int64_t{offsetX} + 16,
            int64_t{offsetY}};
}

uint32_t GhostColour(uint32_t pixel, uint32_t background, int opacityPercent) {
    const uint32_t tint = UnderlayColour(static_cast<uint8_t>(Channel(pixel, 16)),
                                         static_cast<uint8_t>(Channel(pixel, 8)),
                                         static_cast<uint8_t>(Channel(pixel, 0)), 100);
    // Keeps each channel between background and tint. The sums are signed because the tint may be
    // darker: from 200 towards 100 at 50 percent gives 200 - 50 = 150.
    const int opacity = std::clamp(opacityPercent, 0, 100);
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int b = static_cast<int>(Channel(background, shift));
        const int t = static_cast<int>(Channel(tint, shift));
        out |= static_cast<uint32_t>(b + (t - b) * opacity / 100) << shift;
    }
    return out;
}

namespace {

// A ghost's colours by brightness, for one background and opacity.
struct GhostColours {
    // Indexed by grey level, so a picture costs 256 GhostColour calls and then one lookup per
    // pixel.
    uint32_t byGrey[256];
    GhostColours(uint32_t background, int opacityPercent) {
        for (uint32_t g = 0; g < 256; ++g)
            byGrey[g] = GhostColour(0xFF000000u | g << 16 | g << 8 | g, background, opacityPercent);
    }
    uint32_t Of(uint32_t p) const {
        // The weights add up to 256, so the index never passes 255 and a grey pixel finds its own
        // level; pure red gives 77 * 255 >> 8 = 76.
        return byGrey[(77 * Channel(p, 16) + 150 * Channel(p, 8) + 29 * Channel(p, 0)) >> 8];
    }
};

}  // namespace

void TintPicture(const AnimationPicture& picture, uint32_t background, int opacityPercent,
                 uint32_t* out) {
    const GhostColours ghost(background, opacityPercent);
    for (int y = 0; y < picture.height; ++y) {
        // Source rows are stride pixels apart, while out is packed at width pixels a row and must
        // hold width * height of them.
        const uint32_t* src = picture.pixels + std::size_t(y) * picture.stride;
        uint32_t* dst = out + std::size_t(y) * std::size_t(picture.width);
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t p = src[x];
            dst[x] = (p >> 24) == 0 ? 0u : ghost.Of(p);
        }
    }
}

// With left_ at -10, scene cells [2, 5) become indices 12 to 15, or 5 to 8 when mirrored to [-5,
// -2). A range off the canvas comes back with first >= last, which callers must test before using
// it.
void AnimationCanvas::Span(int64_t from, int64_t to, bool facingLeft, int64_t* first,
                           int64_t* last) const {
    // Scene cells [from, to) are canvas cells [from, to), or [-to, -from) mirrored (cell c
    // showing scene cell -c - 1); then clipped to the canvas, as indices.
    const int64_t a = facingLeft ? -to : from;
    const int64_t b = facingLeft ? -from : to;
    *first = std::max<int64_t>(a - left_, 0);
    *last = std::min<int64_t>(b - left_, width_);
}

void AnimationCanvas::Compose(const AnimationScene& scene, int64_t left, int64_t top, int width,
                              int height, bool facingLeft, uint32_t background) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // The origin must be set before anything is drawn, since Span and the row limits subtract it.
    left_ = left;
    top_ = top;
    // Refills every pixel, so nothing of an earlier frame remains when the canvas is used again.
    pixels_.assign(std::size_t(width_) * std::size_t(height_), background);
    for (const AnimationLayer& layer : scene.layers) DrawLayer(layer, facingLeft, background);
    if (scene.missing) DrawBox(scene.missingFrame, facingLeft, true);
    for (const AnimationBox& box : scene.boxes) DrawBox(box, facingLeft, false);
}

void AnimationCanvas::DrawLayer(const AnimationLayer& layer, bool facingLeft, uint32_t background) {
    const AnimationPicture& pic = layer.picture;
    if (!pic.pixels || pic.width <= 0 || pic.height <= 0) return;
    int64_t first = 0, last = 0;
    Span(layer.left, layer.left + pic.width, facingLeft, &first, &last);
    const int64_t rowFirst = std::max<int64_t>(layer.top - top_, 0);
    const int64_t rowLast = std::min<int64_t>(layer.top + pic.height - top_, height_);
    // Past this test every index used below lies within both the canvas and the picture.
    if (first >= last || rowFirst >= rowLast) return;
    // The picture's column under canvas index first, and which way the columns go from
    // there: facing left and a flip each turn them round.
    const int64_t cell = facingLeft ? -(first + left_) - 1 : first + left_;
    // A picture 10 wide at left 2, facing left, fills canvas cells -12 to -3. Cell -12 shows scene
    // cell 11, so column is 9 and step -1; with flipH they become 0 and 1.
    int64_t column = cell - layer.left;
    int64_t step = facingLeft ? -1 : 1;
    if (layer.flipH) {
        column = pic.width - 1 - column;
        step = -step;
    }
    // The ghost's colours by brightness, made once (only for a ghost).
    std::optional<GhostColours> ghost;
    // A ghost opacity above 0 takes precedence over the layer's blend, which is then not used.
    if (layer.ghostOpacity > 0) ghost.emplace(background, layer.ghostOpacity);
    const std::size_t count = std::size_t(last - first);
    const SpriteBlend blend = layer.blend;
    for (int64_t y = rowFirst; y < rowLast; ++y) {
        int64_t sy = y + top_ - layer.top;  // the picture's row
        if (layer.flipV) sy = pic.height - 1 - sy;
        const uint32_t* src = pic.pixels + std::size_t(sy) * pic.stride + column;
        uint32_t* dst = pixels_.data() + std::size_t(y) * std::size_t(width_) + first;
        // Colour 0 (alpha 0) leaves what lies under it; the choice made without a branch, so
        // that a row of scattered clear pixels costs what a solid one does.
        if (layer.ghostOpacity > 0) {
            const GhostColours& colours = *ghost;
            EachPixel(src, step, dst, count, [&colours](uint32_t p, uint32_t under) {
                const uint32_t tinted = colours.Of(p);
                return (p >> 24) != 0 ? tinted : under;
            });
        } else if (blend.mode == SpriteBlend::Mode::Normal) {
            EachPixel(src, step, dst, count, [](uint32_t p, uint32_t under) {
                return (p >> 24) != 0 ? p | 0xFF000000u : under;
            });
        } else {
            EachPixel(src, step, dst, count, [&blend](uint32_t p, uint32_t under) {
                return (p >> 24) != 0 ? BlendPixel(p, under, blend) : under;
            });
        }
    }
}

void AnimationCanvas::DrawBox(const AnimationBox& box, bool facingLeft, bool diagonals) {
    int64_t first = 0, last = 0;
    Span(box.left, box.right, facingLeft, &first, &last);
    const int64_t rowFirst = std::max<int64_t>(box.top - top_, 0);
    const int64_t rowLast = std::min<int64_t>(box.bottom - top_, height_);
    if (first >= last || rowFirst >= rowLast) return;
    // The box's own first and last cells on the canvas (maybe outside it).
    const int64_t edgeLeft = (facingLeft ? -box.right : box.left) - left_;
    // Both edges are inclusive cells, hence the - 1. They are kept unclipped, so that a box cut by
    // the canvas border shows no false edge there.
    const int64_t edgeRight = (facingLeft ? -box.left : box.right) - left_ - 1;
    const int64_t edgeTop = box.top - top_, edgeBottom = box.bottom - top_ - 1;
    const uint32_t colour = diagonals       ? animation_colour::kMissing
                            : box.kind == 1 ? animation_colour::kClsn1
                                            : animation_colour::kClsn2;
    const int64_t w = box.right - box.left, h = box.bottom - box.top;
    // The fill: each channel of what lies under taken a little towards the box's colour.
    const int a = diagonals ? 0 : animation_colour::kBoxFillAlpha;
    // Index 0 is blue and 2 is red, following the shift 8 * c. The tables stay unfilled when a is
    // 0, and the fill that reads them is then skipped.
    uint8_t toward[3][256];
    for (int c = 0; c < 3 && a > 0; ++c) {
        const int target = static_cast<int>(Channel(colour, 8 * c));
        for (int d = 0; d < 256; ++d)
            toward[c][d] = static_cast<uint8_t>(d + (target - d) * a / 255);
    }
    for (int64_t y = rowFirst; y < rowLast; ++y) {
        uint32_t* row = pixels_.data() + std::size_t(y) * std::size_t(width_);
        // The border rows are solid, so a box one row high is all border.
        if (y == edgeTop || y == edgeBottom) {
            std::fill(row + first, row + last, colour);
            continue;
        }
        // The fill comes before the side edges, which would otherwise be tinted or overwritten by
        // it.
        if (a > 0)
            for (int64_t x = first; x < last; ++x) {
                const uint32_t p = row[x];
                if ((p >> 24) == 0) continue;  // a clear pixel stays clear
                row[x] = 0xFF000000u | uint32_t{toward[2][Channel(p, 16)]} << 16 |
                         uint32_t{toward[1][Channel(p, 8)]} << 8 | toward[0][Channel(p, 0)];
            }
        for (int64_t x : {edgeLeft, edgeRight})
            if (x >= first && x < last) row[x] = colour;
        // In a box 64 wide and 32 high, row 5 gives down = 5 * 64 / 32 = 10, marking the cells 10
        // in from each side. h is above 0 here, since an empty range of rows has already returned.
        if (diagonals) {
            // The cells where the row's share of the height meets the width's.
            const int64_t down = (y - edgeTop) * w / h;
            for (int64_t x : {edgeLeft + down, edgeRight - down})
                if (x >= first && x < last) row[x] = colour;
        }
    }
}

// out must have room for width * zoom * height * zoom pixels; nothing here checks it.
void ZoomPixels(const AnimationCanvas& canvas, int zoom, uint32_t* out) {
    zoom = std::max(zoom, 1);
    const std::size_t w = std::size_t(canvas.width()) * std::size_t(zoom);
    for (int y = 0; y < canvas.height(); ++y) {
        // Each canvas row takes zoom output rows of w pixels: for a canvas 3 wide at zoom 4, w is
        // 12 and canvas row 1 starts at 48.
        uint32_t* row = out + std::size_t(y) * std::size_t(zoom) * w;
        const uint32_t* src = canvas.pixels() + std::size_t(y) * std::size_t(canvas.width());
        for (int x = 0; x < canvas.width(); ++x)
            std::fill_n(row + std::size_t(x) * std::size_t(zoom), zoom, src[x]);
        // The other rows of the square: copies of the first.
        for (int k = 1; k < zoom; ++k) std::memcpy(row + std::size_t(k) * w, row, w * 4);
    }
}

void ZoomPixels(const AnimationCanvas& canvas, int zoom, std::vector<uint32_t>* out) {
    // The same lower limit as in the other overload, so that the size reserved matches what it
    // writes.
    zoom = std::max(zoom, 1);
    out->resize(std::size_t(canvas.width()) * std::size_t(canvas.height()) * std::size_t(zoom) *
                std::size_t(zoom));
    ZoomPixels(canvas, zoom, out->data());
}

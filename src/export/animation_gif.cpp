/*
 * Turns one action into an animated GIF, built whole in memory before the target file is touched.
 * WriteActionGif picks the elements to show, makes a scene of each and joins their extents into
 * one rectangle, so that all frames share a size and an origin. WriteFrames then takes each scene
 * through composing, zooming, reduction to a colour map and giflib's encoder. GifWriter has to be
 * used in the order Start, Frame for each scene, Finish.
 */
#include "export/animation_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <new>
#include <unordered_map>

#include "air/air_file.h"
#include "platform/file_write.h"
#include "preview/animation_composer.h"

namespace {

// A side of a GIF is 16 bits; a frame's pixels are held whole, four bytes each, twice.
constexpr int64_t kGifSideLimit = 65535;
constexpr int64_t kGifPixelLimit = int64_t{1} << 26;

bool HasFlip(const std::string& flip, char which) {
    for (char c : flip)
        if (std::toupper(static_cast<unsigned char>(c)) == which) return true;
    return false;
}

// What one element draws, in image pixels about the origin.
struct ElementScene {
    AnimationScene scene;
    int64_t left = 0, top = 0, right = 0, bottom = 0;  // the cells it covers
    bool empty = true;
};

// Grows the rectangle of s to take in another, right and bottom being exclusive: 10..20 joined
// with -5..12 gives -5..20. A rectangle without area is ignored. The first real one replaces the
// initial zeros, which would otherwise count as a covered origin, and the scene gathered so far is
// moved across.
void Cover(ElementScene* s, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    if (right <= left || bottom <= top) return;
    if (s->empty) {
        *s = {std::move(s->scene), left, top, right, bottom, false};
        return;
    }
    s->left = std::min(s->left, left);
    s->top = std::min(s->top, top);
    s->right = std::max(s->right, right);
    s->bottom = std::max(s->bottom, bottom);
}

ElementScene SceneOf(const AirAction& action, const AirElement& e, const GifSprites& sprites,
                     bool boxes) {
    ElementScene s;
    // Group -1 draws no sprite, yet the element's boxes may still be added below. With neither,
    // the scene stays empty and its frame is all clear, but still takes the element's time.
    if (e.group != -1) {
        const GifPicture* picture = sprites(e.group, e.image);
        if (picture && picture->width > 0 && picture->height > 0) {
            AnimationLayer layer;
            layer.picture = {picture->pixels.data(), picture->width, picture->height,
                             static_cast<std::size_t>(picture->width)};
            layer.flipH = HasFlip(e.flip, 'H');
            layer.flipV = HasFlip(e.flip, 'V');
            const CornerPoint c = SpriteCorner(picture->width, picture->height, picture->axisX,
                                               picture->axisY, e.x, e.y, layer.flipH, layer.flipV);
            layer.left = c.x;
            layer.top = c.y;
            layer.blend = SpriteBlendOf(e.blend);
            s.scene.layers.push_back(layer);
            Cover(&s, c.x, c.y, c.x + picture->width, c.y + picture->height);
        } else {
            s.scene.missing = true;
            s.scene.missingFrame = MissingFrame(e.x, e.y);
            const AnimationBox& f = s.scene.missingFrame;
            // The marker of a missing sprite counts towards the extent like a picture, so the
            // frame has room for it.
            Cover(&s, f.left, f.top, f.right, f.bottom);
        }
    }
    for (int k = 0; k < 2 && boxes; ++k) {
        if (e.boxList[k] < 0) continue;
        const AirBoxList& list = action.lists[static_cast<std::size_t>(e.boxList[k])];
        for (const AirBox& box : list.boxes) {
            const AirRect r = box.Rect();
            s.scene.boxes.push_back({list.kind, r.left, r.top, r.right, r.bottom});
            Cover(&s, r.left, r.top, r.right, r.bottom);
        }
    }
    return s;
}

// A frame's pixels as indices into its own colour map: 0 the clear one, then each colour
// once (at most 255; more are brought down to 255 by giflib's quantizer).
struct IndexedFrame {
    std::vector<GifByteType> indices;
    std::vector<GifColorType> colours{GifColorType{0, 0, 0}};
};

// Colours are numbered 1 to 255 in the order they first appear. Any alpha other than 0 counts as
// fully drawn, since only the lower 24 bits make the key. False comes only from a failing
// quantizer.
bool Index(const std::vector<uint32_t>& pixels, IndexedFrame* out) {
    out->indices.assign(pixels.size(), 0);
    out->colours.assign(1, GifColorType{0, 0, 0});
    std::unordered_map<uint32_t, GifByteType> seen;
    bool many = false;
    for (std::size_t i = 0; i < pixels.size() && !many; ++i) {
        const uint32_t p = pixels[i];
        if ((p >> 24) == 0) continue;
        auto [it, added] = seen.emplace(p & 0xFFFFFFu, 0);
        if (added) {
            // The size counts the clear entry, so at 256 all 255 drawn colours are used up and
            // this pixel brings one more. The indices set so far are rewritten below.
            if (out->colours.size() == 256) {
                many = true;
                break;
            }
            it->second = static_cast<GifByteType>(out->colours.size());
            out->colours.push_back({static_cast<GifByteType>(p >> 16),
                                    static_cast<GifByteType>(p >> 8), static_cast<GifByteType>(p)});
        }
        out->indices[i] = it->second;
    }
    if (!many) return true;
    // Too many colours: the drawn pixels quantized to 255, the clear ones kept clear.
    std::vector<GifByteType> r, g, b, q;
    for (uint32_t p : pixels)
        if ((p >> 24) != 0) {
            r.push_back(static_cast<GifByteType>(p >> 16));
            g.push_back(static_cast<GifByteType>(p >> 8));
            b.push_back(static_cast<GifByteType>(p));
        }
    q.resize(r.size());
    int size = 255;
    GifColorType map[256];
    if (GifQuantizeBuffer(static_cast<unsigned>(r.size()), 1, &size, r.data(), g.data(), b.data(),
                          q.data(), map) != GIF_OK)
        return false;
    // giflib may return fewer than 255 colours in size. Its map starts at 0, where the clear entry
    // sits here, so each result is raised by one: 0 becomes index 1, 254 becomes 255.
    out->colours.assign(1, GifColorType{0, 0, 0});
    out->colours.insert(out->colours.end(), map, map + size);
    // k advances on drawn pixels only, in the order they were packed above, so each result returns
    // to its own pixel.
    std::size_t k = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        out->indices[i] = (pixels[i] >> 24) == 0 ? 0 : static_cast<GifByteType>(q[k++] + 1);
    return true;
}

// UserData is the string handed to EGifOpen. giflib takes a count other than the one it asked for
// as a write error, hence length is returned.
int WriteToString(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return length;
}

class GifWriter {
public:
    GifWriter() { gif_ = EGifOpen(&bytes_, WriteToString, &error_); }
    ~GifWriter() {
        if (gif_) EGifCloseFile(gif_, &error_);
    }
    bool ok() const { return gif_ && error_ == 0; }
    std::string error() const {
        // GifErrorString gives null for codes it does not know, 0 among them; the fallback text
        // covers a failure for which giflib recorded nothing.
        const char* text = GifErrorString(gif_ ? gif_->Error : error_);
        return text ? text : "the GIF could not be made";
    }
    bool Start(int width, int height, bool loops) {
        // The version goes out with the screen descriptor, so it must be set first. There is no
        // global colour map, as each frame brings its own.
        EGifSetGifVersion(gif_, true);
        if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) != GIF_OK) return false;
        if (!loops) return true;
        // Loop for ever.
        const GifByteType count[] = {1, 0, 0};
        // In count, 1 names the loop sub-block and the two bytes after it are the number of loops,
        // where 0 means no end. Without this extension the GIF plays once.
        return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
               EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
               EGifPutExtensionBlock(gif_, 3, count) == GIF_OK &&
               EGifPutExtensionTrailer(gif_) == GIF_OK;
    }
    bool Frame(IndexedFrame& frame, int width, int height, int delay) {
        // Index 0 is the transparent one, as Index lays it out. The disposal clears each frame
        // before the next, or old pixels would show through wherever the new frame is clear.
        GraphicsControlBlock control{DISPOSE_BACKGROUND, false, delay, 0};
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
            GIF_OK)
            return false;
        // A GIF colour map has a power of two entries, so it is padded with black that no index
        // refers to: 5 colours become 8, the clear one alone becomes 2.
        int size = 2;
        while (size < static_cast<int>(frame.colours.size())) size *= 2;
        frame.colours.resize(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
        ColorMapObject* map = GifMakeMapObject(size, frame.colours.data());
        if (!map) return false;
        const bool put = EGifPutImageDesc(gif_, 0, 0, width, height, false, map) == GIF_OK;
        GifFreeMapObject(map);
        if (!put) return false;
        for (int y = 0; y < height; ++y)
            if (EGifPutLine(gif_, frame.indices.data() + std::size_t(y) * std::size_t(width),
                            width) != GIF_OK)
                return false;
        return true;
    }
    // The bytes written, the file closed; empty on failure.
    bool Finish(std::string* bytes) {
        // Closing writes the GIF's trailer, so bytes_ is complete only after it. gif_ is then
        // cleared to keep the destructor from closing a second time.
        const int closed = EGifCloseFile(gif_, &error_);
        gif_ = nullptr;
        if (closed != GIF_OK) return false;
        *bytes = std::move(bytes_);
        return true;
    }

private:
    std::string bytes_;
    int error_ = 0;
    GifFileType* gif_ = nullptr;
};

// The frames of scenes, each cells all at zoom, written to path.
bool WriteFrames(const std::vector<ElementScene>& scenes, const ElementScene& all, int width,
                 int height, int zoom, const std::vector<int>& delays, bool loops,
                 const std::string& path, std::string* reason);

}  // namespace

std::vector<int> GifDelays(const std::vector<int32_t>& ticks) {
    // Hundredths to the end of each element: 100/60 of its ticks, rounded to the nearest.
    std::vector<int> delays;
    int64_t total = 0, shown = 0;
    for (int32_t t : ticks) {
        total += std::max<int32_t>(t, 0);
        // Hundredths are total x 10 / 6, and the 3 added is half the divisor. Ticks 1, 1, 1 give
        // ends 2, 3, 5 and so delays 2, 1, 2, where rounding each alone would give 2, 2, 2.
        const int64_t end = (total * 5 * 2 + 3) / 6;
        delays.push_back(static_cast<int>(end - shown));
        shown = end;
    }
    return delays;
}

bool WriteActionGif(const AirAction& action, const GifSprites& sprites, const GifOptions& options,
                    const std::string& path, std::string* reason) {
    // The elements shown: those of a positive time, and one held for ever.
    std::vector<const AirElement*> shown;
    std::vector<int32_t> ticks;
    bool held = false;
    for (const AirElement& e : action.elements) {
        // Times 5, 0, -1, 4 give ticks 5, 0 and delays 8, 0: the 0 is skipped and nothing after -1
        // is reached. The held frame needs no delay, because the GIF then does not loop and rests
        // on it.
        if (e.time <= 0 && e.time != -1) continue;
        shown.push_back(&e);
        ticks.push_back(e.time == -1 ? 0 : e.time);
        if (e.time == -1) {
            held = true;
            break;
        }
    }
    if (shown.empty()) {
        *reason = "the action has no element to show";
        return false;
    }
    const int zoom = std::clamp(options.zoom, 1, 16);
    std::vector<ElementScene> scenes;
    ElementScene all;
    for (const AirElement* e : shown) {
        scenes.push_back(SceneOf(action, *e, sprites, options.boxes));
        const ElementScene& s = scenes.back();
        if (!s.empty) Cover(&all, s.left, s.top, s.right, s.bottom);
    }
    // Keeps width and height above zero when every shown element is empty.
    if (all.empty) Cover(&all, 0, 0, 1, 1);  // nothing drawn: one clear pixel
    const int64_t width = (all.right - all.left) * zoom, height = (all.bottom - all.top) * zoom;
    // The sides are checked before their product: with both at most 65535 it stays well inside 64
    // bits, and the casts to int below lose nothing.
    if (width > kGifSideLimit || height > kGifSideLimit) {
        *reason = "the frames are larger than a GIF can be (65535 pixels a side)";
        return false;
    }
    if (width * height > kGifPixelLimit) {
        *reason = "the frames would be " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels; at most " + std::to_string(kGifPixelLimit) +
                  " are written (a smaller zoom, or offsets nearer the origin)";
        return false;
    }
    try {
        return WriteFrames(scenes, all, static_cast<int>(width), static_cast<int>(height), zoom,
                           GifDelays(ticks), !held, path, reason);
    } catch (const std::bad_alloc&) {
        *reason = "not enough memory for frames of " + std::to_string(width) + " x " +
                  std::to_string(height) + " pixels";
        return false;
    }
}

namespace {

// Each scene is composed over the same rectangle, which keeps sprites in place from frame to
// frame. A failure while encoding returns before ReplaceFileSafely, so no half-made GIF reaches
// path.
bool WriteFrames(const std::vector<ElementScene>& scenes, const ElementScene& all, int width,
                 int height, int zoom, const std::vector<int>& delays, bool loops,
                 const std::string& path, std::string* reason) {
    GifWriter gif;
    if (!gif.ok() || !gif.Start(width, height, loops)) {
        *reason = gif.error();
        return false;
    }
    AnimationCanvas canvas;
    std::vector<uint32_t> pixels;
    IndexedFrame frame;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        canvas.Compose(scenes[i].scene, all.left, all.top, static_cast<int>(all.right - all.left),
                       static_cast<int>(all.bottom - all.top), false, 0);
        ZoomPixels(canvas, zoom, &pixels);
        if (!Index(pixels, &frame) || !gif.Frame(frame, width, height, delays[i])) {
            *reason = gif.error();
            return false;
        }
    }
    std::string bytes;
    if (!gif.Finish(&bytes)) {
        *reason = gif.error();
        return false;
    }
    const ByteRange range{bytes.data(), bytes.size()};
    return ReplaceFileSafely(path, &range, 1, reason);
}

}  // namespace

#pragma once
// An action of an AIR file written as an animated GIF: a frame an element, composed as the
// preview draws it (preview/animation_composer.h) over a clear background, each as long as the
// element's time, the whole looping as the action loops (once for "no loop").

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AirAction;

// A sprite's pixels as 0xAARRGGBB (alpha 0 where colour 0 lies), top-down, and its axis.
struct GifPicture {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    int axisX = 0, axisY = 0;
};

// The sprite of group and image; nullptr when the source lacks it or cannot read it (the
// frame then shows the marked empty frame). The picture must stay until the next call.
using GifSprites = std::function<const GifPicture*(int32_t group, int32_t image)>;

struct GifOptions {
    int zoom = 1;        // 1 to 16
    bool boxes = false;  // the collision boxes drawn over the sprites
};

// GIF delays (hundredths of a second) of elements shown for these ticks (60 a second): the
// remainder carried from one to the next, so that every partial sum, and the whole, is the
// exact time rounded to the nearest hundredth. A time of 0 or less gives 0.
std::vector<int> GifDelays(const std::vector<int32_t>& ticks);

// The action's frames written to path (replaced safely); false with *reason. An action
// without an element shown (no positive time, nor -1) is refused.
bool WriteActionGif(const AirAction& action, const GifSprites& sprites, const GifOptions& options,
                    const std::string& path, std::string* reason);

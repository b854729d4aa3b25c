#pragma once
// What the preview draws for an element of an action: its sprite placed and flipped, its
// boxes, and the elements around it in play order as onion skin.

#include <cstdint>

#include "ui/air/frame_view.h"

struct AirAction;
struct AirElement;
struct AnimationSprite;
class AnimationSprites;

// The sprite of element as a tinted picture under the frame: onion skin distance elements
// away, or the pinned reference, at opacity percent.
FrameView::Ghost GhostOf(const AnimationSprite& sprite, const AirElement& element, int distance,
                         int opacity);

// The frame of element of action, its sprite from sprites; around (0 to 3) elements each way
// from play at tick as onion skin, the nearer the stronger.
FrameView::Frame AnimationFrame(const AirAction& action, int element, int64_t tick,
                                const AnimationSprites& sprites, int around);

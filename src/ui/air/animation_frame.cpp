/*
 * Builds what FrameView draws for one element: sprite, axis, offset, flips, blend and boxes, then
 * ghosts of its neighbours in play order. AnimationFrame asks AnimationSprites for the pictures
 * and passes each neighbour that has one to GhostOf, which places it. Nothing is kept here between
 * calls, and an element index outside the action gives a default frame.
 */
#include "ui/air/animation_frame.h"

#include <algorithm>

#include "air/air_file.h"
#include "ui/air/animation_sprites.h"
#include "ui/widgets/text_codec.h"

namespace {

// Onion skin's strength one, two and three elements away, in percent.
constexpr int kGhostOpacity[] = {50, 35, 20};

struct Flips {
    bool h = false, v = false;
};

Flips FlipsOf(const AirElement& e) {
    // Letter case and order do not matter: "vh" and "HV" both set both flips.
    const QString flip = FromBytes(e.flip).toUpper();
    return {flip.contains(QLatin1Char('H')), flip.contains(QLatin1Char('V'))};
}

}  // namespace

FrameView::Ghost GhostOf(const AnimationSprite& sprite, const AirElement& element, int distance,
                         int opacity) {
    const Flips f = FlipsOf(element);
    const CornerPoint corner =
        SpriteCorner(sprite.image.width(), sprite.image.height(), sprite.axisX, sprite.axisY,
                     element.x, element.y, f.h, f.v);
    return {sprite.image, QPoint(static_cast<int>(corner.x), static_cast<int>(corner.y)),
            f.h,          f.v,
            distance,     opacity};
}

FrameView::Frame AnimationFrame(const AirAction& action, int element, int64_t tick,
                                const AnimationSprites& sprites, int around) {
    FrameView::Frame frame;
    if (element < 0 || element >= static_cast<int>(action.elements.size())) return frame;
    const AirElement& e = action.elements[static_cast<std::size_t>(element)];
    frame.shown = true;
    frame.offsetX = e.x;
    frame.offsetY = e.y;
    const Flips flips = FlipsOf(e);
    frame.flipH = flips.h;
    frame.flipV = flips.v;
    frame.blend = SpriteBlendOf(e.blend);
    for (int k = 0; k < 2; ++k) {
        // A negative index stands for no list. The list index and the box's place in it travel
        // with each rectangle, so that FrameView's signals can name the box.
        if (e.boxList[k] < 0) continue;
        const AirBoxList& list = action.lists[static_cast<std::size_t>(e.boxList[k])];
        for (std::size_t b = 0; b < list.boxes.size(); ++b) {
            const AirRect r = list.boxes[b].Rect();
            frame.boxes.push_back({list.kind,
                                   QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)),
                                   e.boxList[k], static_cast<int>(b), list.isDefault});
        }
    }
    // Group -1 asks for no picture, so nothing is reported missing; other numbers without a sprite
    // set missing and a note.
    if (e.group != -1) {
        const AnimationSprite sprite = sprites.sprite(e.group, e.image);
        frame.sprite = sprite.image;
        frame.axisX = sprite.axisX;
        frame.axisY = sprite.axisY;
        frame.missing = !sprite.found;
        frame.note = !sprite.found ? QStringLiteral("No sprite %1,%2 in %3")
                                         .arg(e.group)
                                         .arg(e.image)
                                         .arg(sprites.sourceName())
                                   : sprite.problem;
    }
    // The elements before and after in play order (a loop's wrap included), each once.
    around = std::clamp(around, 0, 3);
    // distance picks the opacity from a table of three, so it must be 1 to 3; the clamp above sees
    // to that.
    auto ghost = [&](int index, int distance) {
        const AirElement& g = action.elements[static_cast<std::size_t>(index)];
        if (g.group == -1) return;
        const AnimationSprite sprite = sprites.sprite(g.group, g.image);
        if (sprite.image.isNull()) return;
        frame.ghosts.push_back(GhostOf(sprite, g, distance, kGhostOpacity[distance - 1]));
    };
    // Each side walks on from the tick its last step reached. A step is compared with the one
    // before it on that side, so when play stays on one element no second ghost is added.
    int64_t back = tick, ahead = tick;
    int lastBack = element, lastAhead = element;
    for (int d = 1; d <= around; ++d) {
        back = AirPreviousElementTick(action, back);
        const int before = AirTickAt(action, back).element;
        if (before >= 0 && before != lastBack) ghost(before, d);
        lastBack = before;
        ahead = AirNextElementTick(action, ahead);
        const int after = AirTickAt(action, ahead).element;
        if (after >= 0 && after != lastAhead) ghost(after, d);
        lastAhead = after;
    }
    // The farthest drawn first, the nearest over them.
    std::stable_sort(frame.ghosts.begin(), frame.ghosts.end(),
                     [](const FrameView::Ghost& a, const FrameView::Ghost& b) {
                         // Equal distances keep the order in which they were added, so the element
                         // after lies over the one before.
                         return a.distance > b.distance;
                     });
    return frame;
}

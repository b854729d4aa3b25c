#pragma once
// The preview's zoom: whole factors, one image pixel drawn as a square of factor × factor
// screen pixels.

constexpr int kZoomSteps[] = {1, 2, 3, 4, 6, 8, 12, 16};
constexpr int kZoomStepCount = static_cast<int>(sizeof kZoomSteps / sizeof kZoomSteps[0]);

constexpr bool IsZoomStep(int zoom) {
    for (int step : kZoomSteps)
        if (step == zoom) return true;
    return false;
}

// The step after zoom (direction > 0) or before it (direction < 0), staying at the ends;
// a zoom that is no step goes to the nearest step that way.
constexpr int NextZoom(int zoom, int direction) {
    if (direction > 0) {
        for (int step : kZoomSteps)
            if (step > zoom) return step;
        return kZoomSteps[kZoomStepCount - 1];
    }
    for (int k = kZoomStepCount - 1; k >= 0; --k)
        if (kZoomSteps[k] < zoom) return kZoomSteps[k];
    return kZoomSteps[0];
}

// A pointer's movement of `moved` screen pixels as whole image pixels at zoom: rounded to
// the nearest, halves away from zero, so that a slow drag measured from where it began is
// never lost.
constexpr long long ZoomedPixels(long long moved, int zoom) {
    return moved >= 0 ? (moved + zoom / 2) / zoom : -((-moved + zoom / 2) / zoom);
}

/*
 * Derives the tick from a base pair of tick and time plus the scaled time since. Changing speed or
 * pausing first folds the elapsed time into that base.
 */
#include "preview/animation_clock.h"

#include <chrono>

AnimationClock::AnimationClock(Now now) : now_(std::move(now)) {}

AnimationClock::Now AnimationClock::SteadyNow() {
    return [] {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    };
}

int64_t AnimationClock::TickAt(int64_t ns) const {
    if (!playing_) return baseTick_;
    // Whole ticks passed since the base, at the speed: (ns * 60 * n) / (d * 1e9). A day of
    // play at 4 x stays far inside 64 bits.
    const int64_t elapsed = ns - baseNs_;
    // Multiplied before dividing to keep fractions: 500 ms at 2/1 gives 500000000 * 60 * 2 /
    // 1000000000 = 60 ticks.
    return baseTick_ +
           elapsed * kTicksPerSecond * numerator_ / (int64_t{1000000000} * denominator_);
}

void AnimationClock::Rebase() {
    const int64_t ns = now_();
    baseTick_ = TickAt(ns);
    baseNs_ = ns;
}

void AnimationClock::setSpeed(int numerator, int denominator) {
    if (numerator <= 0 || denominator <= 0) return;
    // Must come before the new speed is stored, or time already played would be counted at it.
    Rebase();
    numerator_ = numerator;
    denominator_ = denominator;
}

void AnimationClock::play() {
    if (playing_) return;
    // Restarts the time base, so the pause itself adds no ticks.
    baseNs_ = now_();
    playing_ = true;
}

void AnimationClock::pause() {
    if (!playing_) return;
    Rebase();
    playing_ = false;
}

int64_t AnimationClock::tick() const { return TickAt(playing_ ? now_() : baseNs_); }

void AnimationClock::setTick(int64_t tick) {
    baseTick_ = tick < 0 ? 0 : tick;
    baseNs_ = now_();
}

#pragma once
// The clock an animation plays by: 60 ticks a second at speed 1, counted from a monotonic
// clock, so that a long play neither drifts nor runs ahead however long each paint takes
// (the tick is computed from the time since play began, never added up frame by frame).

#include <cstdint>
#include <functional>

class AnimationClock {
public:
    // Nanoseconds of a monotonic clock; tests pass one they move by hand.
    using Now = std::function<int64_t()>;
    static constexpr int kTicksPerSecond = 60;

    explicit AnimationClock(Now now = SteadyNow());

    // The speeds offered: 1/4, 1/2, 1, 2 and 4 times.
    void setSpeed(int numerator, int denominator);
    int speedNumerator() const { return numerator_; }
    int speedDenominator() const { return denominator_; }

    void play();
    void pause();
    bool playing() const { return playing_; }

    // The tick now: where play stands (0 at the action's first tick).
    int64_t tick() const;
    // Moves play to tick (stepping, or the first element); play goes on from there.
    void setTick(int64_t tick);

    static Now SteadyNow();

private:
    // The tick at the clock's time now, from the base.
    int64_t TickAt(int64_t ns) const;
    void Rebase();

    Now now_;
    int numerator_ = 1, denominator_ = 1;
    bool playing_ = false;
    int64_t baseTick_ = 0;
    int64_t baseNs_ = 0;
};

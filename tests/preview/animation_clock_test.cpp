// The animation clock against a clock the test moves by hand: no drift however the time is
// sampled, the speeds, pause and stepping.

#include <gtest/gtest.h>

#include <cstdint>

#include "preview/animation_clock.h"

namespace {

constexpr int64_t kSecond = 1000000000;

struct FakeTime {
    int64_t ns = 123456789;  // anywhere: only differences count
    AnimationClock::Now now() {
        return [this] { return ns; };
    }
};

TEST(AnimationClockTest, TenSecondsAreSixHundredTicksHoweverOftenItIsAsked) {
    FakeTime time;
    AnimationClock clock(time.now());
    clock.play();
    // Asked at uneven moments, as paints come: 10 s in steps of 16.7 ms, 3 ms and 41 ms.
    const int64_t steps[] = {16666667, 3000000, 41000000};
    int k = 0;
    while (time.ns < 123456789 + 10 * kSecond) {
        time.ns = std::min<int64_t>(time.ns + steps[k++ % 3], 123456789 + 10 * kSecond);
        clock.tick();
    }
    EXPECT_EQ(clock.tick(), 600);
}

TEST(AnimationClockTest, SpeedsPauseAndSteps) {
    FakeTime time;
    AnimationClock clock(time.now());
    EXPECT_EQ(clock.tick(), 0);
    time.ns += kSecond;
    EXPECT_EQ(clock.tick(), 0) << "paused: time passes, ticks do not";
    clock.play();
    time.ns += kSecond / 2;
    EXPECT_EQ(clock.tick(), 30);
    // A quarter speed from here: 30 ticks more take 2 s.
    clock.setSpeed(1, 4);
    time.ns += 2 * kSecond;
    EXPECT_EQ(clock.tick(), 60);
    clock.setSpeed(4, 1);
    time.ns += kSecond;
    EXPECT_EQ(clock.tick(), 300);
    clock.pause();
    time.ns += 5 * kSecond;
    EXPECT_EQ(clock.tick(), 300);
    clock.setTick(7);
    EXPECT_EQ(clock.tick(), 7);
    clock.play();
    time.ns += kSecond / 4;
    EXPECT_EQ(clock.tick(), 7 + 60) << "4 x for a quarter second";
    clock.setTick(-3);
    EXPECT_EQ(clock.tick(), 0);
    clock.setSpeed(0, 1);  // refused: the speed stays
    EXPECT_EQ(clock.speedNumerator(), 4);
}

}  // namespace

/*
 * Tests the platform clock. now() follows the system clock unless a ScopedClock fixes it.
 * ScopedClocks nest, and leaving the inner one brings back the outer one's time. A ScopedSleeper
 * takes over sleep_for, so each sleep moves both monotonic_now() and now() at once, with no real
 * waiting. The remaining tests pin range rules: instant_from refuses anything outside Instant's
 * nanosecond range, clock_reading reads a leap second as the next minute's start, and distance
 * holds at the ends of nanoseconds instead of wrapping.
 */
#include "platform/clock.h"

#include <chrono>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Builds an Instant from a calendar day plus a time of day; for example, at(2025-03-01, 10h) is
// that day's midnight plus 36000 s.
Instant at(std::chrono::sys_days day, std::chrono::seconds time = 0s) { return Instant{day.time_since_epoch() + time}; }

// Bracketing now() between two system_clock reads holds only while no ScopedClock is active.
TEST(Clock, RealClockFollowsSystemClock) {
  const auto before = std::chrono::system_clock::now();
  const auto got = now();
  const auto after = std::chrono::system_clock::now();
  EXPECT_LE(before, got);
  EXPECT_LE(got, after);
}

TEST(Clock, ScopedClockFixesAndRestores) {
  using std::chrono::sys_days;
  using namespace std::chrono;
  const Instant outer_time = at(sys_days{2025y / March / 1}, 10h);
  const Instant inner_time = at(sys_days{2024y / December / 24});
  {
    ScopedClock outer(outer_time);
    EXPECT_EQ(now(), outer_time);
    {
      ScopedClock inner(inner_time);
      EXPECT_EQ(now(), inner_time);
      // advance moves only the innermost fixed time; once inner is gone, outer still reads its own
      // unchanged time.
      inner.advance(90min);
      EXPECT_EQ(now(), inner_time + 90min);
    }
    EXPECT_EQ(now(), outer_time);
    // set replaces the time of a ScopedClock that is still active.
    outer.set(inner_time);
    EXPECT_EQ(now(), inner_time);
  }
  // Back on the system clock: far from the fixed dates.
  EXPECT_GT(now(), at(sys_days{2025y / March / 2}));
}

TEST(Clock, ScopedSleeperAdvancesBothClocksWithoutWaiting) {
  using std::chrono::sys_days;
  using namespace std::chrono;
  const Instant start = at(sys_days{2025y / March / 1}, 10h);
  ScopedClock clock(start);
  std::vector<int> woken;
  const auto real_before = steady_clock::now();
  {
    // The callback gets the 1-based number of each sleep. woken ends as {1,2,3,4}, so the inner
    // sleeper's sleep never reaches it.
    ScopedSleeper sleeper([&](int n) { woken.push_back(n); });
    const Monotonic origin = monotonic_now();
    sleep_for(250ms);
    sleep_for(0ns);
    // A negative duration is recorded as 0ns, as the check below shows.
    sleep_for(-5ms);  // counts as no time
    sleep_for(3s);
    // 250ms + 0 + 0 + 3s = 3250ms. Both the monotonic reading and the fixed wall time moved by
    // that amount.
    EXPECT_EQ(monotonic_now() - origin, 3250ms);
    EXPECT_EQ(now(), start + 3250ms);
    EXPECT_EQ(sleeper.sleeps(), (std::vector<nanoseconds>{250ms, 0ns, 0ns, 3s}));
    {
      ScopedSleeper inner;
      sleep_for(1s);
      EXPECT_EQ(inner.elapsed(), 1s);
    }
    // The 1s slept while the inner sleeper was active is counted only by the inner sleeper.
    EXPECT_EQ(sleeper.elapsed(), 3250ms);
  }
  EXPECT_EQ(woken, (std::vector<int>{1, 2, 3, 4}));
  // 3.25 s of sleeps took under 2 s of real steady time, so no sleep really waited.
  EXPECT_LT(steady_clock::now() - real_before, 2s);
  // Back on the steady clock.
  EXPECT_GE(monotonic_now(), real_before);
}

// Whole seconds and a fraction become an instant only inside Instant's range
// (1677-09-21T00:12:43.145224192Z to 2262-04-11T23:47:16.854775807Z).
TEST(Clock, InstantFromSecondsStaysInRange) {
  using namespace std::chrono;
  struct Case {
    sys_days day;
    seconds time;
    nanoseconds fraction;
    std::optional<Instant> expected;
  };
  // 1970-01-01 at -1s plus 500ms is 500ms before the epoch. 1677-09-21 00:12:43 plus 145224192ns
  // is exactly Instant::min(), and one nanosecond less is refused. 00:12:44 is min + (1s −
  // 145224192ns) = min + 854775808ns.
  const Case cases[] = {
      {sys_days{2025y / March / 1}, 10h, 250ms, at(sys_days{2025y / March / 1}, 10h) + 250ms},
      {sys_days{1970y / January / 1}, -1s, 500ms, Instant{} - 500ms},
      {sys_days{1677y / September / 21}, 12min + 43s, 145224192ns, Instant::min()},
      {sys_days{1677y / September / 21}, 12min + 43s, 145224191ns, std::nullopt},
      {sys_days{1677y / September / 21}, 12min + 44s, 0ns, Instant::min() + 854775808ns},
      {sys_days{2262y / April / 11}, 23h + 47min + 16s, 854775807ns, Instant::max()},
      {sys_days{2262y / April / 11}, 23h + 47min + 16s, 854775808ns, std::nullopt},
      {sys_days{2262y / April / 11}, 23h + 47min + 17s, 0ns, std::nullopt},
      {sys_days{1y / January / 1}, 0s, 0ns, std::nullopt},
      {sys_days{9999y / December / 31}, 23h + 59min + 59s, 999999999ns, std::nullopt},
  };
  for (const Case& c : cases) {
    // Whole seconds and the fraction arrive separately; a failure message prints the seconds since
    // the epoch and the nanoseconds.
    EXPECT_EQ(instant_from(c.day + c.time, c.fraction), c.expected)
        << (c.day + c.time).time_since_epoch().count() << " + " << c.fraction.count();
  }
}

// A leap second is the next minute's first second; it may end the day.
TEST(Clock, ClockReadingTakesALeapSecondAsTheNextMinutesFirst) {
  using namespace std::chrono;
  struct Case {
    int hour, minute, second;
    std::optional<seconds> expected;
  };
  // Second 60 rolls over into the next minute, so 23:59:60 gives 24h, one past the day's last
  // second. Second 61, minute 60, hour 24 and any negative part are refused.
  const Case cases[] = {
      {0, 0, 0, 0s},
      {10, 59, 59, 10h + 59min + 59s},
      {10, 59, 60, 11h},
      {23, 59, 60, 24h},
      {0, 0, 60, 1min},
      {23, 59, 61, std::nullopt},
      {23, 60, 0, std::nullopt},
      {24, 0, 0, std::nullopt},
      {-1, 0, 0, std::nullopt},
      {0, 0, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clock_reading(c.hour, c.minute, c.second), c.expected) << c.hour << ":" << c.minute << ":" << c.second;
  }
}

// From 1677 to 2262 is twice what a count of nanoseconds reaches; such a
// distance is held at the end on its side instead of wrapping around.
TEST(Clock, DistanceHoldsAtTheEndsOfNanoseconds) {
  using namespace std::chrono;
  struct Case {
    Instant from, to;
    nanoseconds expected;
  };
  // Instant{} − 1ns − Instant::min() is exactly nanoseconds::max(). From Instant{} the distance is
  // one more and would overflow, so it is held at max. Reversed directions hold at min.
  const Case cases[] = {
      {at(sys_days{2025y / March / 1}), at(sys_days{2025y / March / 1}, 90s), 90s},
      {at(sys_days{2025y / March / 1}, 90s), at(sys_days{2025y / March / 1}), -90s},
      {Instant::min(), Instant{} - 1ns, nanoseconds::max()},
      {Instant::min(), Instant{}, nanoseconds::max()},
      {Instant::min(), at(sys_days{2025y / March / 1}), nanoseconds::max()},
      {at(sys_days{2025y / March / 1}), Instant::min(), nanoseconds::min()},
      {Instant::min(), Instant::max(), nanoseconds::max()},
      {Instant::max(), Instant::min(), nanoseconds::min()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(distance(c.from, c.to), c.expected)
        << c.from.time_since_epoch().count() << " to " << c.to.time_since_epoch().count();
  }
}

}  // namespace
}  // namespace platform

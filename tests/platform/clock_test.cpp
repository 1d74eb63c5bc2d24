#include "platform/clock.h"

#include <chrono>

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

Instant at(std::chrono::sys_days day, std::chrono::seconds time = 0s) { return Instant{day.time_since_epoch() + time}; }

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
      inner.advance(90min);
      EXPECT_EQ(now(), inner_time + 90min);
    }
    EXPECT_EQ(now(), outer_time);
    outer.set(inner_time);
    EXPECT_EQ(now(), inner_time);
  }
  // Back on the system clock: far from the fixed dates.
  EXPECT_GT(now(), at(sys_days{2025y / March / 2}));
}

}  // namespace
}  // namespace platform

/*
 * Wraps the wall and steady clocks so tests can pin them. `now()` returns a fixed instant while a
 * `ScopedClock` lives, under one mutex. A `ScopedSleeper` turns `sleep_for` into recorded fake
 * time that also moves the fixed wall clock and `monotonic_now`. Both scopes restore what they
 * replaced, so they nest.
 */
#include "platform/clock.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace platform {
namespace {

std::mutex g_mutex;
std::optional<Instant> g_fixed;
// Only the thread that runs the waits sleeps; tests replace it from there.
ScopedSleeper* g_sleeper = nullptr;

}  // namespace

static_assert(std::is_same_v<Instant::duration, std::chrono::nanoseconds>);

std::optional<Instant> instant_from(std::chrono::sys_seconds whole, std::chrono::nanoseconds fraction) {
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  std::int64_t s = whole.time_since_epoch().count();
  std::int64_t sub = fraction.count();
  // Borrow a second below zero so that the product cannot overflow where the
  // sum would not.
  if (s < 0) {
    // Worked case: whole -2 s with fraction 0.5 s becomes s = -1 and sub = -500000000, giving
    // -1500000000 ns.
    s += 1;
    sub -= kPerSecond;
  }
  std::int64_t ns = 0;
  if (__builtin_mul_overflow(s, kPerSecond, &ns) || __builtin_add_overflow(ns, sub, &ns)) return std::nullopt;
  return Instant{std::chrono::nanoseconds{ns}};
}

std::optional<std::chrono::seconds> clock_reading(int hour, int minute, int second) {
  // The second may reach `kLeapSecond`, so a leap-second reading is accepted.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > kLeapSecond) return std::nullopt;
  return std::chrono::hours{hour} + std::chrono::minutes{minute} + std::chrono::seconds{second};
}

std::chrono::nanoseconds distance(Instant from, Instant to) {
  std::int64_t ns = 0;
  if (__builtin_sub_overflow(to.time_since_epoch().count(), from.time_since_epoch().count(), &ns))
    return to > from ? std::chrono::nanoseconds::max() : std::chrono::nanoseconds::min();
  return std::chrono::nanoseconds{ns};
}

Instant now() {
  {
    std::scoped_lock lock(g_mutex);
    if (g_fixed) return *g_fixed;
  }
  return std::chrono::system_clock::now();
}

ScopedClock::ScopedClock(Instant fixed) {
  std::scoped_lock lock(g_mutex);
  had_previous_ = g_fixed.has_value();
  // Records whether and what was fixed, so the destructor can restore an outer `ScopedClock`'s
  // instant.
  previous_ = g_fixed.value_or(Instant{});
  g_fixed = fixed;
}

ScopedClock::~ScopedClock() {
  std::scoped_lock lock(g_mutex);
  if (had_previous_) {
    g_fixed = previous_;
  } else {
    g_fixed.reset();
  }
}

void ScopedClock::set(Instant fixed) {
  std::scoped_lock lock(g_mutex);
  g_fixed = fixed;
}

void ScopedClock::advance(std::chrono::nanoseconds by) {
  std::scoped_lock lock(g_mutex);
  if (g_fixed) *g_fixed += std::chrono::duration_cast<Instant::duration>(by);
}

Monotonic monotonic_now() {
  if (g_sleeper != nullptr) return Monotonic{} + g_sleeper->elapsed_;
  return std::chrono::steady_clock::now();
}

void sleep_for(std::chrono::nanoseconds duration) {
  if (g_sleeper == nullptr) {
    if (duration > std::chrono::nanoseconds::zero()) std::this_thread::sleep_for(duration);
    return;
  }
  ScopedSleeper& fake = *g_sleeper;
  // Negative durations count as zero. Each sleep is recorded, the fixed wall clock moves by the
  // same amount, and the callback gets the 1-based count of sleeps.
  const std::chrono::nanoseconds slept = std::max(duration, std::chrono::nanoseconds::zero());
  fake.elapsed_ += slept;
  fake.sleeps_.push_back(slept);
  {
    std::scoped_lock lock(g_mutex);
    if (g_fixed) *g_fixed += slept;
  }
  if (fake.after_sleep_) fake.after_sleep_(static_cast<int>(fake.sleeps_.size()));
}

ScopedSleeper::ScopedSleeper(std::function<void(int)> after_sleep)
    : previous_(g_sleeper), after_sleep_(std::move(after_sleep)) {
  g_sleeper = this;
}

ScopedSleeper::~ScopedSleeper() { g_sleeper = previous_; }

}  // namespace platform

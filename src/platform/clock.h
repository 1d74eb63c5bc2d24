// The current time, in UTC, and the monotonic clock with its sleep.
//
// Everything in this program that asks for "now" asks here, so that tests
// can fix the time for the whole process with a ScopedClock. A wait that
// polls reads the monotonic clock and sleeps here too, so that a test runs
// it in no real time with a ScopedSleeper. The real clock
// reads std::chrono::system_clock (clock_gettime underneath), which is what
// end-to-end runs under faketime rely on.
//
// Thread-safety: now() may be called from any thread; a ScopedClock is meant
// for tests and replaces the time for every thread while it lives.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

using Instant = std::chrono::system_clock::time_point;

// The instant `whole` + `fraction` (below one second, not negative), or none
// where Instant cannot hold it: it reaches from 1677-09-21T00:12:43.145224192Z
// to 2262-04-11T23:47:16.854775807Z. Dates and times outside that range read
// as no instant rather than wrapping around to another date.
[[nodiscard]] std::optional<Instant> instant_from(std::chrono::sys_seconds whole, std::chrono::nanoseconds fraction);

// The time since midnight of a clock reading written in a file, or none when
// a part is out of range: hour 0 to 23, minute 0 to 59, second 0 to 60. A
// second of 60 is a leap second (RFC 3339 allows one at the end of a minute);
// no clock of this program counts them, so it reads as the first second of
// the next minute: 2016-12-31T23:59:60Z is 2017-01-01T00:00:00Z and :60.5 is
// half a second into the next minute. The result then reaches 24:00:00 at
// most, and the caller's day arithmetic carries it into the next day. Every
// reader of a date and time takes its leap second from here.
[[nodiscard]] std::optional<std::chrono::seconds> clock_reading(int hour, int minute, int second);
inline constexpr int kLeapSecond = 60;

// `to - from`, held at the largest or smallest count of nanoseconds where the
// true distance lies beyond (from 1677 to 2262 is twice what they reach), so
// that comparing it with any duration gives the true answer.
[[nodiscard]] std::chrono::nanoseconds distance(Instant from, Instant to);

// The current instant: the fixed time of the innermost live ScopedClock, or
// the system clock.
[[nodiscard]] Instant now();

// Fixes now() for the whole process until destroyed; scopes nest, and the
// destructor brings back whatever was in force before.
class ScopedClock {
 public:
  explicit ScopedClock(Instant fixed);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

  void set(Instant fixed);
  void advance(std::chrono::nanoseconds by);

 private:
  bool had_previous_;
  Instant previous_;
};

// A reading of the monotonic clock: it never goes back, whatever the wall
// clock does, and means nothing but the distance to another reading.
using Monotonic = std::chrono::steady_clock::time_point;

// The monotonic clock: the fake one of the innermost live ScopedSleeper, or
// the system's steady clock.
[[nodiscard]] Monotonic monotonic_now();

// Blocks the calling thread for `duration` (nothing for zero or less); with
// a live ScopedSleeper it returns at once after advancing the fake clocks.
void sleep_for(std::chrono::nanoseconds duration);

// Replaces the monotonic clock and the sleep for the whole process until
// destroyed. The fake monotonic clock starts at its epoch; each sleep
// advances it, and the wall clock of a live ScopedClock, by the time asked,
// notes that time, and then runs `after_sleep` with the number of the sleep
// (from 1), so that a test can change files "while" the program sleeps.
// Scopes nest like ScopedClock's.
class ScopedSleeper {
 public:
  explicit ScopedSleeper(std::function<void(int)> after_sleep = {});
  ~ScopedSleeper();
  ScopedSleeper(const ScopedSleeper&) = delete;
  ScopedSleeper& operator=(const ScopedSleeper&) = delete;

  // Every sleep asked for so far, in order.
  [[nodiscard]] const std::vector<std::chrono::nanoseconds>& sleeps() const { return sleeps_; }
  // The fake monotonic time passed so far.
  [[nodiscard]] std::chrono::nanoseconds elapsed() const { return elapsed_; }

 private:
  friend Monotonic monotonic_now();
  friend void sleep_for(std::chrono::nanoseconds duration);

  ScopedSleeper* previous_;
  std::function<void(int)> after_sleep_;
  std::vector<std::chrono::nanoseconds> sleeps_;
  std::chrono::nanoseconds elapsed_{0};
};

}  // namespace platform

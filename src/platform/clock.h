// The current time, in UTC.
//
// Everything in this program that asks for "now" asks here, so that tests
// can fix the time for the whole process with a ScopedClock. The real clock
// reads std::chrono::system_clock (clock_gettime underneath), which is what
// end-to-end runs under faketime rely on.
//
// Thread-safety: now() may be called from any thread; a ScopedClock is meant
// for tests and replaces the time for every thread while it lives.
#pragma once

#include <chrono>
#include <optional>

namespace platform {

using Instant = std::chrono::system_clock::time_point;

// The instant `whole` + `fraction` (below one second, not negative), or none
// where Instant cannot hold it: it reaches from 1677-09-21T00:12:43.145224192Z
// to 2262-04-11T23:47:16.854775807Z. Dates and times outside that range read
// as no instant rather than wrapping around to another date.
[[nodiscard]] std::optional<Instant> instant_from(std::chrono::sys_seconds whole, std::chrono::nanoseconds fraction);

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

}  // namespace platform

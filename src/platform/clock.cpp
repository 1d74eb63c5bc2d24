#include "platform/clock.h"

#include <mutex>
#include <optional>

namespace platform {
namespace {

std::mutex g_mutex;
std::optional<Instant> g_fixed;

}  // namespace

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

}  // namespace platform

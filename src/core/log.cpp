/*
 * Keeps one process-wide warning sink behind a mutex: warn forwards to it while one is set and
 * otherwise does nothing, and ScopedSink swaps its sink in and restores the previous one when
 * destroyed.
 */
#include "core/log.h"

#include <mutex>
#include <utility>

namespace logging {

namespace {

std::mutex& slot_lock() {
  static std::mutex lock;
  return lock;
}

Sink& slot() {
  static Sink sink;
  return sink;
}

}  // namespace

void warn(std::string_view target, std::string_view message) {
  const std::scoped_lock lock(slot_lock());
  if (slot()) slot()(target, message);
}

ScopedSink::ScopedSink(Sink sink) {
  const std::scoped_lock lock(slot_lock());
  previous_ = std::exchange(slot(), std::move(sink));
}

ScopedSink::~ScopedSink() {
  const std::scoped_lock lock(slot_lock());
  slot() = std::move(previous_);
}

}  // namespace logging

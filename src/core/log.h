// Warnings that the program notes and goes on from: a store that did not
// read, a request that could not be queued. Each carries a target naming
// where it came from ("qm_team_lib::standing") and one line of text.
//
// The program installs no sink, so a warning reaches no output and the
// caller carries on with its empty value. Tests install a sink to see them.
//
// Thread-safety: warn() and the sink slot may be used from any thread; the
// sink is called under the slot's lock.
#pragma once

#include <functional>
#include <string_view>

namespace logging {

using Sink = std::function<void(std::string_view target, std::string_view message)>;

void warn(std::string_view target, std::string_view message);

// Installs `sink` for the life of the object, then puts back the one before.
class ScopedSink {
 public:
  explicit ScopedSink(Sink sink);
  ~ScopedSink();
  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;

 private:
  Sink previous_;
};

}  // namespace logging

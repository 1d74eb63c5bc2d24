/*
 * Gives records the store's written form and runs one store write on a helper thread, which keeps
 * the store's lock until the write's outcome is stored.
 */
#include "store/store.h"

#include <exception>

#include "json/writer.h"

namespace store {

std::expected<std::string, Error> to_pretty_json(const json::Value& value) { return json::write_pretty(value); }

BackgroundWrite::BackgroundWrite(Lock lock, std::filesystem::path folder, std::string name, std::string bytes)
    : thread_([this, lock = std::move(lock), folder = std::move(folder), name = std::move(name),
               bytes = std::move(bytes)]() mutable {
        try {
          result_ = write_store_bytes(folder, name, bytes);
        } catch (const std::exception& failure) {
          result_ = std::unexpected(Error{Error::Kind::Io, failure.what()});
        }
        // Unlocked only once the file is in place.
        { [[maybe_unused]] Lock released = std::move(lock); }
      }) {}

BackgroundWrite::~BackgroundWrite() {
  if (thread_.joinable()) thread_.join();
}

std::expected<void, Error> BackgroundWrite::wait() {
  // Callers sharing the write may call wait from several threads: the first joins, and later ones
  // find nothing to join and read the same stored outcome.
  std::lock_guard guard(mutex_);
  if (thread_.joinable()) thread_.join();
  return result_;
}

}  // namespace store

// The locked JSON store.
//
// A store is one JSON file, `<name>.json` in the data or the shared folder,
// that more than one process changes: this server's processes and Velloran.
// Every change is a load-change-write under `<name>.lock` beside it, locked
// exclusively over the whole file for the whole sequence. Every write goes to
// `<name>.json.<pid>-<n>.tmp`, which is synced and renamed over the data file,
// so a reader that takes no lock sees the whole old file or the whole new one,
// even after a crash. The file is never written in place. A temporary that a
// process stopped between its write and its rename left behind is removed by
// the next write of the store, by any process, once the process it is named
// for no longer runs.
//
// Reading a store: a missing file gives the record's default; another read
// error is returned; malformed text is handled by the store's policy
// (`OnMalformed`). Text after the value may only be JSON whitespace.
//
// No operation holds two store locks at once, so locks never wait in a cycle.
#pragma once

#include <concepts>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "json/record.h"
#include "json/value.h"
#include "store/store_files.h"

namespace store {

// The written form: two-space indent, no line break at the end.
[[nodiscard]] std::expected<std::string, Error> to_pretty_json(const json::Value& value);
template <class T>
[[nodiscard]] std::expected<std::string, Error> to_pretty_json(const T& record) {
  return to_pretty_json(json::to_value(record));
}

// Reads `data_file` with `parse` (text → std::expected<T, json::Error>);
// `fallback` is the record's default for a missing file and for the Default
// and Quarantine policies.
template <class T, class Parse>
[[nodiscard]] std::expected<T, Error> read_file_with(const std::filesystem::path& data_file, OnMalformed policy,
                                                     Parse&& parse, T fallback = T{}) {
  auto text = read_text(data_file);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return fallback;
  auto record = std::forward<Parse>(parse)(std::string_view(**text));
  if (record) return std::move(*record);
  switch (policy) {
    case OnMalformed::Error:
      return std::unexpected(Error{Error::Kind::Parse, record.error().message()});
    case OnMalformed::Default:
      return fallback;
    case OnMalformed::Quarantine:
      if (auto moved = quarantine(data_file); !moved) return std::unexpected(std::move(moved.error()));
      return fallback;
  }
  return fallback;
}

template <class T>
[[nodiscard]] std::expected<T, Error> read_file(const std::filesystem::path& data_file, OnMalformed policy,
                                                T fallback = T{}) {
  return read_file_with<T>(data_file, policy, [](std::string_view text) { return json::read<T>(text); },
                           std::move(fallback));
}

// The plain read of a store (no lock).
template <class T>
[[nodiscard]] std::expected<T, Error> load(const std::filesystem::path& folder, std::string_view name,
                                           OnMalformed policy, T fallback = T{}) {
  return read_file<T>(data_path(folder, name), policy, std::move(fallback));
}

// The write of a change made under the store's lock, finished by a helper
// thread: the thread holds the lock from the read before it to the rename
// of the file, so no other writer reads the store in between, while the
// caller goes on with the record. `wait` joins the thread and gives the
// write's outcome, the same every time; the destructor joins too.
class BackgroundWrite {
 public:
  BackgroundWrite(Lock lock, std::filesystem::path folder, std::string name, std::string bytes);
  ~BackgroundWrite();
  BackgroundWrite(const BackgroundWrite&) = delete;
  BackgroundWrite& operator=(const BackgroundWrite&) = delete;

  [[nodiscard]] std::expected<void, Error> wait();

 private:
  std::expected<void, Error> result_;
  std::mutex mutex_;
  std::thread thread_;
};

// The load-change-write sequence with the store's own reader and writer:
// lock, read with `policy`, `change(T&)`, serialise with `serialise(const T&)`
// (→ std::expected<std::string, Error>), write through a temporary file,
// unlock. The file is written even when the change left the record as it
// was. Returns the record as written. A `change` that returns an
// std::expected<void, Error> can refuse, and then nothing is written.
template <class T, class Parse, class Serialise, class Change>
[[nodiscard]] std::expected<T, Error> update_with(const std::filesystem::path& folder, std::string_view name,
                                                  OnMalformed policy, Parse&& parse, Serialise&& serialise,
                                                  Change&& change, T fallback = T{}) {
  auto lock = lock_store(folder, name);
  if (!lock) return std::unexpected(std::move(lock.error()));
  auto record = read_file_with<T>(data_path(folder, name), policy, std::forward<Parse>(parse), std::move(fallback));
  if (!record) return std::unexpected(std::move(record.error()));
  if constexpr (std::same_as<std::invoke_result_t<Change, T&>, void>) {
    std::forward<Change>(change)(*record);
  } else {
    if (auto changed = std::forward<Change>(change)(*record); !changed) {
      return std::unexpected(std::move(changed.error()));
    }
  }
  auto bytes = std::forward<Serialise>(serialise)(std::as_const(*record));
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (auto written = write_store_bytes(folder, name, *bytes); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return std::move(*record);
}

// The same, the write left to a helper thread (see `BackgroundWrite`):
// the record as it will be written, and its write.
template <class T, class Change>
[[nodiscard]] std::expected<std::pair<T, std::shared_ptr<BackgroundWrite>>, Error> update_in_background(
    const std::filesystem::path& folder, std::string_view name, OnMalformed policy, Change&& change,
    T fallback = T{}) {
  auto lock = lock_store(folder, name);
  if (!lock) return std::unexpected(std::move(lock.error()));
  auto record = read_file<T>(data_path(folder, name), policy, std::move(fallback));
  if (!record) return std::unexpected(std::move(record.error()));
  if (auto changed = std::forward<Change>(change)(*record); !changed) return std::unexpected(std::move(changed.error()));
  auto bytes = to_pretty_json(std::as_const(*record));
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto write = std::make_shared<BackgroundWrite>(std::move(*lock), folder, std::string(name), std::move(*bytes));
  return std::pair{std::move(*record), std::move(write)};
}

// The same with the record's own JSON reading and the written form.
template <class T, class Change>
[[nodiscard]] std::expected<T, Error> update(const std::filesystem::path& folder, std::string_view name,
                                             OnMalformed policy, Change&& change, T fallback = T{}) {
  return update_with<T>(
      folder, name, policy, [](std::string_view text) { return json::read<T>(text); },
      [](const T& record) { return to_pretty_json(record); }, std::forward<Change>(change), std::move(fallback));
}

}  // namespace store

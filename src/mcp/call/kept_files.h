// The parsed contents of the settings files, kept between calls while the
// files stay the same: a call whose files did not change reads none of them
// again, only looks at each (one stat).
//
// A file is the same while its device, inode, size, modification and change
// times are; Velloran replaces its files by renaming a new one into place,
// which changes the inode, and an edit in place changes the change time. A
// missing file is kept as missing until one appears; a file that cannot be
// looked at is read every time. The files are looked at before they are
// read, so a file replaced in between is read again by the next call.
// The file system stamps times by its clock tick (milliseconds, a second or
// two on some), so two writes of one size within a tick look alike:
// contents are kept only once every file's times are older than `settle`,
// and a file changed that recently is read on every call.
//
// The contents are kept by the files' paths and the type read from them,
// process-wide, so server states over other folders (the tests run many)
// never meet each other's contents. Safe to use from any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace mcp {

class KeptFiles {
 public:
  explicit KeptFiles(std::chrono::nanoseconds settle = std::chrono::seconds(2)) : settle_(settle) {}

  // What `read` gives for the files at `paths`: the kept contents while
  // every file is as it was when they were read, else a fresh read.
  template <class T, class Read>
  [[nodiscard]] T get(std::initializer_list<std::filesystem::path> paths, Read&& read);

 private:
  // Each file as it was looked at: its identity, or none when missing.
  using Looks = std::vector<std::optional<platform::FileIdentity>>;
  struct Kept {
    Looks looks;
    std::shared_ptr<const void> contents;
  };
  // None when a file cannot be looked at; `settled` tells whether every
  // file's times are older than `settle_`.
  [[nodiscard]] std::optional<Looks> look(std::initializer_list<std::filesystem::path> paths, bool& settled) const;
  [[nodiscard]] static std::string key_of(std::initializer_list<std::filesystem::path> paths, const std::type_info& type);

  std::chrono::nanoseconds settle_;
  std::mutex mutex_;
  std::map<std::string, Kept> kept_;
};

// The one of the process.
[[nodiscard]] KeptFiles& kept_files();

template <class T, class Read>
T KeptFiles::get(std::initializer_list<std::filesystem::path> paths, Read&& read) {
  bool settled = false;
  auto looks = look(paths, settled);
  if (!looks || !settled) return read();
  const std::string key = key_of(paths, typeid(T));
  {
    std::lock_guard lock(mutex_);
    if (const auto it = kept_.find(key); it != kept_.end() && it->second.looks == *looks)
      return *std::static_pointer_cast<const T>(it->second.contents);
  }
  T fresh = read();
  auto contents = std::make_shared<const T>(fresh);
  std::lock_guard lock(mutex_);
  kept_.insert_or_assign(key, Kept{std::move(*looks), std::move(contents)});
  return fresh;
}

}  // namespace mcp

// A data folder for tests of the file readers: the fixtures of
// tests/fixtures/files and texts written on the spot.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "support/dates.h"
#include "support/process.h"

namespace testing_support {

// The text of tests/fixtures/files/<name>.
[[nodiscard]] std::string data_fixture(const std::string& name);

struct DataFolder {
  TempDir dir;
  // Writes `content` as `name` and gives its path.
  std::filesystem::path put(const std::string& name, const std::string& content) const;
  // Copies the fixture of the same name in and gives its path.
  std::filesystem::path put_fixture(const std::string& name) const;
  [[nodiscard]] std::filesystem::path at(const std::string& name) const { return dir.path() / name; }
};

// The texts every reader must survive: empty, blank, a byte-order mark and
// the fixture cut in half.
[[nodiscard]] std::vector<std::string> broken_texts(const std::string& fixture_name);

}  // namespace testing_support

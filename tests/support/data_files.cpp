/*
 * Reads fixtures from the files folder, throwing when one is missing. DataFolder writes fixture or
 * given text into its temporary folder and returns the path. broken_texts makes five damaged
 * variants of a fixture.
 */
#include "support/data_files.h"

#include <vector>

#include "platform/files.h"
#include "support/paths.h"

namespace testing_support {

std::string data_fixture(const std::string& name) {
  auto text = platform::read_file(std::filesystem::path(fixtures_dir()) / "files" / name);
  if (!text) throw std::runtime_error("missing fixture " + name);
  return *text;
}

std::filesystem::path DataFolder::put(const std::string& name, const std::string& content) const {
  dir.write(name, content);
  return dir.path() / name;
}

std::filesystem::path DataFolder::put_fixture(const std::string& name) const { return put(name, data_fixture(name)); }

std::vector<std::string> broken_texts(const std::string& fixture_name) {
  const std::string whole = data_fixture(fixture_name);
  // The five texts are: empty, whitespace only, the byte-order mark before the whole text, the
  // first half (5 of 10 bytes), and the whole text with an "x" after it.
  return {"", " \r\n\t", "\xEF\xBB\xBF" + whole, whole.substr(0, whole.size() / 2), whole + "x"};
}

}  // namespace testing_support

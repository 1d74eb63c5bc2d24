// One line given to the message loop, on a copy of the sample folders: a
// reply, when there is one, is one line of JSON-RPC 2.0 that echoes no
// invented id.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "check.h"
#include "json/reader.h"
#include "mcp/protocol/server.h"

namespace {

// The copy of the sample folders, taken away when the run ends.
const std::filesystem::path& root() {
  static const std::filesystem::path made =
      std::filesystem::temp_directory_path() / ("w5-fuzz-message-" + std::to_string(::getpid()));
  return made;
}

mcp::ServerState& state() {
  static mcp::ServerState* made = [] {
    const std::filesystem::path& root = ::root();
    std::filesystem::remove_all(root);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(::root(), ignored);
    });
    std::filesystem::create_directories(root);
    const std::filesystem::path examples = fuzz::examples_dir();
    std::filesystem::copy(examples / "data", root / "data", std::filesystem::copy_options::recursive);
    std::filesystem::copy(examples / "shared", root / "shared", std::filesystem::copy_options::recursive);
    auto* s = new mcp::ServerState;
    s->data = root / "data";
    s->shared = root / "shared";
    s->placeholders = mcp::make_placeholder_table();
    return s;
  }();
  return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto reply = mcp::handle_message(state(), fuzz::bytes(data, size));
  if (!reply) return 0;
  FUZZ_CHECK(reply->find('\n') == std::string::npos);
  const auto parsed = json::parse(*reply);
  FUZZ_CHECK(parsed.has_value());
  FUZZ_CHECK(parsed->find("jsonrpc") != nullptr);
  FUZZ_CHECK(parsed->find("id") != nullptr);
  FUZZ_CHECK((parsed->find("result") != nullptr) != (parsed->find("error") != nullptr));
  return 0;
}

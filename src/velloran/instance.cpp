/*
 * Reads instance.json from the shared folder and answers the questions callers ask of it: the
 * server kind, a normalised base address and the recorded resolved status id. load_instance yields
 * a LoadedInstance. Each question has one form that takes that value, for callers that load once,
 * and a read_ form that loads the file afresh on every call. A missing or unparsable file becomes
 * the default record, so only other read failures reach callers as errors. The question functions
 * turn those errors into false or none.
 */
#include "velloran/instance.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <array>
#include <vector>

#include "html/url.h"
#include "json/reader.h"
#include "platform/files.h"
#include "text/unicode.h"

// url may be absent and kind falls back to Easy8; every unnamed key lands in otherKeys, which is
// where resolvedStatusId is looked up.
template <>
struct json::Record<instance::InstanceFile> {
  static constexpr std::string_view name = "InstanceFile";
  static constexpr auto fields = std::tuple{
      json::optional("url", &instance::InstanceFile::url),
      json::defaulted("kind", &instance::InstanceFile::kind),
      json::rest(&instance::InstanceFile::otherKeys),
  };
};

namespace instance {
namespace {

// The path segments at which normalize_url cuts the address, matched exactly and case-sensitively.
constexpr std::array<std::string_view, 7> kStopSegments{"my",       "login",        "issues",         "search",
                                                        "projects", "time_entries", "easy_timesheets"};

}  // namespace

std::expected<InstanceFile, std::string> parse_instance(std::string_view text) {
  auto file = json::read<InstanceFile>(text);
  if (!file) return std::unexpected(file.error().message());
  return std::move(*file);
}

std::expected<InstanceFile, std::string> load_instance(const std::filesystem::path& shared) {
  auto text = platform::read_file(shared / kInstanceFileName);
  if (!text) {
    if (text.error().not_found()) return InstanceFile{};
    return std::unexpected(text.error().message);
  }
  auto file = parse_instance(*text);
  // A text that does not parse gives the default record, and its error message is dropped.
  if (!file) return InstanceFile{};
  return file;
}

bool is_redmine(const LoadedInstance& loaded) { return loaded && loaded->kind == InstanceKind::Redmine; }

bool read_is_redmine(const std::filesystem::path& shared) { return is_redmine(load_instance(shared)); }

std::optional<std::string> base_url(const LoadedInstance& loaded) {
  if (!loaded || !loaded->url) return std::nullopt;
  return normalize_url(*loaded->url);
}

std::optional<std::string> read_base_url(const std::filesystem::path& shared) { return base_url(load_instance(shared)); }

std::optional<std::string> normalize_url(std::string_view text) {
  std::string_view trimmed = unicode::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  std::string input;
  if (trimmed.find("://") == std::string_view::npos) input = "https://";
  input += trimmed;
  auto parsed = url::parse(input);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https") || !parsed->host || parsed->host->empty())
    return std::nullopt;
  // Only scheme, host and port go into the origin, so user name, password, query and fragment fall
  // away.
  url::Url origin{.scheme = parsed->scheme, .host = parsed->host, .port = parsed->port};
  std::string out = url::serialize(origin);
  std::size_t kept = 0;
  // kept counts the leading segments before the first stop segment. For tracker, issues, 42 it is
  // 1, so the page name and everything after it are cut.
  while (kept < parsed->path.size() &&
         std::find(kStopSegments.begin(), kStopSegments.end(), parsed->path[kept]) == kStopSegments.end())
    ++kept;
  // The kept segments joined with "/" are the new path; a path always starts
  // with one "/", which a leading empty segment already supplies.
  std::string path;
  for (std::size_t k = 0; k < kept; ++k) {
    if (k > 0) path += "/";
    path += parsed->path[k];
  }
  if (!path.starts_with('/')) out += "/";
  out += path;
  while (out.ends_with('/')) out.pop_back();
  return out;
}

std::optional<std::uint64_t> resolved_status_id(const LoadedInstance& loaded) {
  if (!loaded) return std::nullopt;
  const json::Value* value = loaded->otherKeys.find("resolvedStatusId");
  // A value that is not an unsigned integer, such as a string, gives none.
  if (value == nullptr || value->as_uint() == nullptr) return std::nullopt;
  return *value->as_uint();
}

std::optional<std::uint64_t> read_resolved_status_id(const std::filesystem::path& shared) {
  return resolved_status_id(load_instance(shared));
}

}  // namespace instance

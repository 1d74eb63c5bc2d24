// The server-instance record.
//
// Velloran writes `instance.json` in the shared folder: the ticket server's
// address and its kind, Redmine or Easy8. This program only reads it. A
// missing, unreadable or malformed file counts as an Easy8 server with no
// address; nothing here reports an error.
//
// The message handler stores the record's kind in the process-wide flag of
// core/server_kind.h.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/server_kind.h"
#include "json/record.h"
#include "json/value.h"

namespace instance {

enum class InstanceKind { Easy8, Redmine };

struct InstanceFile {
  std::optional<std::string> url;
  InstanceKind kind = InstanceKind::Easy8;
  // Every other key in file order; a repeated key keeps its first place and
  // its last value.
  json::Object otherKeys;
};

inline constexpr std::string_view kInstanceFileName = "instance.json";

// Reads the record from the text of `instance.json`; the error is the
// reading error's message.
[[nodiscard]] std::expected<InstanceFile, std::string> parse_instance(std::string_view text);

// Loads `instance.json` of the shared folder: a missing or malformed file
// gives the default record; any other read failure gives its error text.
[[nodiscard]] std::expected<InstanceFile, std::string> load_instance(const std::filesystem::path& shared);

// What `load_instance` gave, as a caller that reads the file once for
// several of the questions below keeps it.
using LoadedInstance = std::expected<InstanceFile, std::string>;

// True when the record says redmine; every failure means Easy8.
[[nodiscard]] bool is_redmine(const LoadedInstance& loaded);
[[nodiscard]] bool read_is_redmine(const std::filesystem::path& shared);

// The record's `url`, normalised; none when it cannot be read or does not pass.
[[nodiscard]] std::optional<std::string> base_url(const LoadedInstance& loaded);
[[nodiscard]] std::optional<std::string> read_base_url(const std::filesystem::path& shared);

// Normalises a ticket server's address: trimmed, "https://" put in front
// when it names no scheme, parsed by the URL rules of browsers, http or https
// with a host only, the path cut before the first of the server's page names
// (my, login, issues, search, projects, time_entries, easy_timesheets), user
// name, password, query and fragment removed, trailing slashes removed.
// For example " example.com/tracker/issues/42?x=1 " gives
// "https://example.com/tracker".
[[nodiscard]] std::optional<std::string> normalize_url(std::string_view text);

// The "resolvedStatusId" that Velloran recorded, when it is an unsigned
// integer; none otherwise.
[[nodiscard]] std::optional<std::uint64_t> resolved_status_id(const LoadedInstance& loaded);
[[nodiscard]] std::optional<std::uint64_t> read_resolved_status_id(const std::filesystem::path& shared);

}  // namespace instance

template <>
struct json::Words<instance::InstanceKind> {
  static constexpr std::array<std::string_view, 2> words{"easy8", "redmine"};
};

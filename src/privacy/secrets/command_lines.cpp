#include "privacy/secrets/command_lines.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/placeholders.h"
#include "privacy/secrets/shared.h"

namespace secrets {

namespace {

std::string_view unquoted(std::string_view s) {
  while (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
  return s;
}

// What a manual or a script writes for the password: a variable, a name in
// brackets, the word itself.
bool stands_in(std::string_view part) {
  part = part.substr(0, part.find('<'));  // a tag that ends the block it stands in
  if (part.empty() || part.front() == '$' || part.front() == '[' || part.front() == '<') return true;
  if (allowed_value(part) || placeholder_value(part)) return true;
  std::string lower(part);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (std::string_view word : {"password", "passwd", "pass", "pwd", "token", "secret", "yyy"})
    if (lower == word) return true;
  return false;
}

// `-u user:password` on a command line; "1000:1000" (uid:gid) and "a:a" are
// not credentials.
bool user_colon_password(std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view v = text.substr(start, end - start);
  const std::size_t colon = v.find(':');
  if (colon == std::string_view::npos || colon + 1 == v.size()) return false;
  const std::string_view before = v.substr(0, colon);
  const std::string_view after = v.substr(colon + 1);
  if (before == after || placeholder_value(v) || stands_in(after) ||
      (!unquoted(after).empty() && stands_in(unquoted(after))))
    return false;
  if (before.empty()) return true;
  const auto all_digits = [](std::string_view s) { return std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; }); };
  if (!all_digits(before)) return true;
  return !all_digits(after);
}

bool not_a_placeholder(std::string_view text, std::size_t start, std::size_t end) {
  return !placeholder_value(text.substr(start, end - start));
}

// A password flag after a command that takes one on its line, before any
// ";", "|" or "&" that ends the command. `-p` is glued to its value for the
// MySQL tools (a word after a blank is the database) and may stand apart
// for the others; psql's and docker run's `-p` is a port, so neither is here,
// nor the `-p` of the command that sshpass runs after its own options.
constexpr std::string_view kCommandPasswordFlag =
    R"(\b(?:mysql(?:dump|admin|import|check|sh)?|mariadb)\b[^\n;|&]*?[ \t](?-i:-p))"
    R"(|\b(?:(?:docker|podman)[ \t]+login|mongo(?:sh|dump|restore)?)\b[^\n;|&]*?[ \t](?-i:-p)[ \t]*)"
    R"(|\bsshpass(?:[ \t]+-[^ \t\n]*)*?[ \t]+(?-i:-p)[ \t]*)"
    R"(|\bredis-cli\b[^\n;|&]*?[ \t](?-i:-a)[ \t]*)"
    R"(|\b(?:sqlcmd|bcp)\b[^\n;|&]*?[ \t](?-i:-P)[ \t]*)";

constexpr std::string_view kQuotedOrPlainOption = R"("(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|&quot;.*?&quot;|&#39;.*?&#39;|[^{WS}"']+)";

}  // namespace

std::vector<SecretRule> command_line_rows() {
  std::vector<SecretRule> t;
  t.push_back({with_ws(fmt::format(R"((?m)(?:^|[ \t])(?:-u|--user)(?:[ \t]+|=)(?P<v>{}))", kQuotedOrPlainOption)),
               user_colon_password, kCredentials});
  t.push_back({with_ws(fmt::format(R"((?im)(?:(?:^|[ \t])--?(?:password|passwd|pass|pwd)[ \t]+|{})(?P<v>{}))",
                                   kCommandPasswordFlag, kQuotedOrPlainOption)),
               not_a_placeholder, kPassword});
  return t;
}

}  // namespace secrets

/*
 * Picks the words that name the ticket server by the process-wide flag, and fills "{}" holes into
 * a string allocated once.
 */
#include "core/texts.h"

#include <cstring>

#include "core/server_kind.h"

namespace texts {
namespace {

constexpr ServerWords kRedmine{"Redmine", "Redmine", "a Redmine"};
constexpr ServerWords kEasy8{"Easy8", "Easy8 (Easy Redmine)", "an Easy8"};

}  // namespace

const ServerWords& server_words(bool redmine) { return redmine ? kRedmine : kEasy8; }

const ServerWords& server_words() { return server_words(instance::is_redmine_server()); }

std::string fill_holes(std::string_view pattern, std::initializer_list<std::string_view> args) {
  // An upper bound on the result: the pattern plus every argument, since each hole used only
  // removes two bytes. For example, "a{}b" with "xy" reserves 6 and writes "axyb", 4.
  std::size_t most = pattern.size();
  for (const std::string_view arg : args) most += arg.size();
  std::string out;
  out.resize_and_overwrite(most, [&](char* buffer, std::size_t) {
    char* to = buffer;
    // Whole pieces at once: a subject or a link is copied faster than byte by byte.
    const auto put = [&to](std::string_view piece) {
      if (piece.empty()) return;
      std::memcpy(to, piece.data(), piece.size());
      to += piece.size();
    };
    std::string_view rest = pattern;
    for (const std::string_view arg : args) {
      const std::size_t hole = rest.find("{}");
      if (hole == std::string_view::npos) break;
      put(rest.substr(0, hole));
      put(arg);
      rest.remove_prefix(hole + 2);
    }
    put(rest);
    // The bytes actually written; resize_and_overwrite shrinks the string to this length.
    return static_cast<std::size_t>(to - buffer);
  });
  return out;
}

}  // namespace texts

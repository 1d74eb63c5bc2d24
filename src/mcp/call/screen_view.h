// The view of `on_screen`: which of Velloran's twelve screens the user has
// open and the filters set on it, as Velloran's hand-off prompt writes them.
//
// A view is an object tagged by "kind" ({"kind":"notes","who":"free"}) or
// the same values by position (["moved","lastWeek",1]). Keys a screen does
// not name are skipped, at the top and inside `cell`. `resolve_view` first
// turns a "Person-<number>" text at `personId`, `cell.personId` or `who`
// into the person's id, whatever the kind, then reads the view; every
// failure is one sentence for the assistant:
//
//   {"kind":"moved"}            -> "The view is not one Velloran shows: missing field `range`"
//   {"kind":"moved","step":-1,"range":"today"}
//                               -> "... invalid value: integer `-1`, expected u32"
//   ["plan",true,5]             -> "... invalid length 2, expected 1 element in sequence"
//   {"kind":"team","personId":"Person-9"} (nobody has 9)
//                               -> "Person-9 is not known to Velloran."
//
// Reading writes nothing and reads no file; the view lives for one call.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "json/datetime.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/arguments.h"
#include "privacy/mask_state.h"

namespace screen {

// The notes a group of the Notes screen lists.
enum class Group { All, Other, Free };
// A person's id, or a group.
using Who = std::variant<std::uint64_t, Group>;
// The periods of the Moved screen, the same as those of `moved_this_week`.
using Range = mcp::Range;
// The sections of Velloran's Team settings screen.
enum class Section { Start, Time, People, Work, Agents, Look, Account };

// The cell of the Stuck screen's table that the user opened.
struct Cell {
  std::optional<std::uint64_t> personId;
  std::optional<std::vector<std::string>> projects;  // project names
  std::optional<std::uint32_t> age;                  // the age band, 0 to 4
  friend bool operator==(const Cell&, const Cell&) = default;
};

namespace views {

struct Stuck {
  std::vector<std::uint64_t> projects;
  std::optional<Cell> cell;
  friend bool operator==(const Stuck&, const Stuck&) = default;
};
struct Moved {
  Range range = Range::Today;
  std::uint32_t step = 0;
  std::vector<std::uint64_t> projects;
  bool report = false;  // read, and used by no screen
  friend bool operator==(const Moved&, const Moved&) = default;
};
struct Standup {
  std::vector<std::uint64_t> projects;
  std::optional<std::uint64_t> personId;
  friend bool operator==(const Standup&, const Standup&) = default;
};
struct History {
  std::vector<std::uint64_t> projects;
  std::optional<mcp::Count> week;  // a position in the list of weeks
  std::optional<std::uint64_t> only;
  bool past = false;
  friend bool operator==(const History&, const History&) = default;
};
struct Roadmap {
  std::vector<std::string> only;
  friend bool operator==(const Roadmap&, const Roadmap&) = default;
};
struct Notes {
  Who who;
  std::string query;
  friend bool operator==(const Notes&, const Notes&) = default;
};
struct Stash {
  std::string query;
  friend bool operator==(const Stash&, const Stash&) = default;
};
struct Time {
  json::Date monday;
  std::optional<json::Date> day;
  friend bool operator==(const Time&, const Time&) = default;
};
struct Plan {
  bool newestFirst = false;
  friend bool operator==(const Plan&, const Plan&) = default;
};
struct Search {
  std::string query;
  std::vector<std::uint64_t> ids;
  friend bool operator==(const Search&, const Search&) = default;
};
struct Proposals {
  std::optional<std::uint64_t> viewing;
  friend bool operator==(const Proposals&, const Proposals&) = default;
};
struct Team {
  Section section = Section::Start;
  friend bool operator==(const Team&, const Team&) = default;
};

}  // namespace views

using View = std::variant<views::Stuck, views::Moved, views::Standup, views::History, views::Roadmap, views::Notes,
                          views::Stash, views::Time, views::Plan, views::Search, views::Proposals, views::Team>;

// The view's kind as the reply's `screen` names it: "stuck", ..., "team".
[[nodiscard]] std::string_view kind_name(const View& view);

// The view argument, people's tokens turned into ids, read as a View; the
// refusal for the assistant otherwise.
[[nodiscard]] std::expected<View, std::string> resolve_view(const mask::MaskState& mask, json::Value view);

}  // namespace screen

template <>
struct json::Words<screen::Group> {
  static constexpr std::array<std::string_view, 3> words{"all", "other", "free"};
};
template <>
struct json::Untagged<screen::Who> {
  static constexpr std::string_view name = "Who";
};
template <>
struct json::Words<screen::Section> {
  static constexpr std::array<std::string_view, 7> words{"start",  "time", "people", "work",
                                                         "agents", "look", "account"};
};
template <>
struct json::Record<screen::Cell> {
  static constexpr std::string_view name = "Cell";
  static constexpr auto fields = std::tuple{
      json::optional("personId", &screen::Cell::personId),
      json::optional("projects", &screen::Cell::projects),
      json::optional("age", &screen::Cell::age),
  };
};

#define W5_VIEW(T, ...)                                     \
  template <>                                               \
  struct json::Record<screen::views::T> {                   \
    static constexpr std::string_view name = #T;            \
    static constexpr auto fields = std::tuple{__VA_ARGS__}; \
  }

W5_VIEW(Stuck, json::defaulted("projects", &screen::views::Stuck::projects),
        json::optional("cell", &screen::views::Stuck::cell));
W5_VIEW(Moved, json::required("range", &screen::views::Moved::range),
        json::defaulted("step", &screen::views::Moved::step),
        json::defaulted("projects", &screen::views::Moved::projects),
        json::defaulted("report", &screen::views::Moved::report));
W5_VIEW(Standup, json::defaulted("projects", &screen::views::Standup::projects),
        json::optional("personId", &screen::views::Standup::personId));
W5_VIEW(History, json::defaulted("projects", &screen::views::History::projects),
        json::optional("week", &screen::views::History::week), json::optional("only", &screen::views::History::only),
        json::defaulted("past", &screen::views::History::past));
W5_VIEW(Roadmap, json::defaulted("only", &screen::views::Roadmap::only));
W5_VIEW(Notes, json::required("who", &screen::views::Notes::who),
        json::defaulted("query", &screen::views::Notes::query));
W5_VIEW(Stash, json::defaulted("query", &screen::views::Stash::query));
W5_VIEW(Time, json::required("monday", &screen::views::Time::monday), json::optional("day", &screen::views::Time::day));
W5_VIEW(Plan, json::defaulted("newestFirst", &screen::views::Plan::newestFirst));
W5_VIEW(Search, json::defaulted("query", &screen::views::Search::query),
        json::defaulted("ids", &screen::views::Search::ids));
W5_VIEW(Proposals, json::optional("viewing", &screen::views::Proposals::viewing));
W5_VIEW(Team, json::required("section", &screen::views::Team::section));

#undef W5_VIEW

template <>
struct json::Tagged<screen::View> {
  static constexpr std::string_view name = "View";
  static constexpr std::array<std::string_view, 12> words{"stuck", "moved", "standup", "history", "roadmap",   "notes",
                                                          "stash", "time",  "plan",    "search",  "proposals", "team"};
  static constexpr bool buffered = true;
};

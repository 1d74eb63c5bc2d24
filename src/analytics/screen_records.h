// Small records that screens and tools write into their replies and never
// read back: the facts that explain why a ticket is stuck, with the tree of
// what follows from them, and the state of a roadmap row.
//
// Each has one written form, declared here once: a tagged record is an
// object whose first key `kind` names the variant, an absent optional value
// is written as null, and dates as "%Y-%m-%d".
//
//   Fact{facts::InStatus{.issue = 7, .status = "Review", .days = 4}}
//     -> {"kind":"inStatus","issue":7,"status":"Review","days":4,"usual":null}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "analytics/roadmap.h"
#include "calendar/calendar_types.h"
#include "json/record.h"

namespace screen {

namespace facts {

struct BlockedBy {  // `issue` waits for `by`, whose status is `status` (empty when unknown)
  std::uint64_t issue = 0;
  std::uint64_t by = 0;
  std::string status;
  friend bool operator==(const BlockedBy&, const BlockedBy&) = default;
};
struct InStatus {  // working days in the status, and the usual stay there
  std::uint64_t issue = 0;
  std::string status;
  std::uint32_t days = 0;
  std::optional<std::uint32_t> usual;
  friend bool operator==(const InStatus&, const InStatus&) = default;
};
struct Quiet {
  std::uint64_t issue = 0;
  std::uint32_t days = 0;
  friend bool operator==(const Quiet&, const Quiet&) = default;
};
struct AwaitingReply {
  std::uint64_t issue = 0;
  std::uint32_t days = 0;
  friend bool operator==(const AwaitingReply&, const AwaitingReply&) = default;
};
struct Overdue {
  std::uint64_t issue = 0;
  calendar::Date due;
  std::uint32_t days = 0;
  friend bool operator==(const Overdue&, const Overdue&) = default;
};
struct DueSoon {
  std::uint64_t issue = 0;
  calendar::Date due;
  friend bool operator==(const DueSoon&, const DueSoon&) = default;
};
struct DueRisk {  // the usual duration puts the due date at risk
  std::uint64_t issue = 0;
  calendar::Date due;
  std::uint32_t usual = 0;
  friend bool operator==(const DueRisk&, const DueRisk&) = default;
};

}  // namespace facts

using Fact = std::variant<facts::BlockedBy, facts::InStatus, facts::Quiet, facts::AwaitingReply, facts::Overdue,
                          facts::DueSoon, facts::DueRisk>;

// A fact and what follows from it or lies behind it; `then` is empty at a leaf.
struct Why {
  Fact fact;
  std::vector<Why> then;
  friend bool operator==(const Why&, const Why&) = default;
};

// The state of one roadmap row, as the dated plan works it out.
using RowState = roadmap::RowState;

}  // namespace screen

#define W5_SCREEN_RECORD(NS, T, ...)                        \
  template <>                                               \
  struct json::Record<screen::NS::T> {                      \
    static constexpr std::string_view name = #T;            \
    static constexpr auto fields = std::tuple{__VA_ARGS__}; \
  }

W5_SCREEN_RECORD(facts, BlockedBy, json::required("issue", &screen::facts::BlockedBy::issue),
                 json::required("by", &screen::facts::BlockedBy::by),
                 json::required("status", &screen::facts::BlockedBy::status));
W5_SCREEN_RECORD(facts, InStatus, json::required("issue", &screen::facts::InStatus::issue),
                 json::required("status", &screen::facts::InStatus::status),
                 json::required("days", &screen::facts::InStatus::days),
                 json::optional("usual", &screen::facts::InStatus::usual));
W5_SCREEN_RECORD(facts, Quiet, json::required("issue", &screen::facts::Quiet::issue),
                 json::required("days", &screen::facts::Quiet::days));
W5_SCREEN_RECORD(facts, AwaitingReply, json::required("issue", &screen::facts::AwaitingReply::issue),
                 json::required("days", &screen::facts::AwaitingReply::days));
W5_SCREEN_RECORD(facts, Overdue, json::required("issue", &screen::facts::Overdue::issue),
                 json::required("due", &screen::facts::Overdue::due),
                 json::required("days", &screen::facts::Overdue::days));
W5_SCREEN_RECORD(facts, DueSoon, json::required("issue", &screen::facts::DueSoon::issue),
                 json::required("due", &screen::facts::DueSoon::due));
W5_SCREEN_RECORD(facts, DueRisk, json::required("issue", &screen::facts::DueRisk::issue),
                 json::required("due", &screen::facts::DueRisk::due),
                 json::required("usual", &screen::facts::DueRisk::usual));

#undef W5_SCREEN_RECORD

template <>
struct json::Tagged<screen::Fact> {
  static constexpr std::string_view name = "Fact";
  static constexpr std::array<std::string_view, 7> words{"blockedBy", "inStatus", "quiet",  "awaitingReply",
                                                         "overdue",   "dueSoon",  "dueRisk"};
};
template <>
struct json::Record<screen::Why> {
  static constexpr std::string_view name = "Why";
  static constexpr auto fields =
      std::tuple{json::required("fact", &screen::Why::fact), json::required("then", &screen::Why::then)};
};

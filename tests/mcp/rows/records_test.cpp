/*
 * Checks the JSON that the screen and files record writers give, one record per case, by comparing
 * compact text. Facts and row states are variants, each written as an object led by a kind tag.
 * Reason trees nest facts under then. The small records cover usual-time percentiles,
 * dropped-sprint markers, details, absences, sprint values and enum names.
 */
#include "mcp/rows/records.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/writer.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using namespace std::chrono;

constexpr calendar::Date kJan5{year{2026}, January, day{5}};

// Compact output makes key order and spacing part of every expectation.
std::string text(const json::Value& value) { return json::write_compact(value); }

TEST(ScreenRecords, Facts) {
  using namespace screen::facts;
  struct Case {
    screen::Fact fact;
    std::string_view written;
  };
  // An empty status stays "" and a missing usual becomes null; neither key is dropped.
  const Case cases[] = {
      {BlockedBy{7, 9, ""}, R"({"kind":"blockedBy","issue":7,"by":9,"status":""})"},
      {InStatus{7, "Review", 4, std::nullopt},
       R"({"kind":"inStatus","issue":7,"status":"Review","days":4,"usual":null})"},
      {InStatus{7, "Review", 4, 2}, R"({"kind":"inStatus","issue":7,"status":"Review","days":4,"usual":2})"},
      {Quiet{7, 6}, R"({"kind":"quiet","issue":7,"days":6})"},
      {AwaitingReply{7, 3}, R"({"kind":"awaitingReply","issue":7,"days":3})"},
      {Overdue{7, kJan5, 2}, R"({"kind":"overdue","issue":7,"due":"2026-01-05","days":2})"},
      {DueSoon{7, kJan5}, R"({"kind":"dueSoon","issue":7,"due":"2026-01-05"})"},
      {DueRisk{7, kJan5, 12}, R"({"kind":"dueRisk","issue":7,"due":"2026-01-05","usual":12})"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(screen::serialize_fact(c.fact)), compact(c.written));
}

TEST(ScreenRecords, AReasonTreeKeepsItsEmptyLeaves) {
  // The one child has no children of its own, yet it still writes then:[] rather than leaving the
  // key out.
  const screen::Why why{screen::facts::BlockedBy{7, 9, "New"}, {screen::Why{screen::facts::Quiet{9, 8}, {}}}};
  EXPECT_EQ(text(screen::serialize_why(why)),
            compact(R"({"fact":{"kind":"blockedBy","issue":7,"by":9,"status":"New"},)"
                    R"("then":[{"fact":{"kind":"quiet","issue":9,"days":8},"then":[]}]})"));
}

TEST(ScreenRecords, TheSmallRecords) {
  using Kind = sprint_report::Dropped::Kind;
  // The three numbers map, in order, to p50, p85 and n.
  EXPECT_EQ(text(screen::serialize_usual({3, 8, 14})), compact(R"({"p50":3,"p85":8,"n":14})"));
  EXPECT_EQ(text(screen::serialize_dropped({Kind::Sprint, "S 12"})), compact(R"({"sprint":"S 12"})"));
  // Dropped kinds that carry no name write as bare strings, not objects; only Sprint writes its
  // name.
  EXPECT_EQ(text(screen::serialize_dropped({Kind::None, ""})), R"("none")");
  EXPECT_EQ(text(screen::serialize_dropped({Kind::Other, ""})), R"("other")");
  EXPECT_EQ(text(screen::serialize_reason_kind(team_history::ReasonKind::Acceptance)), R"("acceptance")");
  EXPECT_EQ(text(screen::serialize_detail(screen::Asked{kJan5})), compact(R"({"kind":"asked","on":"2026-01-05"})"));
  EXPECT_EQ(text(screen::serialize_detail(screen::BlockedBy{12})), compact(R"({"kind":"blockedBy","id":12})"));
  EXPECT_EQ(text(screen::serialize_detail(screen::LastChange{kJan5})),
            compact(R"({"kind":"lastChange","on":"2026-01-05"})"));
  // An absence writes both bounds as plain dates under from and until.
  EXPECT_EQ(text(screen::serialize_absent({kJan5, calendar::Date{year{2026}, January, day{9}}})),
            compact(R"({"from":"2026-01-05","until":"2026-01-09"})"));
  // A sprint value is its start date and its length in weeks.
  EXPECT_EQ(text(files::write_sprint_value({kJan5, 2})), compact(R"({"start":"2026-01-05","weeks":2})"));
  // Enum values are written as lower camel-case names.
  EXPECT_EQ(text(files::write_section_name(screen::Section::Account)), R"("account")");
  EXPECT_EQ(text(files::write_range_name(screen::Range::SinceLastWorkday)), R"("sinceLastWorkday")");
}

TEST(ScreenRecords, RowStates) {
  using namespace roadmap;
  struct Case {
    screen::RowState state;
    std::string_view written;
  };
  // Alternatives without data write only kind; Over adds sprints and Done adds its early flag.
  const Case cases[] = {
      {Unlinked{}, R"({"kind":"unlinked"})"},
      {Planned{}, R"({"kind":"planned"})"},
      {OnTrack{}, R"({"kind":"onTrack"})"},
      {Over{2}, R"({"kind":"over","sprints":2})"},
      {Done{false}, R"({"kind":"done","early":false})"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(files::write_row_state_value(c.state)), compact(c.written));
}

}  // namespace

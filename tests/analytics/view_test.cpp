#include "analytics/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "json/writer.h"
#include "platform/zone.h"
#include "support/cache_builder.h"

namespace {

using testing_support::Journal;
using testing_support::Ticket;
using namespace view;

constexpr std::uint64_t kAla = 10, kOlek = 11, kEwa = 12, kOutsider = 500;
constexpr std::uint64_t kViewNew = 1, kViewDoing = 2, kViewClosed = 5;

Journal by(std::uint64_t id, std::string when, std::uint64_t user) {
  const char* names[] = {"Ala", "Olek", "Ewa"};
  std::string name = user >= kAla && user <= kEwa ? names[user - kAla] : "Outsider";
  return std::move(Journal(id).at(std::move(when)).by(user, std::move(name)));
}

Ticket ticket(std::uint64_t id) {
  return std::move(Ticket(id).created("2025-02-20T09:00:00Z").status(kViewNew, "New"));
}

// Last week, seen on Wednesday 2025-03-12 in Warsaw: 2025-03-03 to 2025-03-10
// local, 2025-03-02T23:00:00Z to 2025-03-09T23:00:00Z.
class MovedViewTest : public testing::Test {
 protected:
  MovedViewTest() {
    team_.people = {{kAla, "Ala", "ala", {}}, {kOlek, "Olek", "olek", {}}, {kAla, "Ala again", "ala", {}},
                    {13, "Piotr", "piotr", {}}};
    loaded_.openStatusIds = {kViewNew, kViewDoing, 3};
    loaded_.lookups.statuses = {{kViewNew, "New"}, {kViewDoing, "In progress"}, {3, "Review"}, {kViewClosed, "Closed"}};
    loaded_.lookups.users = {{kAla, "Ala"}, {kOlek, "Olek"}, {kEwa, "Ewa"}};
    // Eight finished stays of 1 to 8 days in "In progress" of project 1.
    cache::StatusNorm norm;
    norm.samples = 8;
    norm.days = {1, 2, 3, 4, 5, 6, 7, 8};
    norm.entered = {*calendar::parse_date("2025-02-20T09:00:00Z")};
    loaded_.status_norms[{1, kViewDoing}] = norm;

    const std::vector<cache::Issue> tickets = {
        // Handed to Olek and back: no hand-off, only the comment.
        ticket(1).status(kViewDoing, "In progress").assigned(kAla)
            .journal(by(11, "2025-03-04T09:00:00Z", kAla).assign(kAla, kOlek))
            .journal(by(12, "2025-03-05T09:00:00Z", kOlek).assign(kOlek, kAla).notes("<p>Back to you</p>")),
        // Ala to Olek to Ewa, who is not in the team: one hand-off, the row goes to Olek who wrote last.
        ticket(2).assigned(kEwa)
            .journal(by(21, "2025-03-04T10:00:00Z", kAla).assign(kAla, kOlek))
            .journal(by(22, "2025-03-05T10:00:00Z", kOlek).assign(kOlek, kEwa)),
        // Given to nobody, taken by Olek after the period: Ala wrote last in it.
        ticket(3).assigned(kOlek)
            .journal(by(31, "2025-03-06T10:00:00Z", kAla).assign(kAla, std::nullopt))
            .journal(by(32, "2025-03-11T10:00:00Z", kOlek).assign(std::nullopt, kOlek)),
        // Held by Olek at the end, given to Ala after it; only an outsider wrote.
        ticket(4).assigned(kAla)
            .journal(by(41, "2025-03-07T10:00:00Z", kOutsider).notes("<p>Any news?</p>"))
            .journal(by(42, "2025-03-11T08:00:00Z", kOutsider).assign(kOlek, kAla)),
        // Due date later then a little earlier; two status steps into a closed status.
        ticket(5).status(kViewClosed, "Closed").assigned(kOlek)
            .journal(by(51, "2025-03-04T10:00:00Z", kOlek).attr("due_date", "2025-03-10", "2025-03-14"))
            .journal(by(52, "2025-03-05T10:00:00Z", kAla).attr("due_date", "2025-03-14", "2025-03-12"))
            .journal(by(53, "2025-03-06T10:00:00Z", kOlek).status_change(kViewNew, kViewDoing))
            .journal(by(54, "2025-03-07T10:00:00Z", kOlek).status_change(kViewDoing, kViewClosed)),
        // Due date moved and moved back, then set where there was none: no event, but the
        // move back is still the latest change counted.
        ticket(6).assigned(kAla)
            .journal(by(61, "2025-03-04T08:00:00Z", kAla).notes("<p>Looking</p>"))
            .journal(by(62, "2025-03-05T10:00:00Z", kAla).attr("due_date", "2025-03-10", "2025-03-14"))
            .journal(by(63, "2025-03-06T10:00:00Z", kAla).attr("due_date", "2025-03-14", "2025-03-10"))
            .journal(by(64, "2025-03-06T12:00:00Z", kAla).attr("due_date", std::nullopt, "2025-03-20")),
        // Comments at both bounds, journals stored out of id and time order, an unknown status.
        ticket(7).assigned(kOlek)
            .journal(by(77, "2025-03-04T10:00:00Z", kOlek).status_change(kViewNew, 99))
            .journal(by(72, "2025-03-09T23:00:00Z", kOlek).notes("<p>At the end</p>"))
            .journal(by(75, "2025-03-06T10:00:00Z", kOlek).notes("<p>Later time, lower id</p>"))
            .journal(by(71, "2025-03-02T23:00:00Z", kOlek).notes("<p>At the start</p>"))
            .journal(by(78, "2025-03-07T10:00:00Z", kOlek).notes("<p> </p>"))
            .journal(by(76, "2025-03-05T10:00:00Z", kOlek).notes("<p>Earlier time, higher id</p>")),
        // Created in the period by an outsider for an outsider.
        ticket(8).created("2025-03-04T08:00:00Z").author(kOutsider).assigned(kOutsider),
        // Created in the period by Ala.
        ticket(9).created("2025-03-04T08:00:00Z").author(kAla, "Ala").assigned(kAla),
        // Nothing in the period.
        ticket(10).assigned(kAla).journal(by(101, "2025-02-25T10:00:00Z", kAla).notes("<p>Old</p>")),
        // An outsider gave it to Ala: no chain starts.
        ticket(11).assigned(kAla).journal(by(111, "2025-03-04T10:00:00Z", kOutsider).assign(kOutsider, kAla)),
        // Another project.
        ticket(12).project(2).assigned(kAla).journal(by(121, "2025-03-04T10:00:00Z", kAla).notes("<p>Hi</p>")),
    };
    for (const cache::Issue& t : tickets) loaded_.issues.emplace(t.id, t);
  }

  MovedView build(std::vector<std::uint64_t> projects = {}) {
    return build_moved_view(team_, loaded_, moved::Range::LastWeek, 0, projects,
                            *calendar::parse_date("2025-03-12T11:00:00Z"));
  }

  calendar::ScopedCalendar no_days_off_{{.holidays = calendar::NoHolidays{}}};
  platform::ScopedZone warsaw_{"Europe/Warsaw"};
  files::TeamSettings team_;
  cache::LoadedData loaded_;
};

MovedRow row(std::uint64_t id, std::string status, std::string last, std::vector<Event> events,
             std::optional<Stay> stay) {
  return {id, "Ticket " + std::to_string(id), std::move(status), std::move(last), std::move(events), std::move(stay)};
}

// From 2025-02-20 to Wednesday 2025-03-12: 14 working days; 5 allowed.
const Stay kSinceFebruary{14, 9, std::nullopt};

TEST_F(MovedViewTest, RowsEventsAndStaysPerTeammate) {
  const MovedView got = build();
  EXPECT_EQ(got.from, "2025-03-02T23:00:00Z");
  EXPECT_EQ(got.to, "2025-03-09T23:00:00Z");
  ASSERT_EQ(got.people.size(), 2u);  // Ala listed twice and Piotr without rows are left out
  EXPECT_EQ(got.total, 9u);

  const cache::Usual usual{"In progress", 5, 8, 8, 14};
  const std::vector<MovedRow> ala = {
      row(1, "In progress", "2025-03-05T09:00:00Z", {CommentsEvent{1, {"2025-03-05T09:00:00Z"}}},
          Stay{14, 6, cache::StayNote{cache::StayKind::Longer, usual}}),
      row(3, "New", "2025-03-06T10:00:00Z", {HandoffEvent{"Ala", std::nullopt, "Ala", "2025-03-06T10:00:00Z"}},
          kSinceFebruary),
      row(6, "New", "2025-03-06T10:00:00Z", {CommentsEvent{1, {"2025-03-04T08:00:00Z"}}}, kSinceFebruary),
      row(9, "New", "2025-03-04T08:00:00Z", {CreatedEvent{"Ala", "2025-03-04T08:00:00Z"}}, Stay{6, 1, std::nullopt}),
      row(12, "New", "2025-03-04T10:00:00Z", {CommentsEvent{1, {"2025-03-04T10:00:00Z"}}}, kSinceFebruary),
  };
  EXPECT_EQ(got.people[0].name, "Ala");
  EXPECT_EQ(got.people[0].personId, kAla);
  EXPECT_EQ(got.people[0].rows, ala);

  const std::vector<MovedRow> olek = {
      row(2, "New", "2025-03-05T10:00:00Z", {HandoffEvent{"Ala", "Ewa", "Olek", "2025-03-05T10:00:00Z"}},
          kSinceFebruary),
      row(4, "New", "2025-03-07T10:00:00Z", {CommentsEvent{1, {"2025-03-07T10:00:00Z"}}}, kSinceFebruary),
      row(5, "Closed", "2025-03-07T10:00:00Z",
          {StatusEvent{"New",
                       "Closed",
                       "Olek",
                       true,
                       {{"New", "In progress", "Olek", "2025-03-06T10:00:00Z"},
                        {"In progress", "Closed", "Olek", "2025-03-07T10:00:00Z"}}},
           DueMovedEvent{"2025-03-10", "2025-03-12", "Ala", "2025-03-05T10:00:00Z"}},
          std::nullopt),
      row(7, "New", "2025-03-04T10:00:00Z",
          {StatusEvent{"New", "none", "Olek", false, {{"New", "none", "Olek", "2025-03-04T10:00:00Z"}}},
           CommentsEvent{3, {"2025-03-02T23:00:00Z", "2025-03-06T10:00:00Z", "2025-03-05T10:00:00Z"}}},
          kSinceFebruary),
  };
  EXPECT_EQ(got.people[1].name, "Olek");
  EXPECT_EQ(got.people[1].rows, olek);
}

TEST_F(MovedViewTest, ProjectsNarrowTheTicketsAndOtherPeriodsMoveTheBounds) {
  const MovedView project_one = build({1});
  EXPECT_EQ(project_one.total, 8u);
  EXPECT_EQ(project_one.people[0].rows.back().id, 9u);

  const MovedView other = build({3});
  EXPECT_TRUE(other.people.empty());
  EXPECT_EQ(other.total, 0u);
  EXPECT_EQ(other.from, "2025-03-02T23:00:00Z");

  // This week: Olek gave ticket 4 to Ala, and the comment at last week's end
  // is at this week's start.
  const MovedView now = build_moved_view(team_, loaded_, moved::Range::ThisWeek, 0, {},
                                         *calendar::parse_date("2025-03-12T11:00:00Z"));
  EXPECT_EQ(now.from, "2025-03-09T23:00:00Z");
  EXPECT_EQ(now.to, "2025-03-16T23:00:00Z");
  ASSERT_EQ(now.people.size(), 2u);
  EXPECT_EQ(now.people[0].rows, (std::vector<MovedRow>{row(
                                    4, "New", "2025-03-11T08:00:00Z",
                                    {HandoffEvent{"Olek", "Ala", "Outsider", "2025-03-11T08:00:00Z"}}, kSinceFebruary)}));
  EXPECT_EQ(now.people[1].rows, (std::vector<MovedRow>{row(7, "New", "2025-03-09T23:00:00Z",
                                                          {CommentsEvent{1, {"2025-03-09T23:00:00Z"}}},
                                                          kSinceFebruary)}));
}

TEST(MovedEvent, WrittenWithItsKindFirstAndAbsentFieldsAsNull) {
  struct Case {
    Event event;
    std::string expected;
  };
  const Case cases[] = {
      {HandoffEvent{"Ala", std::nullopt, "Olek", "2025-03-06T10:00:00Z"},
       R"({"kind":"handoff","from":"Ala","to":null,"by":"Olek","at":"2025-03-06T10:00:00Z"})"},
      {StatusEvent{"New", "Closed", "Olek", true, {{"New", "Closed", "Olek", "2025-03-07T10:00:00Z"}}},
       R"({"kind":"status","from":"New","to":"Closed","by":"Olek","finished":true,)"
       R"("steps":[{"from":"New","to":"Closed","by":"Olek","at":"2025-03-07T10:00:00Z"}]})"},
      {CommentsEvent{2, {"2025-03-04T08:00:00Z", "2025-03-05T08:00:00Z"}},
       R"({"kind":"comments","count":2,"at":["2025-03-04T08:00:00Z","2025-03-05T08:00:00Z"]})"},
      {DueMovedEvent{"2025-03-10", "2025-03-12", "Ala", "2025-03-05T10:00:00Z"},
       R"({"kind":"dueMoved","from":"2025-03-10","to":"2025-03-12","by":"Ala","at":"2025-03-05T10:00:00Z"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(json::write_compact(json::to_value(c.event)), c.expected);
}

}  // namespace

/*
 * Tests the story-points proposal tool in a fake cache world: how point values are printed and
 * ordered, when a project counts as using points, which values its scale allows, and what an
 * accepted proposal answers and stores. The scale is the fixed 1, 2, 3, 5, 8, 13, 21 joined with
 * the values already on that project's own tickets. Every refused call here must leave the
 * proposals file empty.
 */
#include "mcp/tools/propose_story_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calendar/glue.h"
#include "support/propose_cache_world.h"

namespace {

using testing_support::compact;
using testing_support::ProposeCacheWorld;
using testing_support::Ticket;

// The points text goes into the JSON unquoted and as given, so callers can test forms such as
// "8.0" or "8.0001" as the tool parses them.
std::string points_args(std::uint64_t issue, std::string_view points) {
  return R"({"issueId":)" + std::to_string(issue) + R"(,"points":)" + std::string(points) + R"(,"why":"w"})";
}

// current is raw JSON: a number for a ticket that has points, null for a ticket in a points
// project that has none, or the quoted word "unknown". replaced tells whether an earlier pending
// proposal for the same ticket was overwritten.
std::string answer(std::uint64_t id, bool replaced, std::string_view current) {
  return compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","id":)" + std::to_string(id) + R"(,"replaced":)" +
                 (replaced ? "true" : "false") + R"(,"message":"Waiting for the user in Velloran.","current":)" +
                 std::string(current) + "}");
}

TEST(StoryPoints, ValuesAreWrittenShortAndSortedInTheTotalOrder) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole values drop the ".0", so 8.0 prints as "8", and 1e21 is written out in full digits
  // rather than in exponent form.
  const Case cases[] = {{13, "13"}, {0.5, "0.5"}, {8.0, "8"}, {0.1, "0.1"}, {1e21, "1000000000000000000000"},
                        {-2.25, "-2.25"}};
  for (const Case& c : cases) EXPECT_EQ(mcp::format_point_value(c.value), c.text);

  // The two zeros compare equal, so the vector comparison below cannot see their order; the
  // signbit checks prove that both -0.0 values sort ahead of both 0.0 values.
  std::vector<double> values{3, -0.0, 0.0, -1, 0.0, -0.0, 21};
  glue::sort_f64(values);
  const std::vector<double> sorted{-1, -0.0, -0.0, 0.0, 0.0, 3, 21};
  ASSERT_EQ(values, sorted);
  EXPECT_TRUE(std::signbit(values[1]) && std::signbit(values[2]));
  EXPECT_FALSE(std::signbit(values[3]) || std::signbit(values[4]));
}

// A project uses story points when one of its own tickets has a sprint or
// points: a sprint in another project says nothing about it.
TEST(ProposeStoryPoints, OnlyTheProjectsOwnTicketsDecideWhetherItUsesPoints) {
  ProposeCacheWorld world;
  // Ticket 7 is the only ticket of project 1 and has neither sprint nor points; the sprint belongs
  // to ticket 20 in project 2.
  world.tickets({Ticket(7).project(1), Ticket(20).project(2).sprint(1, "Sprint 1", "2025-03-14")});
  // 8 is on the fixed scale and 4 is not, yet both get the same refusal, so the project check runs
  // before the scale check.
  for (std::string_view points : {"8", "4"}) {
    EXPECT_EQ(world.call("propose_story_points", points_args(7, points)),
              "error: This ticket's project does not use story points.");
  }
  // Project 2 uses points through its sprint but has no points of its own, so only the fixed scale
  // is offered.
  EXPECT_EQ(world.call("propose_story_points", points_args(20, "4")),
            "error: Use one of: 1, 2, 3, 5, 8, 13, 21.");
  EXPECT_EQ(world.proposals_file(), "");
  // A project that does not use points has no scale at all, which is different from an empty one.
  EXPECT_EQ(mcp::story_point_values(world.cache.issues, 1), std::nullopt);
}

TEST(ProposeStoryPoints, TheProjectsOwnValuesJoinTheScale) {
  ProposeCacheWorld world;
  // Project 3's own 0.5 and 40 widen the scale, while its 5 and 3 are already on it; ticket 40's
  // 100 belongs to project 4 and must not join project 3's scale.
  world.tickets({Ticket(30).project(3).points(0.5), Ticket(31).project(3).points(40), Ticket(32).project(3).points(5),
                 Ticket(33).project(3).points(3).subject("Three"), Ticket(34).project(3).sprint(9, "S", "2025-03-14"),
                 Ticket(35).project(3), Ticket(40).project(4).points(100)});
  const std::string list = "Use one of: 0.5, 1, 2, 3, 5, 8, 13, 21, 40.";
  struct Refusal {
    std::string points;
    std::string error;
  };
  // "8.0001" is refused rather than rounded to 8, and 0 is refused because no ticket of project 3
  // carries it.
  const Refusal refusals[] = {{"4", list}, {"8.0001", list}, {"100", list}, {"0", list}};
  for (const Refusal& r : refusals)
    EXPECT_EQ(world.call("propose_story_points", points_args(30, r.points)), "error: " + r.error) << r.points;
  EXPECT_EQ(world.call("propose_story_points", points_args(999, "8")),
            "error: #999 isn't one of your team's open tickets, so a story-points estimate isn't available for it.");
  EXPECT_EQ(world.proposals_file(), "");

  struct Accepted {
    std::uint64_t ticket;
    std::string points;
    std::string current;  // in the answer
    std::string stored;
  };
  const Accepted accepted[] = {
      {33, "3", "3.0",
       R"({"id":1,"createdAt":"2025-03-10T09:00:00Z","source":"agent","issueId":33,"subject":"Three","why":"w",)"
       R"("kind":"points","points":3.0,"current":3.0,"masked":{"why":"w"}})"},
      {35, "0.5", R"("unknown")",
       R"({"id":2,"createdAt":"2025-03-10T09:00:00Z","source":"agent","issueId":35,"subject":"Ticket 35","why":"w",)"
       R"("kind":"points","points":0.5,"current":null,"masked":{"why":"w"}})"},
      {34, "40", "null",
       R"({"id":3,"createdAt":"2025-03-10T09:00:00Z","source":"agent","issueId":34,"subject":"Ticket 34","why":"w",)"
       R"("kind":"points","points":40.0,"current":null,"masked":{"why":"w"}})"},
  };
  // Proposal ids start at 1 and go up by one for each accepted call. The stored entry always
  // writes points with a decimal part (40 becomes 40.0), and a missing subject is stored as
  // "Ticket <id>".
  std::uint64_t id = 0;
  for (const Accepted& a : accepted) {
    EXPECT_EQ(world.call("propose_story_points", points_args(a.ticket, a.points)), answer(++id, false, a.current));
    EXPECT_EQ(world.pending().back(), a.stored);
  }
  // 8.0 and 8 are one number.
  EXPECT_EQ(world.call("propose_story_points", points_args(35, "8.0")), answer(4, true, R"("unknown")"));
}

}  // namespace

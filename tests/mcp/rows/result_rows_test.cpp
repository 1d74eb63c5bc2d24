/*
 * Tests the row helpers that tool replies are built from. They choose between fetched and cached
 * tickets, collect one ticket's reminders as local times, gather trimmed optional texts into an
 * object, and write a fetch time. Each test builds its input directly and checks the helper's
 * output, with the reminders tied to a pinned zone.
 */
#include "mcp/rows/result_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/writer.h"
#include "mcp/call/proposal_steps.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/tool_world.h"

namespace {

using testing_support::Ticket;

// Builds a ticket with the given subject and overrides updated_on as raw text, so a timestamp
// without an offset can be set too.
cache::Issue changed(std::uint64_t id, std::string subject, std::string updated_on) {
  cache::Issue t = Ticket(id).subject(std::move(subject));
  t.updated_on = std::move(updated_on);
  return t;
}

TEST(ResultRows, PickNewerTicketsPrefersTheCacheUnlessItIsOlder) {
  std::map<std::uint64_t, cache::Issue> issues;
  for (auto t : {changed(1, "cached", "2026-03-02T10:00:00Z"), changed(2, "cached", "2026-03-01T10:00:00Z"),
                 changed(3, "cached", "2026-03-03T10:00:00Z"), changed(5, "cached", "2026-03-02T10:00:00")})
    issues.emplace(t.id, t);
  const std::vector<cache::Issue> listed{
      changed(3, "fetched", "2026-03-02T10:00:00Z"),  // the cache's is newer
      changed(1, "fetched", "2026-03-02T10:00:00Z"),  // the same text: the cache's
      changed(2, "fetched", "2026-03-02T10:00:00Z"),  // the cache's is older
      changed(4, "fetched", "2026-03-02T10:00:00Z"),  // not cached
      changed(5, "fetched", "2026-03-02T10:00:00Z"),  // the cache's text is a prefix: smaller
  };
  std::vector<std::string> picked;
  // The result follows the listed order, not the cache map's id order. It takes the cached copy
  // unless its updated_on text compares less: ticket 5's cached text lacks the Z and so sorts
  // before the fetched one.
  for (const cache::Issue* t : mcp::pick_newer_tickets(listed, issues))
    picked.push_back(std::to_string(t->id) + " " + t->subject);
  EXPECT_EQ(picked, (std::vector<std::string>{"3 cached", "1 cached", "2 fetched", "4 fetched", "5 fetched"}));
}

TEST(ResultRows, DatedEntriesOnTheLocalClockToTheMinute) {
  platform::ScopedZone zone("Etc/GMT-2");  // two hours ahead of UTC
  auto reminder = [](std::uint64_t ticket, std::string_view at) {
    ticket_reminders::Reminder r;
    r.issueId = ticket;
    r.at = json::DateTime::parse(at).value();
    return r;
  };
  // For ticket 8, 08:30:59Z shows as 10:30, with seconds cut rather than rounded. 23:15 at +01:00
  // is 22:15 UTC, which is 00:15 on the next local day. Ticket 9's reminder is skipped.
  const std::vector<ticket_reminders::Reminder> reminders{
      reminder(8, "2026-03-02T08:30:59Z"), reminder(9, "2026-03-02T08:00:00Z"),
      reminder(8, "2026-03-02T23:15:00+01:00"),  // the next local day
  };
  EXPECT_EQ(json::write_compact(mcp::collect_dated_entries(reminders, 8)),
            R"([{"at":"2026-03-02T10:30"},{"at":"2026-03-03T00:15"}])");
  // A ticket with no reminders gives an empty array, not null.
  EXPECT_EQ(json::write_compact(mcp::collect_dated_entries(reminders, 7)), "[]");
}

TEST(ResultRows, TextMapKeepsTrimmedTextsInOrder) {
  struct Case {
    const char* what;
    json::Object got;
    const char* expected;
  };
  const std::string why = "  because \n";
  // Trimming removes the no-break space as well as spaces, tabs and newlines. Blank, empty and
  // absent texts leave their key out, and kept keys follow the argument order, so why comes before
  // comment.
  const Case cases[] = {
      {"one text", mcp::collect_text_map({{"why", why}}), R"({"why":"because"})"},
      {"only blanks", mcp::collect_text_map({{"why", " \t\u00a0"}}), "{}"},
      {"absent", mcp::collect_text_map({{"why", std::nullopt}}), "{}"},
      {"two, in the order given", mcp::collect_text_map({{"why", "w"}, {"comment", " c "}}),
       R"({"why":"w","comment":"c"})"},
      {"a new ticket without a description", mcp::collect_text_map({{"why", "w"}, {"title", "T"}, {"description", ""}}),
       R"({"why":"w","title":"T"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(json::write_compact(json::Value(c.got)), c.expected) << c.what;
}

TEST(ResultRows, FetchTimeInUtcWholeSeconds) {
  const struct {
    const char* stored;
    const char* written;
  } cases[] = {
      {"2026-03-02T09:15:04Z", "2026-03-02T09:15:04Z"},
      {"2026-03-02T10:15:04.987+01:00", "2026-03-02T09:15:04Z"},
      {"2026-03-02T00:30:00-02:00", "2026-03-02T02:30:00Z"},
  };
  // Offsets are folded into UTC and the fraction is dropped: .987 stays at second 04, and -02:00
  // adds two hours.
  for (const auto& c : cases)
    EXPECT_EQ(mcp::fetch_time_text(json::DateTime::parse(c.stored).value()), c.written) << c.stored;
}

}  // namespace

/*
 * Tests two cache filters over a small hand-built cache: is_cached_ticket, which admits a cached
 * ticket in an open status unless it sits in the resolved status with the signed-in user, and
 * long_stay_note, which flags a ticket whose working-day stay in its status is past the slow value
 * of that status's stored norm. Each test builds its own LoadedData, and the calendar and time
 * zone are pinned so working-day counts do not depend on the machine.
 */
#include "cache/plan_filters.h"

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/cache_builder.h"

namespace {

using testing_support::Ticket;

constexpr std::uint64_t kMe = 9;
constexpr std::uint64_t kOpen = 1;
constexpr std::uint64_t kResolved = 3;  // listed open, but the resolved status
constexpr std::uint64_t kClosed = 5;

cache::LoadedData filter_world() {
  cache::LoadedData cache;
  // The resolved status is in the open set on purpose, so ticket 2 is kept out only by the rule
  // for the user's own resolved tickets.
  cache.openStatusIds = {kOpen, kResolved};
  cache.lookups.resolved_status_id = kResolved;
  const cache::Issue tickets[] = {
      Ticket(1).status(kOpen).assigned(kMe),
      Ticket(2).status(kResolved).assigned(kMe),
      Ticket(3).status(kResolved).assigned(4),
      Ticket(4).status(kResolved),
      Ticket(5).status(kClosed).assigned(4),
  };
  for (const cache::Issue& t : tickets) cache.issues[t.id] = t;
  return cache;
}

TEST(IsCachedTicket, OpenTicketsEnterUnlessTheUsersOwnAreDone) {
  const cache::LoadedData cache = filter_world();
  const std::optional<cache::Me> me = cache::Me{kMe, "me", "Me"};
  struct Case {
    std::uint64_t id;
    bool with_user;
    bool no_user;
  };
  const Case cases[] = {
      {1, true, true},     // open, the user's
      {2, false, true},    // resolved and the user's: done for the user
      {3, true, true},     // resolved with a teammate
      {4, true, true},     // resolved with nobody
      {5, false, false},   // not open, whoever has it
      {77, false, false},  // not cached
  };
  // Each id is checked both with the user and without one. Without a user only openness matters,
  // so ticket 2 is admitted.
  for (const Case& c : cases) {
    EXPECT_EQ(mcp::is_cached_ticket(cache, me, c.id), c.with_user) << c.id;
    EXPECT_EQ(mcp::is_cached_ticket(cache, std::nullopt, c.id), c.no_user) << c.id;
  }

  // With no open statuses known, even an open ticket of the user's and an unassigned one are
  // refused.
  cache::LoadedData none_open = cache;
  none_open.openStatusIds.clear();
  EXPECT_FALSE(mcp::is_cached_ticket(none_open, me, 1));
  EXPECT_FALSE(mcp::is_cached_ticket(none_open, std::nullopt, 4));
}

TEST(LongStayNote, OnlyPastTheSlowValueAndNotLeftOut) {
  // No holidays and UTC keep the count of working days between creation and now fixed for the
  // test's duration.
  calendar::ScopedCalendar no_holidays{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};
  platform::ScopedZone utc{"Etc/UTC"};
  cache::LoadedData cache;
  // Stays of 1, 2, 2, 3, 5, 8, 8, 13 days: median 3, slow 8.
  cache::StatusNorm norm;
  norm.samples = 8;
  norm.days = {1, 2, 2, 3, 5, 8, 8, 13};
  cache.status_norms[{1, 3}] = norm;
  cache::Issue at_slow = Ticket(1).status(3, "Review").created("2025-03-04T10:00:00Z");  // 8 working days
  cache::Issue past_slow = Ticket(2).status(3, "Review").created("2025-03-03T10:00:00Z");  // 9
  cache::Issue no_norm = Ticket(3).status(4, "Test").created("2024-01-02T10:00:00Z");
  for (const cache::Issue& t : {at_slow, past_slow, no_norm}) cache.issues[t.id] = t;
  const auto now = *calendar::parse_date("2025-03-14T15:00:00Z");  // Friday

  // A stay of exactly 8 days equals the slow value and gets no note. A stay of 9 passes it and
  // yields the ticket id with a Longer note, which carries the status name, the norm's figures and
  // the 9-day stay.
  EXPECT_EQ(mcp::long_stay_note(cache, now, {}, 1), std::nullopt);
  const auto note = mcp::long_stay_note(cache, now, {}, 2);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->first, 2U);
  EXPECT_EQ(note->second, (cache::StayNote{cache::StayKind::Longer, cache::Usual{"Review", 3, 8, 8, 9}}));
  // Listing ticket 2 among the left-out ids suppresses its note.
  EXPECT_EQ(mcp::long_stay_note(cache, now, {2}, 2), std::nullopt);
  // Ticket 3 has no norm for its status, and ticket 4 is not cached, so neither gets a note.
  EXPECT_EQ(mcp::long_stay_note(cache, now, {}, 3), std::nullopt);
  EXPECT_EQ(mcp::long_stay_note(cache, now, {}, 4), std::nullopt);
}

}  // namespace

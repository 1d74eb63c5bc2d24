/*
 * Tests plan::find_promises, which reads one user's journal notes on a ticket for deadline phrases
 * in Polish and English. It returns the matched phrase in lower case, the journal's creation text
 * and the promised day. The first test walks single-journal tickets through the matching rules:
 * markup and case, word edges, no-break spaces, quoted text, ties between phrases and times that
 * do not read. The second test shows that only the user's journal with the highest id is read.
 */
#include "analytics/promise_phrases.h"

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/data_files.h"

namespace {

using testing_support::Journal;
using testing_support::Ticket;
using testing_support::ymd;

constexpr std::uint64_t kUser = 9;

class PromisePhrases : public ::testing::Test {
 protected:
  // The zone decides a journal's local day. 23:30Z on Thursday 5 June is 01:30 on Friday 6 June in
  // Warsaw, so "jutro" from that Friday lands on Monday 9 June.
  platform::ScopedZone zone_{"Europe/Warsaw"};
  calendar::ScopedCalendar calendar_{calendar::Calendar{}};  // Polish holidays
};

TEST_F(PromisePhrases, FindsThePromisedDay) {
  struct Case {
    const char* name;
    const char* created_on;
    const char* notes;
    // The pair is the phrase as reported and the promised day; nullopt means no promise is found.
    // Days count working days: from Thursday 5 June "pojutrze" skips the weekend to Monday 9 June.
    std::optional<std::pair<const char*, calendar::Date>> expected;
  };
  // Thursday 5 June 2025; Corpus Christi, Thursday 19 June, is a holiday.
  const Case cases[] = {
      {"do jutra on a Thursday", "2025-06-05T10:00:00Z", "<p>Poprawię do jutra.</p>",
       {{"do jutra", ymd(2025, 6, 6)}}},
      {"pojutrze skips the weekend", "2025-06-05T10:00:00Z", "pojutrze", {{"pojutrze", ymd(2025, 6, 9)}}},
      {"jutro before a holiday", "2025-06-18T10:00:00Z", "jutro", {{"jutro", ymd(2025, 6, 20)}}},
      {"late evening UTC is the next local day", "2025-06-05T23:30:00Z", "jutro", {{"jutro", ymd(2025, 6, 9)}}},
      {"w piątek on a Friday is a week later", "2025-06-06T10:00:00Z", "W piątek", {{"w piątek", ymd(2025, 6, 13)}}},
      {"next week on a Sunday", "2025-06-08T10:00:00Z", "next week", {{"next week", ymd(2025, 6, 9)}}},
      {"two phrases, one day: the longer wins", "2025-06-05T10:00:00Z", "Zrobię jutro, najpóźniej w piątek.",
       {{"w piątek", ymd(2025, 6, 6)}}},
      {"two phrases: the earlier day wins", "2025-06-05T10:00:00Z", "<p>tuesday or tomorrow</p>",
       {{"tomorrow", ymd(2025, 6, 6)}}},
      {"equal day and length: the first listed", "2025-06-05T10:00:00Z", "on monday, next week",
       {{"next week", ymd(2025, 6, 9)}}},
      {"on monday beats monday", "2025-06-05T10:00:00Z", "on Monday", {{"on monday", ymd(2025, 6, 9)}}},
      {"inside a longer word", "2025-06-05T10:00:00Z", "mondays are busy", std::nullopt},
      {"after a digit", "2025-06-05T10:00:00Z", "2monday", std::nullopt},
      {"before a comma and in brackets", "2025-06-05T10:00:00Z", "(monday), ok", {{"monday", ymd(2025, 6, 9)}}},
      {"upper case", "2025-06-05T10:00:00Z", "JUTRO", {{"jutro", ymd(2025, 6, 6)}}},
      {"an escaped no-break space", "2025-06-05T10:00:00Z", "<p>do&nbsp;jutra</p>", {{"do jutra", ymd(2025, 6, 6)}}},
      {"a no-break space", "2025-06-05T10:00:00Z", "do\u00a0jutra", {{"do jutra", ymd(2025, 6, 6)}}},
      {"a dotted capital I lower-cases with a combining dot", "2025-06-05T10:00:00Z", "on FR\u0130DAY",
       std::nullopt},
      {"a Polish capital", "2025-06-05T10:00:00Z", "W ŚRODĘ", {{"w środę", ymd(2025, 6, 11)}}},
      {"quoted in a blockquote", "2025-06-05T10:00:00Z", "<blockquote>jutro</blockquote><p>ok</p>", std::nullopt},
      {"on a quoted line", "2025-06-05T10:00:00Z", "<p>&gt; jutro</p><p>ok</p>", std::nullopt},
      {"no phrase", "2025-06-05T10:00:00Z", "<p>Done.</p>", std::nullopt},
      {"a time that does not read", "2025-06-05", "jutro", std::nullopt},
  };
  // Ties go first to the earlier day, then to the longer phrase, then to phrase-list order rather
  // than note order. In "on monday, next week", "on monday" comes first in the text, yet "next
  // week", of equal length and day, is returned.
  for (const Case& c : cases) {
    const cache::Issue ticket = Ticket(1).journal(Journal(10).by(kUser).at(c.created_on).notes(c.notes));
    std::optional<plan::Promise> expected;
    // The promise carries the journal's created text unchanged, so the expected value reuses
    // c.created_on.
    if (c.expected) expected = plan::Promise{c.expected->first, c.created_on, c.expected->second};
    EXPECT_EQ(plan::find_promises(ticket, kUser), expected) << c.name;
  }
}

TEST_F(PromisePhrases, OnlyThePersonsLatestJournalCounts) {
  const auto promise = Journal(10).by(kUser).at("2025-06-05T10:00:00Z").notes("jutro");
  const auto other = Journal(12).by(3).at("2025-06-05T12:00:00Z").notes("Nie.");
  // A status change by the same user with no notes, whose id 11 falls between the promise and the
  // other reply.
  const auto change = Journal(11).by(kUser).at("2025-06-05T11:00:00Z").status_change(1, 2);

  // A later journal by another user does not hide the user's promise.
  const cache::Issue answered = Ticket(1).journal(promise).journal(other);
  EXPECT_EQ(plan::find_promises(answered, kUser),
            (plan::Promise{"jutro", "2025-06-05T10:00:00Z", ymd(2025, 6, 6)}));
  // Journals are taken by id, not by list order: the change without text is later.
  const cache::Issue changed = Ticket(1).journal(change).journal(promise);
  EXPECT_EQ(plan::find_promises(changed, kUser), std::nullopt);
  // User 4 wrote no journal, and a ticket without journals has nothing to read.
  EXPECT_EQ(plan::find_promises(answered, 4), std::nullopt);
  EXPECT_EQ(plan::find_promises(Ticket(1), kUser), std::nullopt);
}

}  // namespace

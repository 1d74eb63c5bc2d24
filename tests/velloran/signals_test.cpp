/*
 * Tests loading signals and accepted pairs from a shared folder, counting outcomes by name since a
 * date, taking the date written in a timestamp, and taking the rounded median of logged over
 * proposed hours. In signals.json each entry is read on its own, so a bad entry is dropped and the
 * rest are kept, while a fault in the outer object refuses the file with the reader's message and
 * position. In accepted.json, by contrast, one bad element refuses the whole file. The helpers dt
 * and proposal build timestamps and proposal signals, and each test makes its own data.
 */
#include "velloran/signals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dates.h"
#include "support/process.h"

namespace {

using signals::Feature;
using signals::Outcome;
using signals::OutcomeCount;
using signals::Signal;
using testing_support::TempDir;

// Dereferences the parse result, so it is only given texts that parse.
json::DateTime dt(std::string_view text) { return *json::DateTime::parse(text); }
using testing_support::ymd;

TEST(Signals, EachEntryReadsOnItsOwn) {
  TempDir shared;
  // A missing signals.json loads as an empty list, not an error.
  auto missing = signals::load_signals(shared.path());
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());

  // Three entries read: the first, with its unknown key extra skipped; the five-slot picker array;
  // and the notice, whose at has a space in place of T. The rest drop out: a null edited, a sixth
  // slot that is not a boolean, a tenth slot, an issueId of 12.5 or -1, the feature chat, the
  // impossible day 2025-02-30, and a bare string.
  shared.write("signals.json", R"({"version":1,"device":"desk","entries":[
    {"feature":"proposal","kind":"logTime","outcome":"accepted","issueId":7,"at":"2025-03-03T10:00:00Z",
     "value":2.5,"on":"2025-03-02","extra":1},
    {"feature":"proposal","kind":"note","outcome":"dismissed","issueId":7,"at":"2025-03-03T10:00:00Z","edited":null},
    ["picker","top","dismissed",8,"2025-03-04T10:00:00+01:00"],
    ["picker","top","dismissed",8,"2025-03-04T10:00:00Z",false,1,2,"2025-03-01","x"],
    ["picker","top","dismissed",8,"2025-03-04T10:00:00Z","no"],
    {"feature":"proposal","kind":"note","outcome":"accepted","issueId":12.5,"at":"2025-03-03T10:00:00Z"},
    {"feature":"proposal","kind":"note","outcome":"accepted","issueId":-1,"at":"2025-03-03T10:00:00Z"},
    {"feature":"chat","kind":"note","outcome":"accepted","issueId":1,"at":"2025-03-03T10:00:00Z"},
    {"feature":"draft","kind":"note","outcome":"accepted","issueId":1,"at":"2025-03-03T10:00:00Z","on":"2025-02-30"},
    "proposal",
    {"feature":"notice","kind":"late","outcome":"accepted","issueId":3,"at":"2025-03-05 10:00:00Z","edited":true,
     "value":null,"suggested":-1}
  ]})");
  auto read = signals::load_signals(shared.path());
  ASSERT_TRUE(read) << read.error().message;
  // The picker's 10:00+01:00 equals 09:00Z, so signals compare by instant. Omitted slots take
  // their defaults, and the notice's null value reads as absent.
  EXPECT_EQ(*read, (std::vector<Signal>{
                       {Feature::Proposal, "logTime", Outcome::Accepted, 7, dt("2025-03-03T10:00:00Z"), false, 2.5,
                        std::nullopt, ymd("2025-03-02")},
                       {Feature::Picker, "top", Outcome::Dismissed, 8, dt("2025-03-04T09:00:00Z")},
                       {Feature::Notice, "late", Outcome::Accepted, 3, dt("2025-03-05T10:00:00Z"), true,
                        std::nullopt, -1.0, std::nullopt},
                   }));

  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  // Faults outside the entries list refuse the whole file, and the message gives where the reader
  // stopped, column 14 being the closing brace in the first case.
  const Case broken[] = {
      {"no version", R"({"entries":[]})", "missing field `version` at line 1 column 14"},
      {"null entries", R"({"version":1,"entries":null})",
       "invalid type: null, expected a sequence at line 1 column 27"},
      {"text after the object", R"({"version":1}x)", "trailing characters at line 1 column 14"},
  };
  for (const Case& c : broken) {
    shared.write("signals.json", c.text);
    auto refused = signals::load_signals(shared.path());
    ASSERT_FALSE(refused) << c.what;
    EXPECT_EQ(refused.error().message, c.error) << c.what;
  }
  // Entries may be left off, and a file with only version reads as no signals.
  shared.write("signals.json", R"({"version":1})");
  auto empty = signals::load_signals(shared.path());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// Builds a Proposal signal for issue 1, with the remaining fields at their defaults.
Signal proposal(std::string kind, Outcome outcome, std::string_view at) {
  return {Feature::Proposal, std::move(kind), outcome, 1, dt(at)};
}

TEST(Signals, OutcomeCountsByDateWrittenInTheSignal) {
  const auto a = Outcome::Accepted;
  const auto d = Outcome::Dismissed;
  // Counting starts at since, inclusive, and uses each signal's date as written rather than its
  // UTC date. Names come with larger counts first, then in byte order, which puts Zeta before
  // alpha, and the picker entry is left out as another feature.
  std::vector<Signal> list = {
      proposal("note", a, "2025-03-01T00:10:00+02:00"),      // 2025-02-28 in UTC, counted
      proposal("note", d, "2025-02-28T23:50:00-01:00"),      // 2025-03-01 in UTC, not counted
      proposal("estimate", a, "2025-03-02T10:00:00Z"),
      proposal("logTime", a, "2025-03-02T10:00:00Z"),
      proposal("logTime", d, "2025-03-02T10:00:00Z"),
      proposal("note", d, "2025-03-03T10:00:00Z"),
      proposal("estimate", d, "2025-03-03T10:00:00Z"),
      proposal("logTime", a, "2025-03-03T10:00:00Z"),
      proposal("logTime", a, "2025-03-03T10:00:00Z"),
      proposal("note", a, "2025-03-04T10:00:00Z"),
      proposal("estimate", a, "2025-03-04T10:00:00Z"),
      proposal("logTime", d, "2025-03-04T10:00:00Z"),
      proposal("Zeta", a, "2025-03-04T10:00:00Z"),
      proposal("alpha", a, "2025-03-04T10:00:00Z"),
  };
  list.push_back({Feature::Picker, "note", a, 1, dt("2025-03-04T10:00:00Z")});
  EXPECT_EQ(signals::outcome_counts_by_name(list, Feature::Proposal, ymd("2025-03-01")),
            (std::vector<OutcomeCount>{
                {"logTime", 3, 5},
                {"estimate", 2, 3},
                {"note", 2, 3},
                {"Zeta", 1, 1},
                {"alpha", 1, 1},
            }));
  // A feature with no signals gives an empty list.
  EXPECT_TRUE(signals::outcome_counts_by_name(list, Feature::Draft, ymd("2025-03-01")).empty());
}

TEST(Signals, TheWrittenDateIsTheOneInTheText) {
  struct Case {
    const char* at;
    std::optional<calendar::Date> date;
  };
  const Case cases[] = {
      {"2025-03-01T00:10:00+02:00", ymd("2025-03-01")},
      {"2025-02-28T23:50:00-01:00", ymd("2025-02-28")},
      // The instant lies in the years nanoseconds reach, its wall time does not.
      {"2262-04-12T10:00:00+23:00", ymd("2262-04-12")},
      {"1677-09-20T20:00:00-23:00", ymd("1677-09-20")},
      {"2300-01-01T10:00:00Z", std::nullopt},
  };
  // The date comes from the text's own wall time whatever its offset, while a timestamp as far out
  // as 2300 gives no date.
  for (const Case& c : cases) EXPECT_EQ(signals::written_date(dt(c.at)), c.date) << c.at;
}

TEST(Signals, MedianOfLoggedOverProposedHours) {
  // Builds a dismissed logTime proposal with its proposed hours and day; its at, 2025-03-05, lies
  // after since, so it counts unless changed.
  auto log_time = [](std::uint64_t ticket, std::optional<double> hours, std::optional<std::string_view> on) {
    Signal s{Feature::Proposal, "logTime", Outcome::Dismissed, ticket, dt("2025-03-05T10:00:00Z")};
    s.value = hours;
    if (on) s.on = ymd(*on);
    return s;
  };
  // Hours logged per ticket and day, and each ratio divides one of these by the proposals' hours
  // summed for the same ticket and day.
  const std::map<std::uint64_t, std::map<calendar::Date, double>> logged = {
      {7, {{ymd("2025-03-03"), 6.0}, {ymd("2025-03-04"), 1.0}, {ymd("2025-03-10"), 8.0}}},
      {8, {{ymd("2025-03-03"), 0.0}, {ymd("2025-03-04"), 3.0}}},
  };
  const calendar::Date today = ymd("2025-03-10");
  const calendar::Date since = ymd("2025-03-01");
  struct Case {
    const char* what;
    std::vector<Signal> list;
    std::optional<double> expected;
  };
  // Two ratios give no median, the same as median_rounded of two values.
  const Case cases[] = {
      // ratios 6/(2+1) = 2.0, 1/2 = 0.5, 0/1 = 0
      {"one ticket and day add up", {log_time(7, 2, "2025-03-03"), log_time(7, 1, "2025-03-03"),
                                     log_time(7, 2, "2025-03-04"), log_time(8, 1, "2025-03-03")}, 0.5},
      // ratios 2.0 and 0.5 only: today, no day, no hours, a day without hours left out
      {"left out", {log_time(7, 3, "2025-03-03"), log_time(7, 2, "2025-03-04"), log_time(7, 4, "2025-03-10"),
                    log_time(8, 1, std::nullopt), log_time(8, 0, "2025-03-04"), log_time(9, 1, "2025-03-03")},
       std::nullopt},
      // ratios 2.0, 0.5, 1.0 (3/3)
      {"three ratios", {log_time(7, 3, "2025-03-03"), log_time(7, 2, "2025-03-04"), log_time(8, 3, "2025-03-04")},
       1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(signals::median_logged_hours(c.list, logged, today, since), c.expected) << c.what;
  }
  std::vector<Signal> old = {log_time(7, 3, "2025-03-03"), log_time(7, 2, "2025-03-04"), log_time(8, 3, "2025-03-04")};
  // Moving each at before since drops every signal even though their days fall after it, so since
  // is tested against at, not on.
  for (auto& s : old) s.at = dt("2025-02-28T10:00:00Z");
  EXPECT_EQ(signals::median_logged_hours(old, logged, today, since), std::nullopt) << "signals before since";
}

TEST(Signals, RoundedMedian) {
  struct Case {
    std::vector<double> values;
    std::optional<double> expected;
  };
  // Two values give none, and four take the mean of the middle pair, so 2 and 3 give 2.5. The
  // result rounds to two places with halves away from zero, so 0.125 gives 0.13 and -0.125 gives
  // -0.13.
  const Case cases[] = {
      {{1.0, 2.0}, std::nullopt},
      {{4.0, 1.0, 3.0, 2.0}, 2.5},
      {{7.0, 0.125, 0.1}, 0.13},
      {{-0.125, -7.0, 5.0}, -0.13},
      {{0.0, -0.0, 1.0, -1.0}, 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(signals::median_rounded(c.values), c.expected);
}

TEST(Accepted, PairsAsASetOrTheReadersError) {
  TempDir shared;
  // A missing accepted.json loads as an empty set.
  auto missing = signals::load_accepted(shared.path());
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());

  shared.write("accepted.json", R"({"version":1,"accepted":[{"issueId":5,"journalId":9},{"issueId":3,"journalId":2},
    {"issueId":5,"journalId":9,"by":"me"},{"issueId":3,"journalId":1}],"device":"desk"})");
  auto read = signals::load_accepted(shared.path());
  ASSERT_TRUE(read) << read.error().message;
  // The set holds issue and journal id pairs in order, with the repeated 5 and 9 kept once, and
  // the keys by and device are skipped.
  EXPECT_EQ(*read, (signals::AcceptedSet{{3, 1}, {3, 2}, {5, 9}}));

  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  // One bad element refuses the whole file here, and column 66 is the brace closing the element
  // that lacks journalId.
  const Case broken[] = {
      {"an element without journalId", R"({"version":1,"accepted":[{"issueId":1,"journalId":2},{"issueId":3}]})",
       "missing field `journalId` at line 1 column 66"},
      {"an element as an array", R"({"version":1,"accepted":[[1,2]]})",
       "invalid type: sequence, expected struct Accept at line 1 column 25"},
  };
  for (const Case& c : broken) {
    shared.write("accepted.json", c.text);
    auto refused = signals::load_accepted(shared.path());
    ASSERT_FALSE(refused) << c.what;
    EXPECT_EQ(refused.error().message, c.error) << c.what;
  }
}

}  // namespace

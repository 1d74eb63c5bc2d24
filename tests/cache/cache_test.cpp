/*
 * Tests how the cache file is read and what is derived from it. parse_cache must accept a range of
 * layouts and refuse others with exact messages, and load_cache must turn any refusal into the
 * not-synced answer. Other tests cover leap seconds, loose estimates and the three id readers,
 * plus the merging of the shared folder. Further cases check the per-ticket latest journal day and
 * the ticket order, which stay valid only while their source is unchanged, and the status norms,
 * first assignees and learned resolved status derived from history. The last tests show
 * CacheKeeper reusing a record while the file's identity, shared folder and zone stay the same.
 */
#include "cache/cache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <thread>
#include <tuple>

#include "cache/reaction.h"
#include "calendar/calendar.h"
#include "json/reader.h"
#include "json/writer.h"
#include "platform/files.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/paths.h"
#include "support/process.h"
#include "velloran/readers.h"

namespace {

using namespace std::chrono_literals;
using cache::LoadedData;
using testing_support::Journal;
using testing_support::TempDir;
using testing_support::Ticket;

// The smallest ticket the reader takes; `extra` members (",\"key\":value...")
// replace or add to its keys.
std::string ticket_with(std::string_view extra, std::uint64_t id = 7) {
  // The base object carries id 0; the set below writes the requested id over it.
  json::Value ticket = json::parse(
                           R"({"id":0,"project":{"id":1,"name":"Portal"},"tracker":[1,"Bug"],"status":{"id":2},)"
                           R"("priority":{"id":3},"author":{"id":9,"name":"Anna"},"subject":"Login",)"
                           R"("created_on":"2025-03-03T09:00:00Z","updated_on":"2025-03-04T09:00:00Z"})")
                           .value();
  ticket.as_object()->set("id", id);
  // `extra` starts with a comma, which substr(1) drops before wrapping it in braces:
  // `,"due_date":"2025-04-01"` becomes `{"due_date":"2025-04-01"}`. Each of its keys is then set
  // on the ticket, replacing a base key of the same name.
  if (!extra.empty()) {
    const json::Value more = json::parse("{" + std::string(extra.substr(1)) + "}").value();
    for (const auto& [key, value] : *more.as_object()) ticket.as_object()->set(key, value);
  }
  return json::write_compact(ticket);
}

// Puts one ticket under key "7" beside a fixed fetch time; the refusal and estimate cases reuse
// this shape.
std::string cache_with_ticket(std::string_view ticket) {
  return R"({"fetchedAt":"2025-03-05T08:00:00Z","issues":{"7":)" + std::string(ticket) + "}}";
}

// Each text must parse, and its check then looks at one part of the result. Empty objects and
// arrays both load, an empty fetch time stays present but empty, and unknown members of any depth
// are skipped.
TEST(CacheReading, VariantsThatLoad) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void(const LoadedData&)> check;
  };
  const Case cases[] = {
      {"an empty object", "{}", [](const LoadedData& d) { EXPECT_FALSE(d.fetchedAt); }},
      {"an empty array", " [ ] ", [](const LoadedData& d) { EXPECT_TRUE(d.issues.empty()); }},
      {"an empty fetch time counts", R"({"fetchedAt":""})", [](const LoadedData& d) { EXPECT_EQ(d.fetchedAt, ""); }},
      {"unknown member skipped", R"({"x":{"a":[1,{"b":null}]},"fetchedAt":"t"})",
       [](const LoadedData& d) { EXPECT_EQ(d.fetchedAt, "t"); }},
      {"later ticket of one id wins",
       R"({"issues":{"7":)" + ticket_with("") + R"(,"7":)" + ticket_with(R"(,"due_date":"2025-04-01")") + "}}",
       [](const LoadedData& d) {
         // Two entries of id 7 collapse into one, and the later entry's due date is the one that
         // remains.
         ASSERT_EQ(d.issues.size(), 1u);
         EXPECT_EQ(d.issues.at(7).due_date, "2025-04-01");
       }},
      {"the minimal ticket",
       R"({"issues":{"7":)" + ticket_with("") + "}}",
       [](const LoadedData& d) {
         const cache::Issue& t = d.issues.at(7);
         EXPECT_EQ(t.tracker, (cache::Named{1, "Bug"}));
         // A status given only by its id reads with an empty name.
         EXPECT_EQ(t.status, (cache::Named{2, ""}));
         EXPECT_TRUE(t.journals.empty());
         // Optional ticket keys that are left out all stay empty.
         EXPECT_FALSE(t.assigned_to || t.attachments || t.parent || t.estimated_hours || t.children);
       }},
      {"a ticket as an array of its thirteen required-reaching fields",
       R"({"issues":{"7":[7,[1],[1],[2],[3],[9,"Anna"],null,"Login",null,null,null,"a","b"]}})",
       [](const LoadedData& d) {
         // The positional form maps by place: the sixth element is the author and the thirteenth
         // the update time. Thirteen elements are enough even though the struct has more, so
         // trailing optional places may be left off.
         EXPECT_EQ(d.issues.at(7).author.name, "Anna");
         EXPECT_EQ(d.issues.at(7).updated_on, "b");
       }},
      {"nulls of optional ticket keys",
       R"({"issues":{"7":)" +
           ticket_with(R"(,"assigned_to":null,"parent":{"id":12},"easy_sprint":null,"attachments":null,)"
                       R"("easy_story_points":3,"estimated_hours":" 8.5 ","created_on":"soon")") +
           "}}",
       [](const LoadedData& d) {
         const cache::Issue& t = d.issues.at(7);
         // A parent given as an object with only an id reads with an empty name. Explicit nulls of
         // optional keys read as absent.
         EXPECT_EQ(t.parent, (cache::Named{12, ""}));
         EXPECT_EQ(t.easy_story_points, 3.0);
         // A quoted estimate with spaces around it reads as a number. Story points, however, must
         // already be numeric, as a refusal case shows.
         EXPECT_EQ(t.estimated_hours, 8.5);
         // created_on is kept as text, so a value that is not a time still loads.
         EXPECT_EQ(t.created_on, "soon");
       }},
      {"a journal with its defaults and a kept foreign detail",
       R"({"issues":{"7":)" +
           ticket_with(R"(,"journals":[{"id":1,"user":[4],"created_on":"x","details":[)"
                       R"({"property":"cf","name":"5","new_value":"5"}],"reacted_by":[3,3]}])") +
           "}}",
       [](const LoadedData& d) {
         const cache::Journal& j = d.issues.at(7).journals.at(0);
         // A journal without notes or update fields reads them as absent, and private_notes as
         // false.
         EXPECT_FALSE(j.notes || j.updated_on || j.updated_by);
         EXPECT_FALSE(j.private_notes);
         // A detail with a property the reader has no meaning for is kept as it was written.
         EXPECT_EQ(j.details.at(0).property, "cf");
         // reacted_by is a vector, so it keeps the repeated 3, unlike the id sets below.
         EXPECT_EQ(j.reacted_by, (std::vector<std::uint64_t>{3, 3}));
       }},
      {"sets, days and the plug-in pair",
       R"({"openStatusIds":[3,1,3],"myDays":{"12":{"2025-03-14":1}},"myWeeks":{"12":["2025-03-10","2025-03-10"]},)"
       R"("timesheetPlugin":["2025-03-14",true],"serverDate":null,"me":null})",
       [](const LoadedData& d) {
         // openStatusIds is a set, so [3,1,3] reads as {1, 3}.
         EXPECT_EQ(d.openStatusIds, (std::set<std::uint64_t>{1, 3}));
         // Day keys are parsed into calendar dates.
         EXPECT_EQ(d.myDays.at(12).at(std::chrono::year{2025} / 3 / 14), 1.0);
         // The repeated week collapses into one entry.
         EXPECT_EQ(d.myWeeks.at(12).size(), 1u);
         // The two-element array form of timesheetPlugin fills its present flag.
         EXPECT_TRUE(d.timesheetPlugin && d.timesheetPlugin->present);
         // Explicit nulls for serverDate and me read as absent.
         EXPECT_FALSE(d.serverDate || d.me);
       }},
      {"lookups: a repeated map key keeps the later value, closed ids present but empty",
       R"({"lookups":{"statuses":{"5":"New","5":"Old"},"closed_status_ids":[],"priority_order":[3,1,3],)"
       R"("issue_people":[3,1,3],"members":{"7":[4,2,4]}}})",
       [](const LoadedData& d) {
         // Inside lookups a repeated map key keeps the later value, whereas a repeated top-level
         // key is refused.
         EXPECT_EQ(d.lookups.statuses.at(5), "Old");
         // An empty closed_status_ids list stays present, which differs from an absent one.
         EXPECT_TRUE(d.lookups.closed_status_ids && d.lookups.closed_status_ids->empty());
         // priority_order keeps order and duplicates, while issue_people and the member sets drop
         // repeats.
         EXPECT_EQ(d.lookups.priority_order, (std::vector<std::uint64_t>{3, 1, 3}));
         EXPECT_EQ(d.lookups.issue_people, (std::set<std::uint64_t>{1, 3}));
         EXPECT_EQ(d.lookups.members.at(7), (std::set<std::uint64_t>{2, 4}));
       }},
      {"lookups as a short array", R"({"lookups":[{"1":"New"},{},[2]]})",
       [](const LoadedData& d) {
         // In the positional lookups form the first place holds statuses and the third
         // priority_order. Places not given stay at their defaults, so closed_status_ids is
         // absent.
         EXPECT_EQ(d.lookups.statuses.at(1), "New");
         EXPECT_EQ(d.lookups.priority_order, (std::vector<std::uint64_t>{2}));
         EXPECT_FALSE(d.lookups.closed_status_ids);
       }},
      {"blockers, both forms", R"({"blockers":{"1":{},"2":["Done",false]}})",
       [](const LoadedData& d) {
         // An empty object takes the defaults, empty text and false; the array form gives the same
         // fields by place.
         EXPECT_EQ(d.blockers.at(1), (cache::Blocker{"", false}));
         EXPECT_EQ(d.blockers.at(2), (cache::Blocker{"Done", false}));
       }},
      {"the fetch ledger and its answers",
       R"({"fetches":[[],{},{"5":{"at":"2025-03-04T10:15:00+01:00","answer":{"limited":null}}},)"
       R"({"6":["2025-03-04T09:15:00Z","key"]}]})",
       [](const LoadedData& d) {
         // In the array form of fetches, the third place holds failed fetches and the fourth
         // failed subtask fetches. The answer kind comes either from the single key of an object
         // or from the second element of a pair.
         EXPECT_EQ(d.fetches.failed.at(5).answer, cache::FetchAnswer::Limited);
         // 10:15 at +01:00 is 09:15Z, so the two times from different forms compare equal as
         // instants.
         EXPECT_EQ(d.fetches.failed.at(5).at, d.fetches.failedSubtasks.at(6).at);
         EXPECT_EQ(d.fetches.failedSubtasks.at(6).answer, cache::FetchAnswer::Key);
       }},
      {"the user, hours and member choices",
       R"({"me":[7,"anna","Anna Nowak"],"myLast":{"3":{"hours":2,"spentOn":"2025-03-04","comments":null}},)"
       R"("members":{"team":[{"id":4,"name":"Jan","active":true,"projects":[2,1],"shared":4294967295}]}})",
       [](const LoadedData& d) {
         // me as an array gives id, login and name, in that order.
         EXPECT_EQ(d.me, (cache::Me{7, "anna", "Anna Nowak"}));
         EXPECT_EQ(d.myLast.at(3).hours, 2.0);
         // A null comments field reads as absent.
         EXPECT_FALSE(d.myLast.at(3).comments);
         // shared holds 4294967295, the largest 32-bit value, without loss.
         EXPECT_EQ(d.members.at("team").at(0).shared, 4294967295u);
       }},
  };
  for (const auto& c : cases) {
    auto read = cache::parse_cache(c.text);
    // read is an expected-like result; on failure its message is printed before the test stops.
    ASSERT_TRUE(read) << c.what << ": " << read.error().message();
    c.check(*read);
  }
}

// Every refusal makes the whole file unreadable; the loader answers that
// Velloran never synced and puts the reading error on standard error.
TEST(CacheReading, VariantsThatAreRefused) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"a repeated top-level key", R"({"fetchedAt":"a","fetchedAt":"a"})",
       "duplicate field `fetchedAt` at line 1 column 28"},
      {"a wrong type deep in a journal",
       R"({"fetchedAt":"t","issues":{"7":{"id":7,"project":[1],"tracker":[1],"status":[2],"priority":[3],)"
       R"("author":[9],"subject":"x","created_on":"a","updated_on":"b",)"
       "\n"
       R"("journals":[{"id":1,"user":[4],"created_on":"x","details":[{"property":"attr","name":"status_id",)"
       R"("new_value":5}]}]}}})",
       "invalid type: integer `5`, expected a string at line 2 column 110"},
      {"a short positional ticket", R"({"fetchedAt":"t","issues":{"7":[7,[1],[1],[2],[3],[9]]}})",
       "invalid length 7, expected struct Issue with 22 elements at line 1 column 54"},
      {"the 30th of February", R"({"fetchedAt":"t","serverDate":"2025-02-30"})",
       "invalid value: string \"2025-02-30\", expected a date written %Y-%m-%d at line 1 column 42"},
      {"issues as an array", R"({"fetchedAt":"t","issues":[]})",
       "invalid type: sequence, expected a map at line 1 column 26"},
      {"a ticket key with a leading zero", R"({"fetchedAt":"t","issues":{"07":{}}})",
       "invalid number at line 1 column 31"},
      {"lookups null", R"({"fetchedAt":"t","lookups":null})",
       "invalid type: null, expected struct Lookups at line 1 column 31"},
      {"a user without a name", R"({"fetchedAt":"t","me":{"id":7,"login":"anna"}})",
       "missing field `name` at line 1 column 45"},
      {"story points as text", cache_with_ticket(ticket_with(R"(,"easy_story_points":"3")")),
       "invalid type: string \"3\", expected f64 at line 1 column 296"},
      {"a plug-in pair of three", R"({"fetchedAt":"t","timesheetPlugin":["2025-03-14",true,1]})",
       "invalid length 3, expected a tuple of size 2 at line 1 column 56"},
      {"text after the value", R"({"fetchedAt":"t"} x)", "trailing characters at line 1 column 19"},
  };
  for (const auto& c : cases) {
    auto read = cache::parse_cache(c.text);
    // parse_cache must fail and give exactly the expected message.
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error().message(), c.error) << c.what;

    // The same text saved as cache.json must make load_cache fail with the fixed not-synced text.
    // The detailed message is only offered as a warning line prefixed with "w5-mcp: ".
    TempDir data, shared;
    data.write("cache.json", c.text);
    auto loaded = cache::load_cache(data.path(), shared.path());
    ASSERT_FALSE(loaded) << c.what;
    EXPECT_EQ(loaded.error().text, "Velloran has not synced yet. Open Velloran once and try again.");
    EXPECT_EQ(loaded.error().warning_line(), "w5-mcp: " + c.error) << c.what;
    // Most of these texts carry a fetch time, yet files::read_cache gives none for them, so a
    // refused file yields nothing from that reader either.
    EXPECT_EQ(files::read_cache(data.path() / "cache.json").fetchedAt, std::nullopt) << c.what;
  }
}

// A leap second in any time of the cache reads as the next minute's first
// and leaves the rest of the cache readable; one used to make the whole
// cache unreadable, and every tool answered that Velloran never synced.
TEST(CacheReading, LeapSecondsInEveryTimeOfTheCache) {
  // The expected value: 23:59:60 on the last day of 2016 must equal this instant.
  const json::DateTime leap = *json::DateTime::parse("2017-01-01T00:00:00Z");
  struct LeapCacheCase {
    const char* what;
    std::string members;  // beside "fetchedAt" and ticket 7
    std::function<std::vector<json::DateTime>(const LoadedData&)> times;
  };
  // Each case lists the times to check. Every case also carries a leap second in the top-level
  // fetchedAt and in ticket 7's created_on.
  const LeapCacheCase cases[] = {
      {"fetch attempts", R"("fetches":{"attempts":["2016-12-31T23:59:60Z","2017-01-01T00:59:60+01:00"]})",
       [](const LoadedData& d) { return d.fetches.attempts; }},
      {"refused and failed fetches, both forms",
       R"("fetches":[[],{"5":"2016-12-31T23:59:60Z"},{"5":{"at":"2016-12-31 23:59:60z","answer":"failed"}},)"
       R"({"6":["2016-12-31T18:59:60-05:00","key"]}])",
       [](const LoadedData& d) {
         // Refused fetches keep a bare time and failed ones a time with an answer. The spellings
         // include a space separator, a lowercase z and a -05:00 offset: 18:59:60-05:00 is
         // 23:59:60Z.
         return std::vector{d.fetches.refused.at(5), d.fetches.failed.at(5).at, d.fetches.failedSubtasks.at(6).at};
       }},
      {"tickets and subtasks fetched on demand",
       R"("onDemand":{"12":{"issue":)" + ticket_with("", 12) +
           R"(,"fetchedAt":"2016-12-31T23:59:60Z","lastUsed":"2016-12-31T23:59:60.000Z"}},)"
           R"("subtasks":{"7":{"issues":[],"fetchedAt":"2016-12-31T23:59:60Z","lastUsed":"2016-12-31T23:59:60Z"}})",
       [](const LoadedData& d) {
         // On-demand and subtask records each carry two times; one of them has fractional seconds.
         return std::vector{d.onDemand.at(12).fetchedAt, d.onDemand.at(12).lastUsed, d.subtasks.at(7).fetchedAt,
                            d.subtasks.at(7).lastUsed};
       }},
  };
  for (const LeapCacheCase& c : cases) {
    // The case's members are appended after the issues map, so the leap-second fetch time and
    // created_on are present in every case.
    const std::string text = R"({"fetchedAt":"2016-12-31T23:59:60Z","issues":{"7":)" +
                             ticket_with(R"(,"created_on":"2016-12-31T23:59:60Z")") + "}," + c.members + "}";
    TempDir data, shared;
    data.write("cache.json", text);
    auto loaded = cache::load_cache(data.path(), shared.path());
    // On failure this prints the warning line, or the plain error text when there is no warning
    // line.
    ASSERT_TRUE(loaded) << c.what << ": " << loaded.error().warning_line().value_or(loaded.error().text);
    EXPECT_EQ(loaded->issues.size(), 1u) << c.what;
    // created_on stays text, so parse_date turns it into an instant for the comparison.
    EXPECT_EQ(calendar::parse_date(loaded->issues.at(7).created_on), leap.instant()) << c.what;
    for (const json::DateTime& t : c.times(*loaded)) {
      // Each time equals the instant of the next minute, yet still prints with ":59:60", so the
      // written form keeps the leap second.
      EXPECT_EQ(t, leap) << c.what << ": " << t.to_string();
      EXPECT_NE(t.to_string().find(":59:60"), std::string::npos) << c.what << ": " << t.to_string();
    }
  }
}

// read_flexible_issue_value on a bare value and estimated_hours read through a whole cache must
// agree in every case.
TEST(CacheReading, FlexibleEstimate) {
  struct Case {
    std::string json;
    std::optional<double> hours;
  };
  // Accepted: numbers, and strings that read as finite decimals once trimmed of spaces, including
  // no-break and ideographic ones. A leading plus, a leading or trailing dot and an exponent are
  // allowed. Absent results come from a comma, empty text, words, overflow, inf, NaN, booleans,
  // arrays, objects and null.
  const Case cases[] = {
      {"4", 4.0},           {"-1.5", -1.5},   {R"("2.5")", 2.5},   {R"(" 3 ")", 3.0},  {R"(".5")", 0.5},
      {R"("1e2")", 100.0},  {R"("2,5")", {}}, {R"("")", {}},       {R"("abc")", {}},   {R"("1e999")", {}},
      {R"("inf")", {}},     {R"("NaN")", {}}, {"true", {}},        {"[1]", {}},        {R"({"h":1})", {}},
      {"null", {}},         {R"("5.")", 5.0}, {R"("+7")", 7.0},    {R"("e5")", {}},    {R"("\u00a08\u3000")", 8.0},
  };
  for (const auto& c : cases) {
    auto value = json::parse(c.json);
    ASSERT_TRUE(value) << c.json;
    EXPECT_EQ(cache::read_flexible_issue_value(*value), c.hours) << c.json;
    // Even a refused estimate leaves the cache readable; the field is simply absent.
    auto read = cache::parse_cache(cache_with_ticket(ticket_with(R"(,"estimated_hours":)" + c.json)));
    ASSERT_TRUE(read) << c.json;
    EXPECT_EQ(read->issues.at(7).estimated_hours, c.hours) << c.json;
  }
}

// Gives each test two temporary folders, one for data and one for shared, and sets the zone to
// Europe/Warsaw.
struct Folders : ::testing::Test {
  TempDir data, shared;
  platform::ScopedZone zone{"Europe/Warsaw"};
};

TEST_F(Folders, LoadMergesPeopleAndTheInstanceResolvedStatus) {
  // With no cache.json at all the load fails, and no warning line is produced.
  EXPECT_EQ(cache::load_cache(data.path(), shared.path()).error().warning_line(), std::nullopt);

  // resolved_override in the data file does not survive the load, so resolved_status answers with
  // the server's 4.
  data.write("cache.json", R"({"fetchedAt":"","lookups":{"resolved_override":5,"resolved_status_id":4}})");
  shared.write("logins.json", R"({"3":"qa-lead","4":"jan"})");
  // people.json wins over logins.json for id 3, so 3 maps to dev-three, while 4 keeps jan.
  shared.write("people.json", R"([{"id":3,"login":"dev-three","name":"Ola"}])");
  auto loaded = cache::load_cache(data.path(), shared.path());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->lookups.shared_people, (std::map<std::uint64_t, std::string>{{3, "dev-three"}, {4, "jan"}}));
  EXPECT_EQ(loaded->lookups.resolved_override, std::nullopt);
  EXPECT_EQ(cache::resolved_status(loaded->lookups), 4u);

  // instance.json's resolvedStatusId of 7 then takes precedence over the lookup's 4.
  shared.write("instance.json", R"({"resolvedStatusId":7})");
  loaded = cache::load_cache(data.path(), shared.path());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(cache::resolved_status(loaded->lookups), 7u);
}

TEST(CacheLookups, TicketsFetchedOnDemand) {
  auto read = cache::parse_cache(R"({"issues":{"7":)" + ticket_with("") +
                                 R"(},"onDemand":{"7":{"issue":)" + ticket_with(R"(,"subject":"Fetched")") +
                                 R"(,"fetchedAt":"2025-03-04T10:00:00Z","lastUsed":"2025-03-04T10:00:00Z"},)"
                                 R"("12":{"issue":)" + ticket_with(R"(,"subject":"Twelve")", 12) +
                                 R"(,"fetchedAt":"2025-03-04T11:00:00Z","lastUsed":"2025-03-04T11:00:00Z"}},)"
                                 R"("subtasks":{"7":{"issues":[],"fetchedAt":"2025-03-04T12:00:00Z",)"
                                 R"("lastUsed":"2025-03-04T12:00:00Z"}},"myHours":{"12":1.5}})");
  ASSERT_TRUE(read) << read.error().message();
  const LoadedData& d = *read;
  // With the flag false the on-demand record of 12 counts. With it true only 7, which has a
  // subtasks entry, is found.
  EXPECT_TRUE(cache::contains_ticket(d, 12, false));
  EXPECT_FALSE(cache::contains_ticket(d, 12, true));
  EXPECT_TRUE(cache::contains_ticket(d, 7, true));
  // fetched_at_of gives 12's on-demand time and, with the flag set, 7's subtasks time; an unknown
  // id gives nothing.
  EXPECT_EQ(cache::fetched_at_of(d, 12, false), json::DateTime::parse("2025-03-04T11:00:00Z").value());
  EXPECT_EQ(cache::fetched_at_of(d, 7, true), json::DateTime::parse("2025-03-04T12:00:00Z").value());
  EXPECT_EQ(cache::fetched_at_of(d, 99, false), std::nullopt);

  // A ticket already in issues is kept over its on-demand copy, so the subject stays Login.
  LoadedData merged = cache::merge_fetched_ticket(d, 7);
  EXPECT_EQ(merged.issues.at(7).subject, "Login");
  // Ticket 12 is copied into issues, and its on-demand record stays in place.
  merged = cache::merge_fetched_ticket(std::move(merged), 12);
  EXPECT_EQ(merged.issues.at(12), d.onDemand.at(12).issue);
  EXPECT_TRUE(merged.onDemand.contains(12));

  // my_hours_of reads myHours and gives 0 for an id without an entry.
  EXPECT_EQ(cache::my_hours_of(d, 12), 1.5);
  EXPECT_EQ(cache::my_hours_of(d, 7), 0.0);
}

TEST(CacheFacts, TheThreeIdReaders) {
  struct Case {
    std::optional<std::string> text;
    std::optional<std::uint64_t> exact;
    std::optional<std::uint64_t> parsed;
    std::optional<std::uint64_t> trimmed;
  };
  const std::nullopt_t no = std::nullopt;
  // exact takes plain digits with no leading zeros, except "0" itself. parsed also allows a
  // leading plus and leading zeros. trimmed further drops surrounding whitespace, Unicode spaces
  // included. All three refuse overflow past UINT64_MAX, any minus sign, inner spaces, fractions,
  // full-width digits and absent text.
  const Case cases[] = {
      {"7", 7, 7, 7},
      {"0", 0, 0, 0},
      {"+7", no, 7, 7},
      {"007", no, 7, 7},
      {"00", no, 0, 0},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", no, no, no},
      {"", no, no, no},
      {"+", no, no, no},
      {"-", no, no, no},
      {"-7", no, no, no},
      {"+-7", no, no, no},
      {" 7", no, no, 7},
      {"\t+7\n", no, no, 7},
      {"\u00a07\u2003", no, no, 7},
      {" - 7", no, no, no},
      {"+ 7", no, no, no},
      {"7a", no, no, no},
      {"7.0", no, no, no},
      {"\uff17", no, no, no},  // a full-width digit
      {std::nullopt, no, no, no},
  };
  for (const auto& c : cases) {
    const std::string shown = c.text.value_or("(absent)");
    EXPECT_EQ(cache::exact_id_value(c.text), c.exact) << shown;
    EXPECT_EQ(cache::parse_id_value(c.text), c.parsed) << shown;
    EXPECT_EQ(cache::trimmed_id_value(c.text), c.trimmed) << shown;
  }
}

// The journals of a ticket as the file writes them, one per `created_on`.
std::string journals_at(const std::vector<std::string>& times) {
  // Ids run from 1 and every journal is by user 4. The result starts with a comma so that it fits
  // ticket_with's `extra`.
  json::Array journals;
  for (std::size_t i = 0; i < times.size(); ++i) {
    json::Object journal;
    journal.set("id", static_cast<std::uint64_t>(i + 1));
    journal.set("user", json::parse("[4]").value());
    journal.set("created_on", times[i]);
    journals.push_back(std::move(journal));
  }
  return ",\"journals\":" + json::write_compact(journals);
}

// A ticket read from the file keeps its latest day, the same as the
// journals give, wherever the reader meets it; a ticket made by hand works
// it out.
TEST(CacheFacts, LatestJournalDayIsKeptWhenATicketIsRead) {
  struct Case {
    std::string_view name;
    std::vector<std::string> times;
    std::string_view expected;
  };
  // The day is the greatest of the first ten bytes of each created_on, compared bytewise. Thus
  // 2025-03-19 beats 2025-03-10 and 2025-03-11. "2025-3" beats "2025-03-03…" because '3' > '0' at
  // byte 5, while "2025" loses as a shorter prefix. Bytes above 127 sort above digits, and
  // "źdźbło-" is exactly ten bytes.
  const Case cases[] = {
      {"no journals", {}, ""},
      {"one journal", {"2025-03-04T10:00:00Z"}, "2025-03-04"},
      {"a later day written first", {"2025-03-09T01:00:00Z", "2025-03-04T23:00:00Z"}, "2025-03-09"},
      {"the tenth byte decides", {"2025-03-10T00:00:00Z", "2025-03-19T00:00:00Z", "2025-03-11T00:00:00Z"},
       "2025-03-19"},
      {"a short text above a date", {"2025-03-03T10:00:00Z", "2025-3", "2025-03-04T10:00:00Z"}, "2025-3"},
      {"a short text below a date", {"2025", "2025-03-03T10:00:00Z"}, "2025-03-03"},
      {"only empty times", {"", ""}, ""},
      {"high bytes count as large", {"2025-03-03T10:00:00Z", "źdźbło-2025"}, "źdźbło-"},
  };
  for (const Case& c : cases) {
    const std::string ticket = ticket_with(journals_at(c.times));
    const std::string text = R"({"fetchedAt":"2025-03-05T08:00:00Z","issues":{"7":)" + ticket +
                             R"(},"onDemand":{"7":{"issue":)" + ticket +
                             R"(,"fetchedAt":"2025-03-04T10:00:00Z","lastUsed":"2025-03-04T10:00:00Z"}},)"
                             R"("backlog":{"1":[)" + ticket + "]}}";
    const auto read = cache::parse_cache(text);
    ASSERT_TRUE(read) << c.name << ": " << read.error().message();
    const auto from_value = json::from_value<LoadedData>(json::parse(text).value());
    ASSERT_TRUE(from_value) << c.name;
    // Tickets read under issues, onDemand and backlog, and through json::from_value, must all
    // agree.
    for (const cache::Issue* t : {&read->issues.at(7), &read->onDemand.at(7).issue, &read->backlog.at(1).at(0),
                                  &from_value->issues.at(7)}) {
      EXPECT_EQ(cache::latest_journal_day(*t), c.expected) << c.name;
      // Without journals there is nothing to keep, nor to read.
      if (!c.times.empty()) {
        // Each ticket that was read carries a kept day, and that day answers for its own journals.
        EXPECT_EQ(t->journal_day.of(t->journals), c.expected) << c.name;
      }
    }

    Ticket by_hand(7);
    for (std::size_t i = 0; i < c.times.size(); ++i) by_hand.journal(Journal(i + 1).at(c.times[i]));
    const cache::Issue made = by_hand;
    // A ticket built in code carries no kept day, so latest_journal_day has to work the day out.
    EXPECT_EQ(made.journal_day.of(made.journals), std::nullopt) << c.name;
    EXPECT_EQ(cache::latest_journal_day(made), c.expected) << c.name;
  }
}

// The kept day answers only for the journals it was taken from: a copy, or
// a ticket whose journals were added to or replaced, reads them again; a
// moved ticket takes it along; and it never makes two tickets differ.
TEST(CacheFacts, LatestJournalDayFollowsTheJournals) {
  auto read = cache::parse_cache(cache_with_ticket(
      ticket_with(journals_at({"2025-03-04T10:00:00Z", "2025-03-06T10:00:00Z", "2025-03-05T10:00:00Z"}))));
  ASSERT_TRUE(read) << read.error().message();
  cache::Issue& loaded = read->issues.at(7);
  ASSERT_EQ(loaded.journal_day.of(loaded.journals), "2025-03-06");

  cache::Issue copy = loaded;
  EXPECT_EQ(copy, loaded);
  // A copy compares equal to the original but drops the kept day; latest_journal_day still works
  // out the same day for it.
  EXPECT_EQ(copy.journal_day.of(copy.journals), std::nullopt);
  EXPECT_EQ(cache::latest_journal_day(copy), "2025-03-06");
  // Copy assignment drops the kept day in the same way.
  copy = loaded;
  EXPECT_EQ(copy.journal_day.of(copy.journals), std::nullopt);

  cache::Issue moved = std::move(loaded);
  // Moving carries the kept day along. The moved-from ticket keeps none, and its emptied journals
  // give an empty day.
  EXPECT_EQ(moved.journal_day.of(moved.journals), "2025-03-06");
  EXPECT_EQ(loaded.journal_day.of(loaded.journals), std::nullopt);  // NOLINT: moved from on purpose
  EXPECT_EQ(cache::latest_journal_day(loaded), "");

  // One more journal, whether the vector grew in place or moved.
  moved.journals.reserve(moved.journals.size() + 2);
  moved.journals.push_back(Journal(4).at("2025-03-08T10:00:00Z"));
  EXPECT_EQ(cache::latest_journal_day(moved), "2025-03-08");
  moved.journals.push_back(Journal(5).at("2025-03-09T10:00:00Z"));
  EXPECT_EQ(cache::latest_journal_day(moved), "2025-03-09");

  cache::Issue other = std::move(moved);
  // Replacing the journals with one earlier journal brings the day back to 2025-03-01, and
  // clearing them gives the empty day.
  other.journals = {Journal(6).at("2025-03-01T10:00:00Z")};
  EXPECT_EQ(cache::latest_journal_day(other), "2025-03-01");
  other.journals.clear();
  EXPECT_EQ(cache::latest_journal_day(other), "");
}

// The order kept while deriving lists each ticket with its status, journals
// and latest day, and answers only for the map it was made from: a moved
// record takes it along, a copy keeps none, and a ticket added or taken in
// place makes it answer no more.
TEST(CacheFacts, TicketOrderAnswersForItsOwnMap) {
  const auto tickets_of = [](const std::map<std::uint64_t, cache::Issue>& issues) {
    std::vector<const cache::Issue*> tickets;
    for (const auto& [id, ticket] : issues) tickets.push_back(&ticket);
    return tickets;
  };
  // Turns a kept order into its ticket pointers, or gives nothing when the order does not answer
  // for the map given.
  const auto listed = [](std::optional<std::span<const cache::TicketOrder::Listed>> order) {
    std::optional<std::vector<const cache::Issue*>> tickets;
    if (!order) return tickets;
    tickets.emplace();
    for (const cache::TicketOrder::Listed& t : *order) tickets->push_back(t.ticket);
    return tickets;
  };

  LoadedData d;
  // An empty map answers with an empty list even though nothing was kept.
  EXPECT_EQ(listed(d.ticket_order.of(d.issues)), std::vector<const cache::Issue*>{});
  d.issues.emplace(9, Ticket(9).status(4).journal(Journal(1).at("2025-03-04T10:00:00Z")));
  d.issues.emplace(2, Ticket(2).status(1));
  d.issues.emplace(5, Ticket(5).status(2).journal(Journal(2).at("2025-03-09T10:00:00Z")).journal(
                          Journal(3).at("2025-03-05T10:00:00Z")));
  // Tickets added with emplace leave the order unkept until derive_cache_facts runs.
  EXPECT_EQ(listed(d.ticket_order.of(d.issues)), std::nullopt);
  cache::derive_cache_facts(d);
  const auto kept = d.ticket_order.of(d.issues);
  ASSERT_TRUE(kept);
  // The kept order follows the map's id order: 2, 5, 9.
  EXPECT_EQ(listed(kept), tickets_of(d.issues));
  // Ticket 2 has no journals, 5's latest is the journal written first, and 9 has one.
  const std::vector<std::string_view> days = {"", "2025-03-09", "2025-03-04"};
  for (std::size_t i = 0; i < kept->size(); ++i) {
    const cache::TicketOrder::Listed& t = (*kept)[i];
    EXPECT_EQ(t.id, t.ticket->id);
    EXPECT_EQ(t.status, t.ticket->status.id) << t.id;
    // Each entry points into its own ticket's journal buffer and records the size of that buffer.
    EXPECT_EQ(t.journals, t.ticket->journals.data()) << t.id;
    EXPECT_EQ(t.journal_count, t.ticket->journals.size()) << t.id;
    EXPECT_EQ(t.day.view(), days[i]) << t.id;
  }

  // A copy's order answers neither for the copy's map nor for the original, and the original's
  // order does not answer for the copy's map.
  LoadedData copy = d;
  EXPECT_EQ(listed(copy.ticket_order.of(copy.issues)), std::nullopt);
  EXPECT_EQ(listed(d.ticket_order.of(copy.issues)), std::nullopt);
  copy = d;
  EXPECT_EQ(listed(copy.ticket_order.of(d.issues)), std::nullopt);

  const auto before = tickets_of(d.issues);
  // Moving the record keeps the very same ticket pointers, since std::map nodes move with the map.
  LoadedData moved = std::move(d);
  EXPECT_EQ(listed(moved.ticket_order.of(moved.issues)), before);

  // Emplacing a ticket stops the answer until keep is called on the map again; erasing one stops
  // it once more.
  moved.issues.emplace(7, Ticket(7));
  EXPECT_EQ(listed(moved.ticket_order.of(moved.issues)), std::nullopt);
  moved.ticket_order.keep(moved.issues);
  EXPECT_EQ(listed(moved.ticket_order.of(moved.issues)), tickets_of(moved.issues));
  moved.issues.erase(9);
  EXPECT_EQ(listed(moved.ticket_order.of(moved.issues)), std::nullopt);
}

// Keys each ticket by its own id; with a repeated id emplace keeps the first ticket.
LoadedData with_tickets(std::initializer_list<cache::Issue> tickets) {
  LoadedData d;
  for (const cache::Issue& t : tickets) d.issues.emplace(t.id, t);
  return d;
}

TEST_F(Folders, StaysPerProjectAndStatus) {
  // 2025-03-07 is a Friday; no holiday falls in these days.
  LoadedData d = with_tickets({
      Ticket(1).project(1, "Portal").status(3).assigned(9).created("2025-03-07T09:00:00Z")
          .journal(Journal(20).by(4).at("2025-03-10T09:00:00Z").status_change(2, 3).assign(5, 9))
          .journal(Journal(10).by(4).at("2025-03-11T09:00:00Z").status_change(1, 2)),
      Ticket(2).project(1, "Later name").status(3).created("2025-03-07T09:00:00Z")
          .journal(Journal(1).by(6).at("2025-03-09T12:00:00Z").status_change(1, 3)),
      Ticket(3).project(2, "Mobile").tracker(4).created("not a time"),
  });
  // Fills project names, status norms keyed by project and the status left, and first assignees
  // keyed by project and tracker.
  cache::derive_cache_facts(d);

  // Ticket 1's project name is kept over ticket 2's "Later name".
  EXPECT_EQ(d.project_names.at(1), "Portal");
  EXPECT_EQ(d.project_names.at(2), "Mobile");

  // Ticket 1: journal 10 comes first whatever its time: 1 -> 2 from Friday to
  // Tuesday (2 days), then 2 -> 3 back on Monday (no working day).
  // Ticket 2: 1 -> 3 from Friday to Sunday (0 days).
  const cache::StatusNorm& from_new = d.status_norms.at({1, 1});
  EXPECT_EQ(from_new.samples, 2u);
  // Days are kept in ascending order, so ticket 2's 0 comes before ticket 1's 2.
  EXPECT_EQ(from_new.days, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(from_new.next, (cache::Counts{{2, 1}, {3, 1}}));
  // movers counts who made each change: user 4 on ticket 1 and user 6 on ticket 2.
  EXPECT_EQ(from_new.movers, (cache::Counts{{4, 1}, {6, 1}}));
  EXPECT_TRUE(from_new.entered.empty());
  EXPECT_EQ(from_new.holders, 1u);  // ticket 1 held by 5 from the start; ticket 2 by nobody

  const cache::StatusNorm& from_two = d.status_norms.at({1, 2});
  EXPECT_EQ(from_two.days, (std::vector<std::uint32_t>{0}));
  // The journal that leaves status 2 for 3 also assigns the ticket to 9, so handoffs records 9
  // under the next status, 3.
  EXPECT_EQ(from_two.handoffs, (std::map<std::uint64_t, cache::Counts>{{3, {{9, 1}}}}));
  EXPECT_FALSE(d.status_norms.contains({1, 3}));  // entered, never left
  EXPECT_FALSE(d.status_norms.contains({2, 1}));

  // Ticket 1 counts 5, the old holder in its first assignment change, not its current holder 9.
  EXPECT_EQ(d.first_assignees.at({1, 1}), (cache::Counts{{5, 1}}));
  EXPECT_FALSE(d.first_assignees.contains({2, 4}));  // never assigned
}

TEST_F(Folders, FirstAssigneeFallsBackToTheFirstSetAssignee) {
  LoadedData d = with_tickets({
      Ticket(1).journal(Journal(1).assign(std::nullopt, 12)).journal(Journal(2).assign(12, 13)),
      Ticket(2).assigned(12),
      Ticket(3).assigned(8),
  });
  cache::derive_cache_facts(d);
  // Ticket 1 counts 12, set from no assignee, not the later 13. Tickets 2 and 3 have no changes,
  // so they count their current holders, 12 and 8.
  EXPECT_EQ(d.first_assignees.at({1, 1}), (cache::Counts{{12, 2}, {8, 1}}));
}

// A status that stays mostly end in a closed one and that working statuses
// lead to.
struct Stays {
  std::uint64_t project, status;
  cache::Counts next;
};

// Sets each norm's next counts and makes samples their sum. A repeated pair overwrites next but
// adds its samples on top.
std::unordered_map<cache::IdPair, cache::StatusNorm, cache::IdPairHash> norms_of(std::initializer_list<Stays> list) {
  std::unordered_map<cache::IdPair, cache::StatusNorm, cache::IdPairHash> out;
  for (const Stays& s : list) {
    cache::StatusNorm& n = out[{s.project, s.status}];
    n.next = s.next;
    for (const auto& [_, count] : s.next) n.samples += count;
  }
  return out;
}

TEST(LearnedResolvedStatus, ChoosesTheStatusThatLeadsToClosing) {
  cache::Lookups lookups;
  lookups.closed_status_ids = std::set<std::uint64_t>{5};
  lookups.initial_status_id = 1;
  struct Case {
    const char* what;
    std::vector<Stays> stays;
    std::optional<std::uint64_t> learned;
  };
  // A status is learned when other statuses lead into it and its stays mostly end in a closed
  // status. Eight samples are needed, seven are too few, and counts add up over projects. Six
  // closing of ten is enough, five of nine is not. Arrival only from the initial status does not
  // count. On equal ratios the status with more samples wins, then the lower id.
  const Case cases[] = {
      {"seven stays are too few", {{1, 2, {{3, 7}}}, {1, 3, {{5, 7}}}}, std::nullopt},
      {"eight are enough", {{1, 2, {{3, 8}}}, {1, 3, {{5, 8}}}}, 3},
      {"counts add up over projects", {{1, 2, {{3, 8}}}, {1, 3, {{5, 4}}}, {2, 3, {{5, 4}}}}, 3},
      {"six of ten closing", {{1, 2, {{3, 10}}}, {1, 3, {{5, 6}, {2, 4}}}}, 3},
      {"five of nine closing", {{1, 2, {{3, 9}}}, {1, 3, {{5, 5}, {2, 4}}}}, std::nullopt},
      {"reached only from the initial status", {{1, 1, {{3, 8}}}, {1, 3, {{5, 8}}}}, std::nullopt},
      {"never reached", {{1, 3, {{5, 8}}}}, std::nullopt},
      {"equal ratios: more samples win", {{1, 2, {{3, 10}, {4, 20}}}, {1, 3, {{5, 9}, {2, 1}}}, {1, 4, {{5, 18}, {2, 2}}}},
       4},
      {"a full tie: the lower id wins", {{1, 2, {{4, 10}, {3, 10}}}, {1, 4, {{5, 9}, {2, 1}}}, {1, 3, {{5, 9}, {2, 1}}}},
       3},
  };
  for (const auto& c : cases) {
    // Starts from an empty map and fills it the way norms_of does, from the case's vector.
    auto norms = norms_of({});
    for (const Stays& s : c.stays) {
      cache::StatusNorm& n = norms[{s.project, s.status}];
      n.next = s.next;
      for (const auto& [_, count] : s.next) n.samples += count;
    }
    EXPECT_EQ(cache::compute_resolved_status(norms, lookups), c.learned) << c.what;
  }

  cache::Lookups unknown_closed;
  // Without closed_status_ids no stay can count as closing, so nothing is learned.
  EXPECT_EQ(cache::compute_resolved_status(norms_of({{1, 2, {{3, 8}}}, {1, 3, {{5, 8}}}}), unknown_closed),
            std::nullopt);
}

TEST(LearnedResolvedStatus, SettlingKeepsTheServersAndTheFilesChoice) {
  struct Case {
    const char* what;
    std::optional<std::uint64_t> server, override_id, in_file;
    std::optional<std::uint64_t> learned;
  };
  // If the server names a resolved status, or the file has an override, the learned one is
  // cleared, even a value the file carried. With neither, a carried value is kept rather than
  // learned again, and without one the history gives 3.
  const Case cases[] = {
      {"learned from history", {}, {}, {}, 3},
      {"the server names one", 4, {}, 6, std::nullopt},
      {"the file's override", {}, 4, {}, std::nullopt},
      {"the file carried one", {}, {}, 6, 6},
  };
  for (const auto& c : cases) {
    LoadedData d;
    d.status_norms = norms_of({{1, 2, {{3, 8}}}, {1, 3, {{5, 8}}}});
    d.lookups.closed_status_ids = std::set<std::uint64_t>{5};
    d.lookups.resolved_status_id = c.server;
    d.lookups.resolved_override = c.override_id;
    d.lookups.learned_resolved_status_id = c.in_file;
    cache::learn_resolved_status(d);
    EXPECT_EQ(d.lookups.learned_resolved_status_id, c.learned) << c.what;
  }
  // Without tickets nothing is derived, not even the clearing.
  LoadedData empty;
  empty.lookups.resolved_status_id = 4;
  empty.lookups.learned_resolved_status_id = 6;
  cache::derive_cache_facts(empty);
  EXPECT_EQ(empty.lookups.learned_resolved_status_id, 6u);
}

TEST_F(Folders, KeeperReusesTheRecordWhileTheFileIsUnchanged) {
  cache::CacheKeeper keeper;
  // Before the file exists the keeper answers with kNotSyncedText.
  EXPECT_EQ(keeper.load(data.path(), shared.path()).error().text, cache::kNotSyncedText);

  data.write("cache.json", cache_with_ticket(ticket_with(R"(,"due_date":"2025-04-01")")));
  auto first = keeper.load(data.path(), shared.path());
  ASSERT_TRUE(first);
  auto again = keeper.load(data.path(), shared.path());
  ASSERT_TRUE(again);
  // An unchanged file gives back the very same record object.
  EXPECT_EQ(first->get(), again->get());

  // The shared folder is read at every call.
  shared.write("logins.json", R"({"9":"anna"})");
  auto people = keeper.load(data.path(), shared.path());
  ASSERT_TRUE(people);
  // A change in the shared folder yields a new record, while the first record keeps its empty
  // shared_people.
  EXPECT_NE(people->get(), first->get());
  EXPECT_EQ((*people)->lookups.shared_people.at(9), "anna");
  EXPECT_TRUE((*first)->lookups.shared_people.empty());

  // Same size, same time, new content through a rename: a new inode.
  const auto written = platform::last_write_time(data.path() / "cache.json").value();
  // The new due date has the same length, so size and write time match the old file and only the
  // inode tells it apart.
  data.write("cache.json.new", cache_with_ticket(ticket_with(R"(,"due_date":"2025-04-02")")));
  std::filesystem::rename(data.path() / "cache.json.new", data.path() / "cache.json");
  (void)platform::set_last_write_time(data.path() / "cache.json", written);
  auto renamed = keeper.load(data.path(), shared.path());
  ASSERT_TRUE(renamed);
  EXPECT_EQ((*renamed)->issues.at(7).due_date, "2025-04-02");

  // Rewritten in place with a new time.
  data.write("cache.json", R"({"fetchedAt":"2025-03-06T08:00:00Z"})");
  (void)platform::set_last_write_time(data.path() / "cache.json", written + 1ns);
  auto rewritten = keeper.load(data.path(), shared.path());
  ASSERT_TRUE(rewritten);
  EXPECT_TRUE((*rewritten)->issues.empty());

  // A broken file is read afresh and refused each time.
  data.write("cache.json", R"({"fetchedAt":1})");
  // The refused text gives the warning with its type and position.
  auto broken = keeper.load(data.path(), shared.path());
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().warning_line(), "w5-mcp: invalid type: integer `1`, expected a string at line 1 column 14");
}

// A backup restore or `cp -p` writes in place and sets the old time back;
// only the change time, which no caller can set, tells the new bytes.
TEST_F(Folders, KeeperSeesAnInPlaceRewriteThatKeptTheOldTime) {
  const auto path = data.path() / "cache.json";
  // Reads the inode change time through stat, in seconds and nanoseconds.
  const auto change_time = [&path] {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return std::pair{st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  };
  data.write("cache.json", cache_with_ticket(ticket_with(R"(,"due_date":"2025-04-01")")));
  cache::CacheKeeper keeper;
  auto first = keeper.load(data.path(), shared.path());
  ASSERT_TRUE(first);
  const auto before = platform::file_identity(path).value();
  const auto changed_before = change_time();

  // Rebuilds the recorded write time so that it can be set back after every rewrite.
  const platform::FileTime written{std::chrono::seconds{before.written.seconds} +
                                   std::chrono::nanoseconds{before.written.nanoseconds}};

  // The change time moves with the kernel's clock tick: rewrite until it has.
  for (int tries = 0; change_time() == changed_before; ++tries) {
    ASSERT_LT(tries, 1000) << "the change time never moved";
    std::this_thread::sleep_for(1ms);
    // The new text has the same length, so inode, size and write time all stay as recorded.
    data.write("cache.json", cache_with_ticket(ticket_with(R"(,"due_date":"2025-04-09")")));
    ASSERT_TRUE(platform::set_last_write_time(path, written));
  }
  const auto after = platform::file_identity(path).value();
  // Only the change time differs now, and the keeper must still read the new bytes.
  ASSERT_EQ(std::tie(after.inode, after.size, after.written), std::tie(before.inode, before.size, before.written));

  auto rewritten = keeper.load(data.path(), shared.path());
  ASSERT_TRUE(rewritten);
  EXPECT_EQ((*rewritten)->issues.at(7).due_date, "2025-04-09");
}

TEST_F(Folders, KeeperDerivesAgainInAnotherZone) {
  // A stay from Friday 23:30 UTC to Monday 00:30 UTC: Friday to Monday in
  // UTC (1 day), Saturday to Monday in Warsaw (1 day), Friday to Sunday in
  // New York (0 days).
  data.write("cache.json",
             cache_with_ticket(ticket_with(R"(,"created_on":"2025-03-07T23:30:00Z","journals":[{"id":1,"user":[4],)"
                                           R"("created_on":"2025-03-10T00:30:00Z","details":[{"property":"attr",)"
                                           R"("name":"status_id","old_value":"2","new_value":"3"}]}])")));
  cache::CacheKeeper keeper;
  auto warsaw = keeper.load(data.path(), shared.path());
  ASSERT_TRUE(warsaw) << warsaw.error().warning_line().value_or("");
  // The first load ran in Warsaw and counted 1 day.
  EXPECT_EQ((*warsaw)->status_norms.at({1, 2}).days, (std::vector<std::uint32_t>{1}));
  platform::ScopedZone new_york("America/New_York");
  // Only the zone changed, not the file, yet the keeper derives again and now counts 0 days.
  auto there = keeper.load(data.path(), shared.path());
  ASSERT_TRUE(there);
  EXPECT_EQ((*there)->status_norms.at({1, 2}).days, (std::vector<std::uint32_t>{0}));
}

}  // namespace

namespace {

// The sample folders of the README's run command stay readable.
TEST(SampleFolders, LoadWithTheirPeopleAndReactions) {
  const std::filesystem::path root = std::filesystem::path(testing_support::source_dir()) / "examples";
  auto loaded = cache::load_cache(root / "data", root / "shared");
  ASSERT_TRUE(loaded) << loaded.error().warning_line().value_or(loaded.error().text);
  EXPECT_EQ(loaded->issues.size(), 5u);
  EXPECT_EQ(loaded->me->login, "mnowicka");
  EXPECT_EQ(loaded->lookups.shared_people.at(110), "jwojcik");
  EXPECT_EQ(loaded->lookups.resolved_override, 3u);
  EXPECT_EQ(loaded->project_names.at(15), "Aplikacja mobilna");

  // With an empty third argument, ticket 4101 is answered as a mention by its author and 4108 with
  // the generic reaction reason.
  const auto mention = reaction::needs_reaction(loaded->issues.at(4101), *loaded->me, {}, loaded->lookups);
  ASSERT_TRUE(mention);
  EXPECT_EQ(mention->reason, "Tomasz Lis mentioned you");
  const auto helpdesk = reaction::needs_reaction(loaded->issues.at(4108), *loaded->me, {}, loaded->lookups);
  ASSERT_TRUE(helpdesk);
  EXPECT_EQ(helpdesk->reason, "Needs your reaction");
}

}  // namespace

namespace {

TEST(CacheKeeperBaseUrl, FollowsTheFile) {
  TempDir data;
  cache::CacheKeeper keeper;
  // The URL is read from cache.json on each call and follows rewrites. A non-string baseUrl or a
  // missing file gives nothing.
  EXPECT_EQ(keeper.recorded_base_url(data.path()), std::nullopt);
  data.write("cache.json", R"({"baseUrl":"https://a.example.com","issues":[]})");
  EXPECT_EQ(keeper.recorded_base_url(data.path()), "https://a.example.com");
  EXPECT_EQ(keeper.recorded_base_url(data.path()), "https://a.example.com");
  data.write("cache.json", R"({"baseUrl":"https://b.example.com"})");
  EXPECT_EQ(keeper.recorded_base_url(data.path()), "https://b.example.com");
  data.write("cache.json", R"({"baseUrl":7})");
  EXPECT_EQ(keeper.recorded_base_url(data.path()), std::nullopt);
  std::filesystem::remove(data.path() / "cache.json");
  EXPECT_EQ(keeper.recorded_base_url(data.path()), std::nullopt);
}

// A load hands the keeper the URL it read, so that the server check need
// not walk the file again; the check must still see what its own reader
// would: a cache written as an array holds a URL where that reader does not
// look for one.
TEST(CacheKeeperBaseUrl, AfterALoadIsWhatTheOneKeyReaderFinds) {
  struct Case {
    std::string text;
    std::optional<std::string> url;
  };
  // A null baseUrl, or none at all, gives nothing. The array form gives nothing even with a URL in
  // its last place. The keeper's answer after a load must match files::visit_recorded on the same
  // text.
  const Case cases[] = {
      {R"({"fetchedAt":"2025-03-05T08:00:00Z","baseUrl":"https://a.example.com"})", "https://a.example.com"},
      {R"(  {"baseUrl":null,"fetchedAt":"2025-03-05T08:00:00Z"})", std::nullopt},
      {R"({"fetchedAt":"2025-03-05T08:00:00Z"})", std::nullopt},
      {R"([{},{},[],"2025-03-05T08:00:00Z",{},null,{},{},{},null,{},{},{},{},{},null,{},"https://a.example.com"])",
       std::nullopt},
  };
  for (const Case& c : cases) {
    TempDir data, shared;
    data.write("cache.json", c.text);
    cache::CacheKeeper keeper;
    ASSERT_TRUE(keeper.load(data.path(), shared.path())) << c.text;
    EXPECT_EQ(keeper.recorded_base_url(data.path()), c.url) << c.text;
    EXPECT_EQ(files::visit_recorded(c.text), c.url) << c.text;
  }
}

}  // namespace

/*
 * Checks how calendar JSON text is read into a CalendarFile record, which texts are refused and
 * with what reason, and what a record means once calendar_from_file turns it into a Calendar of
 * daily hours and a holiday source. read_ok parses a text and reports a failure without stopping,
 * so every later expectation in a test still runs against an empty record. The later tests follow
 * the record into use: ScopedCalendar puts a calendar in force for a scope, working_hours_per_day
 * and is_holiday answer from it, and load_calendar reads calendar.json from a temporary shared
 * folder.
 */
#include "calendar/calendar_file.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "platform/files.h"
#include "support/dates.h"
#include "support/process.h"

namespace calendar {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

using testing_support::ymd;

// Builds `depth` opening brackets followed by as many closing ones, so nested(2) is "[[]]". Inside
// an object, 126 levels still read and 127 hit the recursion limit.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A failed parse prints both the text and the reason. EXPECT_TRUE is used rather than ASSERT_TRUE,
// because gtest's fatal asserts cannot sit in a function that returns a value. The caller then
// goes on with an empty CalendarFile.
CalendarFile read_ok(const std::string& text) {
  auto file = files::parse_calendar_json(text);
  EXPECT_TRUE(file.has_value()) << text << "\n" << (file ? "" : file.error());
  return file ? *file : CalendarFile{};
}

// Reads every field of the fixture, the two unknown keys kept in otherKeys among them, then builds
// the calendar from the record.
TEST(CalendarFile, VelloransFileReadsWhole) {
  const CalendarFile file = read_ok(testing_support::fixture("calendar/velloran.json"));

  EXPECT_EQ(file.holidays, "country");
  EXPECT_EQ(file.days, (std::vector<Date>{ymd(2025, 5, 2), ymd(2025, 12, 31)}));
  EXPECT_EQ(file.source, "nager");
  ASSERT_TRUE(file.w5.has_value());
  EXPECT_EQ(*file.w5, (W5File{{}, "Team calendar", ymd(2025, 1, 2)}));
  EXPECT_EQ(file.workingTime, (WorkingFile{7.5, "08:30"}));
  EXPECT_EQ(file.country, "PL");
  EXPECT_EQ(file.region, "PL-MZ");
  ASSERT_TRUE(file.public_holidays.has_value());
  const PublicFile& pub = *file.public_holidays;
  EXPECT_EQ(pub.country, "PL");
  EXPECT_EQ(pub.fetchedOn, ymd(2025, 1, 2));
  EXPECT_FALSE(pub.unsupported);
  ASSERT_EQ(pub.years.size(), 2u);
  EXPECT_EQ(pub.years.begin()->first, 2025);  // ascending whatever the file's order
  EXPECT_EQ(pub.years.at(2025),
            (std::vector<PublicDay>{{ymd(2025, 1, 1), std::nullopt},
                                    {ymd(2025, 6, 19), std::vector<std::string>{"PL-MZ", "PL-SL"}},
                                    {ymd(2025, 8, 16), std::vector<std::string>{}}}));
  EXPECT_EQ(pub.years.at(2026), (std::vector<PublicDay>{{ymd(2026, 1, 1), std::nullopt}}));
  EXPECT_EQ(file.icsUrl, "https://example.test/holidays.ics");
  EXPECT_EQ(file.icsFetchedOn, ymd(2025, 1, 3));
  EXPECT_EQ(file.countries, (std::vector<CountryEntry>{{"PL", "Poland"}, {"DE", "Germany"}}));
  EXPECT_EQ(file.countriesFetchedOn, ymd(2025, 1, 4));
  EXPECT_EQ(file.holidaysFailedOn, std::nullopt);
  ASSERT_TRUE(file.holidaysFailedAt.has_value());
  // instant() gives the moment in UTC, here 09:15 on 4 March 2025.
  EXPECT_EQ(file.holidaysFailedAt->instant(), Timestamp{sys_days{ymd(2025, 3, 4)}} + 9h + 15min);
  ASSERT_EQ(file.otherKeys.size(), 2u);
  EXPECT_EQ(file.otherKeys.begin()->first, "theme");
  EXPECT_EQ(*file.otherKeys.find("lastScreen"), json::Value("plan"));

  // What the calendar takes from it: the listed 2025 days of the region, 7.5 hours.
  const Calendar calendar = calendar_from_file(file);
  EXPECT_EQ(calendar.hours_per_day, 7.5);
  // From the 2025 list, 1 January (no county list) stays. 19 June stays because its counties
  // include the region PL-MZ. 16 August is dropped because its county list is empty. The covered
  // years are the keys of the public table.
  const HolidaySource expected =
      Country{"PL", "PL-MZ", {ymd(2025, 1, 1), ymd(2025, 6, 19), ymd(2026, 1, 1)}, {2025, 2026}};
  EXPECT_EQ(calendar.holidays, expected);
}

TEST(CalendarFile, Tolerated) {
  // Whitespace around the object is allowed. Null for w5, workingTime, public or holidays means
  // the part is absent, so each text gives the default record.
  EXPECT_EQ(read_ok("{}"), CalendarFile{});
  EXPECT_EQ(read_ok(" \t\r\n{ }\n "), CalendarFile{});
  EXPECT_EQ(read_ok(R"({"w5": null, "workingTime": null, "public": null, "holidays": null})"), CalendarFile{});

  // Only other keys: the default record but for them. A key twice keeps its
  // first place and its last value.
  const CalendarFile others = read_ok(R"({"Holidays": "pl", "a": 1, "b": [{"c": null}], "a": 3})");
  // Keys match case-sensitively, so "Holidays" is no known key: holidays stays empty and the key
  // lands in otherKeys.
  EXPECT_EQ(others.holidays, std::nullopt);
  std::vector<std::string> keys;
  for (const auto& [key, value] : others.otherKeys) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Holidays", "a", "b"}));
  EXPECT_EQ(*others.otherKeys.find("a"), json::Value(3));

  // A part written as an array may stop early.
  const CalendarFile w5 = read_ok(R"({"w5": [["2025-01-01"], null]})");
  // The trailing null fills the second position with nothing, and the third position, not written,
  // is empty too.
  EXPECT_EQ(w5.w5, (W5File{{ymd(2025, 1, 1)}, std::nullopt, std::nullopt}));
  // An empty array gives a W5File with every field empty.
  EXPECT_EQ(read_ok(R"({"w5": []})").w5, W5File{});
  // Country and fetchedOn alone suffice in the array form: unsupported then defaults to false and
  // years to empty.
  EXPECT_EQ(read_ok(R"({"public": ["PL", "2025-01-02"]})").public_holidays,
            (PublicFile{"PL", ymd(2025, 1, 2), false, {}}));
  EXPECT_EQ(read_ok(R"({"workingTime": [7.5]})").workingTime, (WorkingFile{7.5, std::nullopt}));
  // A day written as a one-element array leaves its counties absent, which is not the same as an
  // empty list.
  EXPECT_EQ(read_ok(R"({"public": ["PL", "2025-01-02", true, {"2025": [["2025-05-03"]]}]})").public_holidays,
            (PublicFile{"PL", ymd(2025, 1, 2), true, {{2025, {{ymd(2025, 5, 3), std::nullopt}}}}}));

  // Keys a part does not name are skipped whatever they hold.
  EXPECT_EQ(read_ok(R"({"workingTime": {"x": {"y": [1, 2]}, "hours": 8}})").workingTime, (WorkingFile{8.0, {}}));

  // Year keys: negative years and repeats (the last list wins).
  const CalendarFile years = read_ok(
      R"({"public": {"country": "PL", "fetchedOn": "2025-01-02",
          "years": {"2025": [{"date": "2025-01-01"}], "-1": [], "2025": [["2025-05-03", null]]}}})");
  ASSERT_TRUE(years.public_holidays.has_value());
  // The year key "-1" reads as a year. The map orders years ascending, and a day array may give
  // its counties as null.
  EXPECT_EQ(years.public_holidays->years,
            (std::map<std::int32_t, std::vector<PublicDay>>{{-1, {}}, {2025, {{ymd(2025, 5, 3), std::nullopt}}}}));

  // Keys compare after their escapes are decoded.
  EXPECT_EQ(read_ok(R"({"holi\u0064ays": "pl"})").holidays, "pl");
  // 2024 is a leap year, so 29 February reads; 2025-02-29 is refused in the next test.
  EXPECT_EQ(read_ok(R"({"days": ["2024-02-29"]})").days, std::vector<Date>{ymd(2024, 2, 29)});
  // The offset is applied: 10:15 at +01:00 is 09:15 UTC.
  const auto failed_at = read_ok(R"({"holidaysFailedAt": "2025-03-04T10:15:00+01:00"})").holidaysFailedAt;
  ASSERT_TRUE(failed_at.has_value());
  EXPECT_EQ(failed_at->instant(), Timestamp{sys_days{ymd(2025, 3, 4)}} + 9h + 15min);
  // One level below the nesting limit still reads. "unsupported" is not a top-level field, so its
  // null is kept with x as one of two other keys.
  EXPECT_EQ(read_ok(R"({"unsupported": null, "x": )" + nested(126) + "}").otherKeys.size(), 2u);
}

// Each text fails for its own reason; the reason is kept for debugging only.
TEST(CalendarFile, Unreadable) {
  // Opens a public object with both required fields and leaves it open, so each case appends the
  // rest to test one field of years or unsupported.
  const std::string public_head = R"({"public": {"country": "PL", "fetchedOn": "2025-01-02", )";
  // The date refusal is this prefix followed by the offending text and a closing quote.
  const std::string bad_date = "invalid value: string \"";
  struct Case {
    std::string text;
    std::string reason;
  };
  // Null is refused where a part expects a list, map, boolean or string, although null for a whole
  // optional part is tolerated. A known field named twice is refused even when its first value is
  // null, while unknown keys may repeat. Year keys must be plain decimal integers that fit in i32,
  // with no sign or surrounding space. A leading UTF-8 byte-order mark is not skipped. An array
  // form with more elements than its struct is refused.
  const Case cases[] = {
      {"", "EOF while parsing a value"},
      {"   ", "EOF while parsing a value"},
      {"[]", "invalid type: sequence, expected struct CalendarFile"},
      {"\xEF\xBB\xBF{}", "expected value"},
      {"{} {}", "trailing characters"},
      {"{}x", "trailing characters"},
      {"{", "EOF while parsing an object"},
      {"null", "invalid type: null, expected struct CalendarFile"},
      {R"({"days": null})", "invalid type: null, expected a sequence"},
      {R"({"countries": null})", "invalid type: null, expected a sequence"},
      {R"({"w5": {"days": null}})", "invalid type: null, expected a sequence"},
      {public_head + R"("years": null}})", "invalid type: null, expected a map"},
      {public_head + R"("unsupported": null}})", "invalid type: null, expected a boolean"},
      {R"({"source": null, "source": "x"})", "duplicate field `source`"},
      {R"({"holidays": "pl", "holidays": "pl"})", "duplicate field `holidays`"},
      {R"({"workingTime": {"hours": 1, "hours": 2}})", "duplicate field `hours`"},
      {R"({"public": {"country": "PL"}})", "missing field `fetchedOn`"},
      {R"({"public": ["PL"]})", "invalid length 1, expected struct PublicFile with 4 elements"},
      {R"({"public": {"fetchedOn": "2025-01-02"}})", "missing field `country`"},
      {public_head + R"("years": {"2025.0": []}}})", "invalid type: floating point `2025.0`, expected i32"},
      {public_head + R"("years": {"+2025": []}}})", "invalid value: expected key to be a number in quotes"},
      {public_head + R"("years": {"MMXXV": []}}})", "invalid value: expected key to be a number in quotes"},
      {public_head + R"("years": {"2147483648": []}}})", "invalid value: integer `2147483648`, expected i32"},
      {public_head + R"("years": {" 2025": []}}})", "invalid value: expected key to be a number in quotes"},
      {public_head + R"("years": {"2025 ": []}}})", "expected `\"`"},
      {public_head + R"("years": {"2025": [{"counties": []}]}}})", "missing field `date`"},
      {public_head + R"("years": {"2025": [{"date": "2025-01-01", "counties": [null]}]}}})",
       "invalid type: null, expected a string"},
      {R"({"days": ["2025-02-29"]})", bad_date + "2025-02-29\""},
      {R"({"days": ["2025-13-01"]})", bad_date + "2025-13-01\""},
      {R"({"days": ["2025-01-01", null]})", "invalid type: null, expected a date written %Y-%m-%d"},
      {R"({"icsFetchedOn": "yesterday"})", bad_date + "yesterday\""},
      {R"({"holidaysFailedAt": "2025-03-04T10:15:00"})", "premature end of input"},
      {R"({"holidaysFailedAt": "2025-03-04T10:15:00+24:00"})", "input is out of range"},
      {R"({"workingTime": {"hours": "8"}})", "invalid type: string \"8\", expected f64"},
      {R"({"holidays": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"w5": "2025-01-01"})", "invalid type: string \"2025-01-01\", expected struct W5File"},
      {R"({"w5": [["2025-01-01"], null, null, null]})", "trailing characters"},
      {R"({"countries": [{"code": "PL"}]})", "missing field `name`"},
      {R"({"countries": [["PL"]]})", "invalid length 1, expected struct CountryEntry with 2 elements"},
      {R"({"w5": [null]})", "invalid type: null, expected a sequence"},
      {R"({"public": ["PL", "2025-01-02", null]})", "invalid type: null, expected a boolean"},
      {R"({"public": {"country": null, "fetchedOn": "2025-01-02"}})", "invalid type: null, expected a string"},
      {public_head + R"("years": {"2025": [[]]}}})", "invalid length 0, expected struct PublicDay with 2 elements"},
      {R"({"x": )" + nested(127) + "}", "recursion limit exceeded"},
      {R"({"days": [],})", "trailing comma"},
  };
  // Only the start of each reason is compared, so messages may carry position details after it.
  for (const Case& c : cases) {
    const auto got = files::parse_calendar_json(c.text);
    ASSERT_FALSE(got.has_value()) << c.text;
    EXPECT_TRUE(got.error().starts_with(c.reason)) << c.text << "\n" << got.error();
  }
}

// What each kind of file means for holidays and hours.
TEST(CalendarFile, Meaning) {
  // One covered year holding a day for every region, a day limited to two regions, and a day whose
  // empty region list makes it apply nowhere.
  const std::string pl_2025 =
      R"("public": {"country": "PL", "fetchedOn": "2025-01-02", "years": {"2025": [
           {"date": "2025-03-03"},
           {"date": "2025-03-04", "counties": ["PL-MZ", "PL-SL"]},
           {"date": "2025-03-05", "counties": []}]}})";
  struct Case {
    const char* what;
    std::string text;
    Date day;
    bool holiday;
  };
  // Under "pl", a covered year uses only its listed days and an uncovered year falls back to the
  // built-in Polish rule; the country field is disregarded. Under "country", the public table
  // counts only when its country equals the code exactly. An uncovered year has holidays only when
  // the code is PL. Mode names and region codes compare case-sensitively, an unknown mode gives no
  // holidays, and a non-empty w5 day list replaces whatever the mode would give.
  const Case cases[] = {
      {"empty file", "{}", ymd(2025, 12, 25), false},
      {"pl without public", R"({"holidays": "pl"})", ymd(2025, 4, 21), true},
      {"pl without public, 2024-12-24", R"({"holidays": "pl"})", ymd(2024, 12, 24), false},
      {"pl, covered year, listed", R"({"holidays": "pl", )" + pl_2025 + "}", ymd(2025, 3, 3), true},
      {"pl, covered year, unlisted 1 Jan", R"({"holidays": "pl", )" + pl_2025 + "}", ymd(2025, 1, 1), false},
      {"pl, uncovered year", R"({"holidays": "pl", )" + pl_2025 + "}", ymd(2026, 1, 1), true},
      {"pl ignores country", R"({"holidays": "pl", "country": "DE", )" + pl_2025 + "}", ymd(2025, 3, 3), true},
      {"county, region matches", R"({"holidays": "pl", "region": "PL-SL", )" + pl_2025 + "}", ymd(2025, 3, 4), true},
      {"county, no region", R"({"holidays": "pl", )" + pl_2025 + "}", ymd(2025, 3, 4), false},
      {"county, region in other case", R"({"holidays": "pl", "region": "pl-sl", )" + pl_2025 + "}", ymd(2025, 3, 4),
       false},
      {"empty counties", R"({"holidays": "pl", "region": "PL-SL", )" + pl_2025 + "}", ymd(2025, 3, 5), false},
      {"no counties, with region", R"({"holidays": "pl", "region": "PL-SL", )" + pl_2025 + "}", ymd(2025, 3, 3), true},
      {"country DE, covered", R"({"holidays": "country", "country": "DE", "public": {"country": "DE",
          "fetchedOn": "2025-01-02", "years": {"2025": [{"date": "2025-10-03"}]}}})",
       ymd(2025, 10, 3), true},
      {"country DE, uncovered", R"({"holidays": "country", "country": "DE", "public": {"country": "DE",
          "fetchedOn": "2025-01-02", "years": {"2025": [{"date": "2025-10-03"}]}}})",
       ymd(2026, 1, 1), false},
      {"country pl in lower case", R"({"holidays": "country", "country": "pl", )" + pl_2025 + "}", ymd(2026, 1, 1),
       false},
      {"country PL", R"({"holidays": "country", "country": "PL"})", ymd(2026, 1, 1), true},
      {"country without code", R"({"holidays": "country"})", ymd(2026, 1, 1), false},
      {"public of another country", R"({"holidays": "country", "country": "CZ", )" + pl_2025 + "}", ymd(2025, 3, 3),
       false},
      {"mode PL in capitals", R"({"holidays": "PL"})", ymd(2026, 1, 1), false},
      {"days", R"({"holidays": "days", "days": ["2025-03-03"]})", ymd(2025, 3, 3), true},
      {"days, empty", R"({"holidays": "days", "days": []})", ymd(2025, 12, 25), false},
      {"days ignored by none", R"({"holidays": "none", "days": ["2025-03-03"]})", ymd(2025, 3, 3), false},
      {"w5 beats none", R"({"holidays": "none", "w5": {"days": ["2025-03-03", "2025-03-07"]}})", ymd(2025, 3, 7),
       true},
      {"w5 beats pl", R"({"holidays": "pl", "w5": {"days": ["2025-03-03"]}})", ymd(2025, 12, 25), false},
      {"empty w5 does not", R"({"holidays": "pl", "w5": {"days": []}})", ymd(2025, 12, 25), true},
  };
  for (const Case& c : cases) {
    const CalendarFile file = read_ok(c.text);
    EXPECT_EQ(is_holiday(calendar_from_file(file).holidays, c.day), c.holiday) << c.what;
  }
}

// Only a positive hours value is taken. Zero, a negative value or no value leaves hours_per_day
// empty, and working_hours_per_day then answers 8.
TEST(CalendarFile, HoursPerDay) {
  struct Case {
    const char* text;
    std::optional<double> hours;
  };
  const Case cases[] = {
      {R"({"workingTime": {"hours": 7.5}})", 7.5},
      {R"({"workingTime": {"hours": 8}})", 8.0},
      {R"({"workingTime": {"hours": 0}})", std::nullopt},
      {R"({"workingTime": {"hours": -1}})", std::nullopt},
      {R"({"workingTime": {"from": "09:00"}})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const Case& c : cases) {
    const Calendar calendar = calendar_from_file(read_ok(c.text));
    EXPECT_EQ(calendar.hours_per_day, c.hours) << c.text;
    // Installing for the iteration lets working_hours_per_day read this calendar; the earlier one
    // returns when the scope ends.
    ScopedCalendar installed{calendar};
    EXPECT_EQ(working_hours_per_day(), c.hours.value_or(8.0)) << c.text;
  }
}

TEST(CalendarFile, LoadingFromTheSharedFolder) {
  testing_support::TempDir shared;
  // Puts a known calendar in force, so the test can show that a failed load leaves it in place.
  ScopedCalendar start{Calendar{}};

  // No file: nothing to install, the calendar in force stays.
  EXPECT_EQ(store::load_calendar(shared.path()), CalendarFile{});
  // The record reader gives the same empty record for a missing file as for "{}". Only
  // load_calendar's empty optional tells the two apart.
  EXPECT_FALSE(load_calendar(shared.path()).has_value());

  shared.write("calendar.json", R"({"holidays": "none", "workingTime": {"hours": 6}})");
  auto loaded = load_calendar(shared.path());
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, (Calendar{6.0, NoHolidays{}}));
  // load_calendar only builds the calendar. Installing it is a separate step, and the later check
  // for 6 hours depends on it.
  install_calendar(*loaded);

  // Deleted afterwards: the built calendar stays in force.
  std::filesystem::remove(shared.path() / "calendar.json");
  EXPECT_FALSE(load_calendar(shared.path()).has_value());
  EXPECT_EQ(working_hours_per_day(), 6.0);

  // A file that does not read stands for no holidays at all and 8 hours.
  for (const std::string& text : {std::string("{}"), std::string("not json"), std::string("{\"days\": null}"),
                                 std::string("{\"holidays\": \"pl\"} \xff"), std::string("\"\xff\"")}) {
    shared.write("calendar.json", text);
    const auto built = load_calendar(shared.path());
    ASSERT_TRUE(built.has_value()) << text;
    // An empty record maps to no hours and NoHolidays, unlike a default Calendar, which carries
    // the built-in Polish rule.
    EXPECT_EQ(*built, (Calendar{std::nullopt, NoHolidays{}})) << text;
  }

  // Text that is not UTF-8 is a read error, not a parse error.
  shared.write("calendar.json", "{\"source\": \"\xc3\x28\"}");
  const auto bad = store::load_calendar(shared.path());
  ASSERT_FALSE(bad.has_value());
  // The invalid UTF-8 here sits inside a string value, and the store reports it as a read error
  // instead of a parse reason.
  EXPECT_EQ(bad.error().message, "stream did not contain valid UTF-8");
  // read_calendar_result turns the read error into the same empty record that an unparsable text
  // gives.
  EXPECT_EQ(read_calendar_result(bad), CalendarFile{});
}

}  // namespace
}  // namespace calendar

#include "platform/zone.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace platform {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

Instant utc(year_month_day day, nanoseconds time) { return Instant{sys_days{day}.time_since_epoch() + time}; }

std::string describe(const char* zone, year_month_day date, nanoseconds time) {
  return fmt::format("{} {:04}-{:02}-{:02} +{}s", zone, static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()), duration_cast<seconds>(time).count());
}

TEST(Zone, ScopedZoneReplacesAndRestores) {
  const std::string before = zone_name();
  {
    ScopedZone warsaw("Europe/Warsaw");
    EXPECT_TRUE(warsaw.known());
    EXPECT_EQ(zone_name(), "Europe/Warsaw");
    {
      ScopedZone santiago("America/Santiago");
      EXPECT_EQ(zone_name(), "America/Santiago");
    }
    EXPECT_EQ(zone_name(), "Europe/Warsaw");
  }
  EXPECT_EQ(zone_name(), before);
}

TEST(Zone, UnknownZoneIsUtc) {
  ScopedZone nowhere("Mars/Olympus_Mons");
  EXPECT_FALSE(nowhere.known());
  EXPECT_EQ(utc_offset(utc(2025y / July / 1, 12h)), 0s);
}

// Only files of the zone database are zones: not its folders, its tables,
// its "posix" and "right" copies, nor a path that climbs out and back.
TEST(Zone, WhichNamesAreZones) {
  struct Case {
    const char* name;
    bool known;
  };
  const Case cases[] = {
      {"Europe/Warsaw", true},   {"Poland", true},          {"Etc/GMT+5", true},
      {"posixrules", false},     {"Europe", false},         {"zone.tab", false},
      {"tzdata.zi", false},      {"leapseconds", false},    {"Factory", false},
      {"posix/Europe/Warsaw", false}, {"right/Europe/Warsaw", false}, {"Europe/../Europe/Warsaw", false},
      {"Europe//Warsaw", false}, {"/Europe/Warsaw", false}, {"europe/warsaw", false},
      {"", false},
  };
  for (const Case& c : cases) {
    ScopedZone zone(c.name);
    EXPECT_EQ(zone.known(), c.known) << c.name;
    EXPECT_EQ(zone_name(), c.known ? std::string(c.name) : "Etc/UTC") << c.name;
  }
}

// A zone is read from its own file alone, once.
TEST(Zone, ReadsOnlyItsOwnFile) {
  OpenCounter counter;
  {
    ScopedZone chatham("Pacific/Chatham");
    EXPECT_EQ(utc_offset(utc(2025y / July / 1, 0h)), 12h + 45min);
  }
  ScopedZone again("Pacific/Chatham");
  EXPECT_EQ(utc_offset(utc(2025y / January / 1, 0h)), 13h + 45min);
  EXPECT_EQ(counter.take(), (std::map<std::string, int>{{"/usr/share/zoneinfo/Pacific/Chatham", 1}}));
}

TEST(Zone, TzValues) {
  struct Case {
    const char* tz;
    std::string zone;
  };
  const Case cases[] = {
      {"Europe/Warsaw", "Europe/Warsaw"},
      {":America/Santiago", "America/Santiago"},
      {"/usr/share/zoneinfo/Europe/Warsaw", "Europe/Warsaw"},
      {":/usr/share/zoneinfo/America/Santiago", "America/Santiago"},
      {"", "Etc/UTC"},
      {":", "Etc/UTC"},
      {"No/Such_Zone", "Etc/UTC"},
  };
  for (const Case& c : cases) EXPECT_EQ(zone_name_for_tz(c.tz), c.zone) << c.tz;
  // Unset TZ is the system's zone; whichever it is, it is a known one.
  EXPECT_FALSE(zone_name_for_tz(nullptr).empty());
}

// Instants around clock changes, read on the local wall clock.
TEST(Zone, ToLocalAcrossClockChanges) {
  struct Case {
    const char* zone;
    Instant instant;
    year_month_day date;
    nanoseconds time;
  };
  const Case cases[] = {
      // Warsaw springs forward at 01:00 UTC on 2025-03-30: 01:59:59 CET, then 03:00 CEST.
      {"Europe/Warsaw", utc(2025y / March / 30, 59min + 59s), 2025y / March / 30, 1h + 59min + 59s},
      {"Europe/Warsaw", utc(2025y / March / 30, 1h), 2025y / March / 30, 3h},
      // Late evening UTC is the next day in Warsaw.
      {"Europe/Warsaw", utc(2025y / December / 31, 23h + 30min), 2026y / January / 1, 30min},
      // Santiago skips its midnight on 2025-09-07: 23:59:59 -04, then 01:00 -03.
      {"America/Santiago", utc(2025y / September / 7, 3h + 59min + 59s), 2025y / September / 6, 23h + 59min + 59s},
      {"America/Santiago", utc(2025y / September / 7, 4h), 2025y / September / 7, 1h},
      // Santiago falls back at local midnight on 2025-04-06: 23:59:59 -03, then 23:00 -04 again.
      {"America/Santiago", utc(2025y / April / 6, 2h + 59min + 59s), 2025y / April / 5, 23h + 59min + 59s},
      {"America/Santiago", utc(2025y / April / 6, 3h), 2025y / April / 5, 23h},
      {"America/Santiago", utc(2025y / April / 6, 4h), 2025y / April / 6, 0h},
      // Nanoseconds survive.
      {"America/Santiago", utc(2025y / January / 1, 12h + 123456789ns), 2025y / January / 1, 9h + 123456789ns},
  };
  for (const Case& c : cases) {
    ScopedZone zone(c.zone);
    const LocalDateTime got = to_local(c.instant);
    EXPECT_EQ(got.date, c.date) << c.zone << " " << c.instant.time_since_epoch().count();
    EXPECT_EQ(got.time, c.time) << c.zone << " " << c.instant.time_since_epoch().count();
    EXPECT_EQ(local_date(c.instant), c.date);
  }
}

// Local days and times back to instants: a skipped time is none, a repeated
// one its earlier instant; a day starts at its first instant.
TEST(Zone, ToInstantAndStartOfDayAcrossClockChanges) {
  struct Case {
    const char* zone;
    year_month_day date;
    nanoseconds time;
    std::optional<Instant> expected;
    Instant day_start;
  };
  const Case cases[] = {
      {"Europe/Warsaw", 2025y / January / 15, 12h, utc(2025y / January / 15, 11h), utc(2025y / January / 14, 23h)},
      {"Europe/Warsaw", 2025y / July / 15, 0h, utc(2025y / July / 14, 22h), utc(2025y / July / 14, 22h)},
      {"Europe/Warsaw", 2025y / March / 30, 2h + 30min, std::nullopt, utc(2025y / March / 29, 23h)},  // in the gap
      {"Europe/Warsaw", 2025y / March / 30, 3h, utc(2025y / March / 30, 1h), utc(2025y / March / 29, 23h)},
      {"Europe/Warsaw", 2025y / October / 26, 2h + 30min, utc(2025y / October / 26, 30min),  // repeated
       utc(2025y / October / 25, 22h)},
      // Santiago skips its midnight on 2025-09-07: the day starts at 01:00 -03.
      {"America/Santiago", 2025y / September / 7, 0h, std::nullopt, utc(2025y / September / 7, 4h)},
      {"America/Santiago", 2025y / September / 7, 30min, std::nullopt, utc(2025y / September / 7, 4h)},
      {"America/Santiago", 2025y / September / 7, 1h, utc(2025y / September / 7, 4h), utc(2025y / September / 7, 4h)},
      {"America/Santiago", 2025y / September / 8, 0h, utc(2025y / September / 8, 3h), utc(2025y / September / 8, 3h)},
      // It falls back at midnight on 2025-04-06: 23:00 to 23:59 of the 5th come twice.
      {"America/Santiago", 2025y / April / 5, 23h + 30min, utc(2025y / April / 6, 2h + 30min),
       utc(2025y / April / 5, 3h)},
      {"America/Santiago", 2025y / April / 6, 0h, utc(2025y / April / 6, 4h), utc(2025y / April / 6, 4h)},
      // Havana repeats its midnight on 2025-11-02: the first one counts.
      {"America/Havana", 2025y / November / 2, 0h, utc(2025y / November / 2, 4h), utc(2025y / November / 2, 4h)},
  };
  for (const Case& c : cases) {
    ScopedZone zone(c.zone);
    const std::string what = fmt::format("{} {}-{}-{} +{}min", c.zone, static_cast<int>(c.date.year()),
                                         static_cast<unsigned>(c.date.month()), static_cast<unsigned>(c.date.day()),
                                         duration_cast<minutes>(c.time).count());
    EXPECT_EQ(to_instant(c.date, c.time), c.expected) << what;
    EXPECT_EQ(start_of_day(c.date), c.day_start) << what;
  }
}

// Past the changes the zone files list (2037 in Debian's), the yearly rule at
// the end of each file goes on: Warsaw changes on the last Sundays of March
// and October, Santiago at the midnight after the first Saturdays of
// September and April.
TEST(Zone, ClockChangesAfterTheListedOnes) {
  struct Instants {
    const char* zone;
    Instant instant;
    seconds offset;
    year_month_day date;
    nanoseconds time;
  };
  const Instants instants[] = {
      {"Europe/Warsaw", utc(2040y / July / 1, 12h), 2h, 2040y / July / 1, 14h},
      {"Europe/Warsaw", utc(2040y / July / 1, 22h + 30min), 2h, 2040y / July / 2, 30min},
      {"Europe/Warsaw", utc(2040y / January / 15, 23h + 30min), 1h, 2040y / January / 16, 30min},
      {"Europe/Warsaw", utc(2038y / March / 28, 59min + 59s), 1h, 2038y / March / 28, 1h + 59min + 59s},
      {"Europe/Warsaw", utc(2038y / March / 28, 1h), 2h, 2038y / March / 28, 3h},
      {"Europe/Warsaw", utc(2040y / October / 28, 30min), 2h, 2040y / October / 28, 2h + 30min},
      {"Europe/Warsaw", utc(2040y / October / 28, 1h + 30min), 1h, 2040y / October / 28, 2h + 30min},
      {"Europe/Warsaw", utc(2100y / July / 1, 0h), 2h, 2100y / July / 1, 2h},
      {"America/Santiago", utc(2040y / July / 1, 12h), -4h, 2040y / July / 1, 8h},
      {"America/Santiago", utc(2040y / January / 1, 2h + 30min), -3h, 2039y / December / 31, 23h + 30min},
      {"America/Santiago", utc(2040y / September / 2, 3h + 59min + 59s), -4h, 2040y / September / 1,
       23h + 59min + 59s},
      {"America/Santiago", utc(2040y / September / 2, 4h), -3h, 2040y / September / 2, 1h},
      {"America/Santiago", utc(2040y / April / 8, 2h + 30min), -3h, 2040y / April / 7, 23h + 30min},
      {"America/Santiago", utc(2040y / April / 8, 3h + 30min), -4h, 2040y / April / 7, 23h + 30min},
      {"Asia/Tokyo", utc(2040y / July / 1, 20h), 9h, 2040y / July / 2, 5h},
  };
  for (const Instants& c : instants) {
    ScopedZone zone(c.zone);
    const std::string what = fmt::format("{} {}", c.zone, c.instant.time_since_epoch().count());
    EXPECT_EQ(utc_offset(c.instant), c.offset) << what;
    EXPECT_EQ(to_local(c.instant), (LocalDateTime{c.date, c.time})) << what;
  }

  struct Locals {
    const char* zone;
    year_month_day date;
    nanoseconds time;
    std::vector<Instant> readings;
    std::optional<Instant> day_start;
  };
  const Locals locals[] = {
      {"Europe/Warsaw", 2038y / March / 28, 2h + 30min, {}, utc(2038y / March / 27, 23h)},
      {"Europe/Warsaw", 2038y / March / 28, 3h, {utc(2038y / March / 28, 1h)}, utc(2038y / March / 27, 23h)},
      {"Europe/Warsaw", 2040y / October / 28, 2h + 30min, {utc(2040y / October / 28, 30min), utc(2040y / October / 28, 1h + 30min)},
       utc(2040y / October / 27, 22h)},
      {"Europe/Warsaw", 2040y / July / 2, 30min, {utc(2040y / July / 1, 22h + 30min)}, utc(2040y / July / 1, 22h)},
      {"America/Santiago", 2040y / September / 2, 30min, {}, utc(2040y / September / 2, 4h)},
      {"America/Santiago", 2040y / April / 7, 23h + 30min, {utc(2040y / April / 8, 2h + 30min), utc(2040y / April / 8, 3h + 30min)},
       utc(2040y / April / 7, 3h)},
      {"America/Santiago", 2099y / December / 24, 12h, {utc(2099y / December / 24, 15h)}, utc(2099y / December / 24, 3h)},
      {"Asia/Tokyo", 2040y / March / 25, 2h + 30min, {utc(2040y / March / 24, 17h + 30min)}, utc(2040y / March / 24, 15h)},
  };
  for (const Locals& c : locals) {
    ScopedZone zone(c.zone);
    const std::string what = describe(c.zone, c.date, c.time);
    EXPECT_EQ(local_instants(c.date, c.time), c.readings) << what;
    const std::optional<Instant> first =
        c.readings.empty() ? std::nullopt : std::optional<Instant>(c.readings.front());
    EXPECT_EQ(to_instant(c.date, c.time), first) << what;
    EXPECT_EQ(start_of_day(c.date), c.day_start) << what;
  }
}

// The C library applies the same rules; instant by instant and local time by
// local time, both must agree up to 2100.
class WithTz {
 public:
  explicit WithTz(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~WithTz() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  WithTz(const WithTz&) = delete;
  WithTz& operator=(const WithTz&) = delete;

 private:
  std::optional<std::string> previous_;
};

// What the C library gives for a local time: the instants that mktime finds
// with and without summer time and that read back as the same wall clock.
std::vector<Instant> c_library_instants(year_month_day date, seconds time) {
  std::vector<Instant> out;
  for (int summer : {0, 1}) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(date.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    tm.tm_hour = static_cast<int>(time.count() / 3600);
    tm.tm_min = static_cast<int>(time.count() / 60 % 60);
    tm.tm_sec = static_cast<int>(time.count() % 60);
    tm.tm_isdst = summer;
    const std::tm asked = tm;
    const std::time_t t = std::mktime(&tm);
    std::tm back{};
    localtime_r(&t, &back);
    if (back.tm_year != asked.tm_year || back.tm_mon != asked.tm_mon || back.tm_mday != asked.tm_mday ||
        back.tm_hour != asked.tm_hour || back.tm_min != asked.tm_min || back.tm_sec != asked.tm_sec) {
      continue;
    }
    const Instant instant{seconds{t}};
    if (std::ranges::find(out, instant) == out.end()) out.push_back(instant);
  }
  std::ranges::sort(out);
  return out;
}

// The C library's offset at noon UTC of `day`, in seconds.
long c_library_offset(sys_days day) {
  const std::time_t raw = (sys_seconds{day} + 12h).time_since_epoch().count();
  std::tm tm{};
  localtime_r(&raw, &tm);
  return tm.tm_gmtoff;
}

TEST(Zone, AgreesWithTheCLibraryTo2100) {
  struct Case {
    const char* zone;
    int skipped;   // probed local times that the clock skips
    int repeated;  // and that it shows twice
  };
  // 76 years of one change each way; the hour each change skips or repeats
  // is probed at :00 and at :30.
  const Case cases[] = {
      {"Europe/Warsaw", 76 * 2, 76 * 2},
      {"America/Santiago", 76 * 2, 76 * 2},
      {"Asia/Tokyo", 0, 0},
      // Winter time as the changed-to offset, changes written at -1:00 and at 26:00.
      {"Europe/Dublin", 76 * 2, 76 * 2},
      {"America/Nuuk", 76 * 2, 76 * 2},
      {"Asia/Jerusalem", 76 * 2, 76 * 2},
  };
  for (const Case& c : cases) {
    ScopedZone zone(c.zone);
    WithTz tz(c.zone);
    int mismatches = 0;
    // Every hour from 2025 to 2100, as the wall clock shows it.
    for (sys_seconds t{sys_days{2025y / January / 1}}; t < sys_days{2101y / January / 1}; t += 1h) {
      const std::time_t raw = t.time_since_epoch().count();
      std::tm tm{};
      localtime_r(&raw, &tm);
      const year_month_day date{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                                day{static_cast<unsigned>(tm.tm_mday)}};
      const LocalDateTime expected{date, hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec}};
      const Instant instant{t};
      if (utc_offset(instant) != seconds{tm.tm_gmtoff} || to_local(instant) != expected) {
        if (++mismatches <= 5) ADD_FAILURE() << c.zone << " instant " << raw;
      }
    }
    // Every day's small hours and evening, where the changes fall.
    int skipped = 0;
    int repeated = 0;
    for (sys_days d{2025y / January / 1}; d < sys_days{2101y / January / 1}; d += days{1}) {
      const long before = c_library_offset(d - days{1});
      const long after = c_library_offset(d + days{2});
      const std::initializer_list<seconds> probes = {0h, 30min, 1h, 1h + 30min, 2h, 2h + 30min, 3h, 23h, 23h + 30min};
      for (seconds time : probes) {
        // mktime is slow; away from a change the offset of the days around tells it all.
        const std::vector<Instant> expected =
            before == after ? std::vector<Instant>{Instant{(d + time).time_since_epoch() - seconds{before}}}
                            : c_library_instants(year_month_day{d}, time);
        const std::vector<Instant> got = local_instants(year_month_day{d}, time);
        if (expected.empty()) ++skipped;
        if (expected.size() == 2) ++repeated;
        if (got != expected) {
          if (++mismatches <= 10) ADD_FAILURE() << describe(c.zone, year_month_day{d}, time);
        }
      }
    }
    EXPECT_EQ(skipped, c.skipped) << c.zone;
    EXPECT_EQ(repeated, c.repeated) << c.zone;
  }
}

// Instant holds 1677-09-21T00:12:43.145224192Z to 2262-04-11T23:47:16.854775807Z;
// a local time outside that range has no instant, and nothing wraps.
TEST(Zone, EdgesOfTheInstantRange) {
  struct Case {
    const char* zone;
    year_month_day date;
    nanoseconds time;
    std::optional<Instant> expected;
  };
  const Case cases[] = {
      {"Etc/UTC", 1677y / September / 21, 12min + 43s + 145224192ns, Instant::min()},
      {"Etc/UTC", 1677y / September / 21, 12min + 43s + 145224191ns, std::nullopt},
      {"Etc/UTC", 2262y / April / 11, 23h + 47min + 16s + 854775807ns, Instant::max()},
      {"Etc/UTC", 2262y / April / 11, 23h + 47min + 16s + 854775808ns, std::nullopt},
      {"Europe/Warsaw", 2262y / April / 12, 1h + 47min + 16s + 854775807ns, Instant::max()},
      {"Europe/Warsaw", 2262y / April / 12, 1h + 47min + 17s, std::nullopt},
      {"Europe/Warsaw", 2262y / April / 11, 12h, utc(2262y / April / 11, 10h)},
      {"Europe/Warsaw", 1y / January / 1, 0h, std::nullopt},
      {"Europe/Warsaw", 1600y / January / 1, 0h, std::nullopt},
      {"Europe/Warsaw", 2300y / January / 1, 0h, std::nullopt},
      {"Europe/Warsaw", 9999y / December / 31, 23h + 59min + 59s, std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedZone zone(c.zone);
    const std::string what = describe(c.zone, c.date, c.time);
    EXPECT_EQ(to_instant(c.date, c.time), c.expected) << what;
    EXPECT_EQ(local_instants(c.date, c.time).size(), c.expected ? 1u : 0u) << what;
  }

  ScopedZone warsaw("Europe/Warsaw");
  EXPECT_EQ(start_of_day(2262y / April / 11), utc(2262y / April / 10, 22h));
  EXPECT_EQ(start_of_day(2262y / April / 13), std::nullopt);
  EXPECT_EQ(start_of_day(9999y / December / 31), std::nullopt);
  // The wall clock at the last instant is past it in UTC terms, and reads right.
  EXPECT_EQ(to_local(Instant::max()), (LocalDateTime{2262y / April / 12, 1h + 47min + 16s + 854775807ns}));
  EXPECT_EQ(utc_offset(Instant::max()), 2h);
  ScopedZone utc_zone("Etc/UTC");
  EXPECT_EQ(to_local(Instant::min()), (LocalDateTime{1677y / September / 21, 12min + 43s + 145224192ns}));
  EXPECT_EQ(start_of_day(1677y / September / 21), std::nullopt);
  EXPECT_EQ(start_of_day(1677y / September / 22), utc(1677y / September / 22, 0h));
}

TEST(Zone, UtcOffsetAndToday) {
  ScopedZone zone("America/Santiago");
  EXPECT_EQ(utc_offset(utc(2025y / January / 10, 0h)), -3h);
  EXPECT_EQ(utc_offset(utc(2025y / July / 10, 0h)), -4h);
  // 02:00 UTC on 1 March is still 28 February in Santiago.
  ScopedClock clock(utc(2025y / March / 1, 2h));
  EXPECT_EQ(today(), 2025y / February / 28);
}

}  // namespace
}  // namespace platform

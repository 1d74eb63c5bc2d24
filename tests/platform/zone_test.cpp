#include "platform/zone.h"

#include <chrono>
#include <optional>
#include <string>

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

Instant utc(year_month_day day, nanoseconds time) { return Instant{sys_days{day}.time_since_epoch() + time}; }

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

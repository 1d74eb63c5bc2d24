// A tool world whose cache is made in a few lines with the cache builder,
// for the screens that compute from the team's tickets:
//
//   ScreenWorld world;
//   world.cache.issues[7] = Ticket(7).assigned(1);
//   world.save();  // cache.json, instance.json
//   EXPECT_EQ(world.screen(R"({"kind":"plan"})"), compact(R"({ ... })"));
//
// The clock is fixed at `now` and the zone at UTC unless a test says
// otherwise; the calendar has no holidays. Header-only.
#pragma once

#include <string>
#include <string_view>

#include "calendar/calendar.h"
#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/tool_world.h"
#include "velloran/cache_records.h"

namespace testing_support {

inline constexpr std::string_view kScreenBase = "https://tracker.example.com";
inline constexpr std::string_view kScreenFetched = "2025-03-12T08:00:00Z";

struct ScreenWorld : ToolWorld {
  calendar::ScopedCalendar no_holidays{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};
  platform::ScopedZone zone;
  platform::ScopedClock clock;
  cache::LoadedData cache;

  explicit ScreenWorld(const char* now = "2025-03-12T12:00:00Z", std::string_view zone_name = "Etc/UTC")
      : zone(zone_name), clock(std::chrono::time_point_cast<platform::Instant::duration>(*calendar::parse_date(now))) {
    cache.fetchedAt = std::string(kScreenFetched);
    cache.baseUrl = std::string(kScreenBase);
    cache.me = cache::Me{1, "anna", "Anna Nowak"};
    cache.openStatusIds = {1, 2, 3};
    cache.lookups.statuses = {{1, "New"}, {2, "In progress"}, {3, "Resolved"}, {5, "Closed"}};
    cache.lookups.resolved_status_id = 3;
    cache.lookups.closed_status_ids = std::set<std::uint64_t>{5};
    shared.write("instance.json", R"({"url": "https://tracker.example.com", "kind": "redmine"})");
    data.write("agents.json", R"({"level":"full"})");
  }

  void save() const { data.write("cache.json", json::write_compact(json::to_value(cache))); }

  // on_screen with this view, shown as ToolWorld::call shows it.
  std::string screen(std::string_view view) {
    save();
    return call("on_screen", std::string(R"({"view":)") + std::string(view) + "}");
  }
};

// The compact text of one key of a reply, "absent" without it, or the reply
// itself when it is no object (a refusal).
inline std::string reply_key(const std::string& reply, std::string_view key) {
  auto value = json::parse(reply);
  const json::Object* object = value ? value->as_object() : nullptr;
  if (object == nullptr) return reply;
  const json::Value* found = object->find(key);
  return found == nullptr ? std::string("absent") : json::write_compact(*found);
}

}  // namespace testing_support

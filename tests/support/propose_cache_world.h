// A world for the propose tools: a tool world (support/tool_world.h)
// connected to its ticket server, with the clock fixed on Monday
// 2025-03-10 10:00 in Warsaw, a calendar without holidays, a team of two
// and a cache built from tickets in a line each:
//
//   ProposeCacheWorld world;
//   world.tickets({Ticket(7).estimate(4), Ticket(8)});
//   EXPECT_EQ(world.call("propose_estimate", R"({"issueId":7,"hours":2,"why":"w"})"), ...);
//   EXPECT_EQ(world.proposals_file(), "");   // nothing written
//
// Header-only, for the test programs that link the team layer.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "json/datetime.h"
#include "json/record.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/zone.h"
#include "proposals/proposals_file.h"
#include "support/cache_builder.h"
#include "support/tool_world.h"

namespace testing_support {

struct ProposeCacheWorld : ToolWorld {
  platform::ScopedClock clock{*json::DateTime::parse("2025-03-10T09:00:00Z")->instant()};
  platform::ScopedZone zone{"Europe/Warsaw"};
  calendar::ScopedCalendar calendar{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};
  cache::LoadedData cache;

  ProposeCacheWorld() {
    shared.write("instance.json", R"({"url":"https://tracker.example.com","kind":"redmine"})");
    data.write("team.json", R"({"people":[{"id":5,"name":"Anna Nowak","login":"anowak","roles":[]},
                                          {"id":6,"name":"Jan Kowalski","login":"jkowalski","roles":[]}]})");
    cache.fetchedAt = "2025-03-10T08:00:00Z";
    cache.lookups.statuses = {{1, "New"}, {2, "In progress"}, {3, "Done"}};
    cache.lookups.priorities = {{1, "Low"}, {2, "Normal"}, {3, "Urgent"}};
    cache.openStatusIds = {1, 2};
  }

  // Replaces the cache's tickets and writes `cache.json`.
  void tickets(std::initializer_list<cache::Issue> list) {
    cache.issues.clear();
    for (const cache::Issue& t : list) cache.issues.emplace(t.id, t);
    save_cache();
  }
  void save_cache() { data.write("cache.json", json::write_pretty(json::to_value(cache))); }

  // `proposals.json` as it stands; empty when there is none.
  [[nodiscard]] std::string proposals_file() const {
    const auto path = shared.path() / "proposals.json";
    if (!std::filesystem::exists(path)) return {};
    auto text = platform::read_file(path);
    return text ? *text : std::string("unreadable");
  }
  // The pending proposals, each written as the file writes it, compact.
  [[nodiscard]] std::vector<std::string> pending() const {
    std::vector<std::string> out;
    auto list = proposals::load_pending(shared.path());
    if (!list) {
      ADD_FAILURE() << list.error();
      return out;
    }
    for (const proposals::Proposal& p : *list) out.push_back(json::write_compact(proposals::proposal_to_value(p)));
    return out;
  }
};

}  // namespace testing_support

// The world of the propose_ tools' tests: the folders of
// tests/fixtures/propose_tools, the clock fixed at Monday 2026-03-02
// 09:00:30 UTC (10:00:30 in Warsaw), and a sleep that takes no time.
//
// The fixture: the user Anna Nowak (1); teammates Piotr Zieliński (2,
// Person-1) and Ewa Kowalczyk (3, Person-2); Bartłomiej
// Wiśniewski-Grzybowski (4, Person-3) seen only in the cache. Tickets #4242
// (a phone number in its subject) and #4243 of project 10 "Portal klienta"
// are cached; #5001 of project 20 "Aplikacja mobilna" was fetched on
// demand. The saved week logs 6 h on Monday, 8 h on Tuesday and 7.5 h on
// Wednesday, of usual 8 h days. No proposal is pending.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/zone.h"
#include "support/tool_world.h"

namespace testing_support {

inline const platform::Instant kProposeNow = platform::Instant{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}} +
                                              std::chrono::hours{9} + std::chrono::seconds{30};

struct ProposeWorld {
  ToolWorld world{"propose_tools"};
  platform::ScopedClock clock{kProposeNow};
  platform::ScopedZone zone{"Europe/Warsaw"};
  platform::ScopedSleeper sleeper;

  std::string call(std::string_view name, std::string_view arguments) { return world.call(name, arguments); }

  // proposals.json in compact JSON; empty while there is none.
  [[nodiscard]] std::string proposals() const {
    if (!std::filesystem::exists(world.shared.path() / "proposals.json")) return {};
    return compact(world.shared.read("proposals.json"));
  }
};

}  // namespace testing_support

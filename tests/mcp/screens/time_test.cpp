#include "mcp/screens/time_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

void write_week(ToolWorld& world) {
  world.data.write("timesheets.json", R"([{"sheet":{"monday":"2026-03-02","days":[],"entries":[
      {"id":11,"issueId":101,"projectName":"Portal klienta","activityId":9,"activityName":"Development",
       "hours":1.5,"spentOn":"2026-03-02","comments":"tel. 600700800"},
      {"id":12,"projectName":"Wewnętrzne","activityId":8,"activityName":"Spotkanie",
       "hours":2,"spentOn":"2026-03-03","comments":""}],
    "tickets":{"101":{"subject":"Klient","project":"Portal klienta"}},"recent":[],"defaultActivityId":9},
    "savedAt":"2026-03-04T17:00:00+01:00"}])");
  // One change of this week, one of the week before.
  world.data.write("time-queue.json", R"({"next":3,"changes":[
      {"id":1,"monday":"2026-03-02","key":"101:11","change":{"kind":"set","entry_id":11,"hours":3}},
      {"id":2,"monday":"2026-02-23","key":"101:5","change":{"kind":"delete","entry_id":12}}]})");
}

const std::string kEntry11 =
    R"({"issueId":101,"subject":"Klient","project":"Portal klienta","activity":"Development","day":"2026-03-02",)"
    R"("hours":3.0)";
const std::string kEntry12 =
    R"({"issueId":null,"subject":null,"project":"Wewnętrzne","activity":"Spotkanie","day":"2026-03-03","hours":2.0})";

std::string time_reply(const std::string& entries, const std::string& day) {
  return compact(R"({"monday":"2026-03-02","day":)" + day + R"(,"entries":[)" + entries +
                 R"(],"entriesMore":0,"pending":1,"failed":0,"asOf":"2026-03-04T17:00:00+01:00","usualDay":null,)"
                 R"("screen":"time","fetchedAt":"2025-12-12T08:45:00+01:00"})");
}

TEST(TimeScreen, TheSavedWeekWithItsQueuedChanges) {
  ToolWorld world("read_tools");
  write_week(world);
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"time","monday":"2026-03-02","day":"2026-03-03"}})"),
            time_reply(kEntry11 + R"(,"comment":"tel. [phone 1]"},)" + kEntry12, R"("2026-03-03")"));
}

TEST(TimeScreen, MetadataLeavesTheCommentsOut) {
  ToolWorld world("read_tools");
  write_week(world);
  world.data.write("agents.json", R"({"level":"metadata"})");
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"time","monday":"2026-03-02"}})"),
            time_reply(kEntry11 + "}," + kEntry12, "null"));
}

TEST(TimeScreen, AWeekWithoutASavedCopyIsRefused) {
  ToolWorld world("read_tools");
  write_week(world);
  for (const char* monday : {"2026-03-09", "2026-03-03"})
    EXPECT_EQ(world.call("on_screen", std::string(R"({"view":{"kind":"time","monday":")") + monday + R"("}})"),
              "error: Velloran keeps no saved copy of this week on this computer; it can be read only on the My time "
              "screen in Velloran.")
        << monday;
}

}  // namespace

/*
 * Tests the search screen through the on_screen tool of a ToolWorld. The view's ids are looked up
 * in the cache: cached tickets become rows in the view's order, and uncached ids are listed under
 * notCached. The query comes back trimmed and masked, and only the first twenty ids are
 * considered.
 */
#include "mcp/screens/search_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

// The expected row for ticket 101, whose subject in the tool world already holds a masked phone
// number.
const std::string kRow101 =
    R"({"id":101,"subject":"Klient prosi o kontakt, tel. [phone 1]","project":"Portal klienta",)"
    R"("status":"W realizacji","assignee":"the user"})";

// Builds the expected reply in its exact key order, with the query placed as given.
std::string reply(const std::string& query, const std::string& tickets, const std::string& not_cached) {
  return compact(R"({"query":")" + query + R"(","tickets":[)" + tickets + R"(],"notCached":[)" + not_cached +
                 R"(],"screen":"search","fetchedAt":"2025-12-12T08:45:00+01:00"})");
}

TEST(SearchScreen, RepeatsAndMissingTicketsKeepTheViewsOrder) {
  ToolWorld world("read_tools");
  // The query is trimmed, the repeated 101 appears twice in place, and the uncached 5 goes to
  // notCached.
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"search","query":" kontakt ","ids":[101,5,101]}})"),
            reply("kontakt", kRow101 + "," + kRow101, "5"));
}

TEST(SearchScreen, LabelsAndMasking) {
  ToolWorld world("read_tools");
  // 105: a teammate; 106: nobody; the query names a teammate.
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"search","query":"Piotr Zieliński","ids":[105,106]}})"),
            reply("Person-1",
                  R"({"id":105,"subject":"Aplikacja się zawiesza przy płatności","project":"Aplikacja mobilna",)"
                  R"("status":"Nowy","assignee":"Person-2"},)"
                  R"({"id":106,"subject":"Zgłoszenie: logowanie nie działa","project":"Aplikacja mobilna",)"
                  R"("status":"Nowy","assignee":null})",
                  ""));
  // A view with no query and no ids still gives the empty query and empty lists rather than an
  // error.
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"search"}})"), reply("", "", ""));
}

TEST(SearchScreen, LooksAtTheFirstTwentyIdsOnly) {
  ToolWorld world("read_tools");
  std::string ids, not_cached;
  for (int i = 1; i <= 25; ++i) {
    ids += (i > 1 ? "," : "") + std::to_string(i);
    // Only ids 1 to 20 are expected in notCached; ids 21 to 25 appear nowhere in the reply.
    if (i <= 20) not_cached += (i > 1 ? "," : "") + std::to_string(i);
  }
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"search","ids":[)" + ids + "]}}"), reply("", "", not_cached));
}

}  // namespace

/*
 * Tests the proposals screen through the on_screen tool of a ToolWorld, covering an empty store, a
 * stored list trimmed to 30 rows with the open proposal echoed back, and a malformed file whose
 * read error becomes the whole reply.
 */
#include "mcp/screens/proposals_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "json/reader.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

// The stored form has no assignee fields, and the reply adds assigneeId and assignee as null.
std::string proposal(int id) {
  return R"({"id":)" + std::to_string(id) +
         R"(,"createdAt":"2025-12-09T09:00:00Z","source":"agent","issueId":0,"subject":"Web","why":"Too big",)"
         R"("kind":"newIssue","projectId":1,"project":"Web","title":"Split","description":"","parent":false})";
}

TEST(ProposalsScreen, NothingPending) {
  ToolWorld world("read_tools");
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"proposals"}})"),
            compact(R"({"fetchedAt":"2025-12-12T08:45:00+01:00","language":"en","proposals":[],"history":{},)"
                    R"("proposalsMore":0,"viewing":null,"screen":"proposals"})"));
}

TEST(ProposalsScreen, TheListIsFittedAndTheOpenProposalSaidBack) {
  ToolWorld world("read_tools");
  std::string list;
  // Ids 1 to 45 are joined with commas, so the file holds 45 proposals.
  for (int id = 1; id <= 45; ++id) list += (id > 1 ? "," : "") + proposal(id);
  world.shared.write("proposals.json", R"({"next":46,"list":[)" + list + "]}");
  auto value = json::parse(world.call("on_screen", R"({"view":{"kind":"proposals","viewing":7}})"));
  ASSERT_TRUE(value.has_value());
  const auto& rows = *value->find("proposals")->as_array();
  // Only 30 rows are shown, and proposalsMore counts the other 15.
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(json::write_compact(rows[0]),
            compact(R"({"id":1,"createdAt":"2025-12-09T09:00:00Z","source":"agent","issueId":0,"subject":"Web",)"
                    R"("why":"Too big","kind":"newIssue","projectId":1,"project":"Web","title":"Split",)"
                    R"("description":"","assigneeId":null,"assignee":null,"parent":false})"));
  EXPECT_EQ(*value->find("proposalsMore")->as_uint(), 15u);
  EXPECT_EQ(*value->find("viewing")->as_uint(), 7u);
  std::string keys;
  // Walking the object checks the key order as well, with viewing just before screen.
  for (const auto& [key, member] : *value->as_object()) keys += key + " ";
  EXPECT_EQ(keys, "fetchedAt language proposals history proposalsMore viewing screen ");
}

TEST(ProposalsScreen, TheToolsRefusalIsTheAnswer) {
  ToolWorld world("read_tools");
  // A string id cannot be read as a proposal, so the tool refuses the file.
  world.shared.write("proposals.json", R"({"next":1,"list":[{"id":"x"}]})");
  const std::string reply = world.call("on_screen", R"({"view":{"kind":"proposals"}})");
  // rfind from position 0 checks only that the reply starts with the file error, without pinning
  // the parser's message.
  EXPECT_EQ(reply.rfind("error: The proposals file can't be read: ", 0), 0u) << reply;
}

}  // namespace

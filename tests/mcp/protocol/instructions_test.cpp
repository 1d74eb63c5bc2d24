// The golden files of the end-to-end tests cover the texts a client can
// reach; these cover what no setting can reach yet.
#include "mcp/protocol/instructions.h"

#include <gtest/gtest.h>

namespace {

TEST(Instructions, MemoryParagraphComesLastAfterOneSpace) {
  mcp::InstructionInputs inputs;
  std::string without = mcp::compose_instructions(inputs);
  inputs.memory = true;
  std::string with = mcp::compose_instructions(inputs);
  ASSERT_TRUE(with.starts_with(without + " You can keep a memory of this user across chats in this panel."));
  EXPECT_TRUE(with.ends_with("Save quietly: Velloran shows the user each change, so do not mention it in your answer."));
}

TEST(Instructions, EveryServerWordGapFollowsTheKind) {
  mcp::InstructionInputs inputs;
  inputs.redmine = true;
  std::string text = mcp::compose_instructions(inputs);
  EXPECT_EQ(text.find("Easy8"), std::string::npos);
  EXPECT_NE(text.find("When you list Redmine tickets for the user"), std::string::npos);
}

}  // namespace

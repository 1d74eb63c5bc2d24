/*
 * Tests how the on_screen tool reads its view argument. Through the tool, a malformed view is
 * refused with a fixed prefix followed by the reader's message, while a Person-N token that can't
 * be used gives its own error without that prefix. A key beside the view is refused as invalid
 * params. Called directly, resolve_view turns each accepted form (an object, a positional array,
 * or a single-key map for a plain variant) into a view whose written value fills in defaults and
 * replaces tokens with person ids.
 */
#include "mcp/call/screen_view.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/reader.h"
#include "mcp/call/context.h"
#include "mcp/rows/records.h"
#include "support/tool_world.h"

namespace {

using testing_support::ToolWorld;

// Every refusal from the view reader begins with this text, so the cases hold only the rest.
constexpr std::string_view kPrefix = "error: The view is not one Velloran shows: ";

// Views the reader refuses, through the tool on the fixture (noPeople:
// masking on; Piotr, id 2, is Person-1).
TEST(ScreenView, RefusalsThroughTheTool) {
  struct Case {
    std::string_view view;
    std::string reply;  // after the prefix, unless it starts with "!"
  };
  // These are the kinds an unknown kind is checked against, in this order.
  const std::string twelve =
      "one of `stuck`, `moved`, `standup`, `history`, `roadmap`, `notes`, `stash`, `time`, `plan`, `search`, "
      "`proposals`, `team`";
  // Missing fields, wrong types and out-of-range numbers are refused. A step of -1 or 4294967296
  // (2^32, one past the u32 maximum) fails, a range is a string or a single-key map, a positional
  // array must have the right length, and a monday must be a complete, real date with nothing
  // after it. In the team case, the unknown key x passes, but the Person-9 token is still checked.
  const Case cases[] = {
      {R"({"kind":"moved"})", "missing field `range`"},
      {R"({"kind":"notes"})", "missing field `who`"},
      {R"({"kind":"time","day":"2026-03-02"})", "missing field `monday`"},
      {R"({"kind":"team"})", "missing field `section`"},
      {R"({"section":"time"})", "missing field `kind`"},
      {R"([])", "missing field `kind`"},
      {R"({"kind":"Stuck"})", "unknown variant `Stuck`, expected " + twelve},
      {R"({"kind":3})", "invalid type: integer `3`, expected variant identifier"},
      {R"("stuck")", "invalid type: string \"stuck\", expected internally tagged enum View"},
      {R"({"kind":"moved","range":"today","step":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"kind":"moved","range":"today","step":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"kind":"moved","range":"today","step":1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"kind":"moved","range":"ThisWeek"})",
       "unknown variant `ThisWeek`, expected one of `today`, `yesterday`, `thisWeek`, `lastWeek`, `twoWeeks`, "
       "`sinceLastWorkday`, `sprint`, `previousSprint`"},
      {R"({"kind":"moved","range":{"thisWeek":null,"lastWeek":null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"kind":"moved","range":{"thisWeek":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"kind":"moved","range":7})", "invalid type: integer `7`, expected string or map"},
      {R"({"kind":"moved","range":"today","report":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"(["moved"])", "invalid length 0, expected struct variant View::Moved with 4 elements"},
      {R"(["plan",true,5])", "invalid length 2, expected 1 element in sequence"},
      {R"(["team"])", "invalid length 0, expected struct variant View::Team with 1 element"},
      {R"({"kind":"notes","who":{"free":1}})", "data did not match any variant of untagged enum Who"},
      {R"({"kind":"notes","who":"everyone"})", "data did not match any variant of untagged enum Who"},
      {R"({"kind":"search","ids":null})", "invalid type: null, expected a sequence"},
      {R"({"kind":"search","ids":[1,"2"]})", "invalid type: string \"2\", expected u64"},
      {R"({"kind":"history","week":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"kind":"roadmap","only":[1]})", "invalid type: integer `1`, expected a string"},
      {R"({"kind":"time","monday":5})", "invalid type: integer `5`, expected a formatted date string"},
      {R"({"kind":"time","monday":"2026-03"})", "premature end of input"},
      {R"({"kind":"time","monday":"2026-02-30"})", "input is out of range"},
      {R"({"kind":"time","monday":"2026-03-02 "})", "trailing input"},
      {R"({"kind":"stuck","cell":5})", "invalid type: integer `5`, expected struct Cell"},
      {R"({"kind":"stuck","cell":[1,["Portal"],0,9]})", "invalid length 4, expected 3 elements in sequence"},
      {R"({"kind":"plan","newestFirst":null})", "invalid type: null, expected a boolean"},
      {R"({"kind":"team","section":{"people":{}},"x":1,"personId":"Person-9"})",
       "!error: Person-9 is not known to Velloran."},
      // Tokens only at the three places, exactly "Person-" at the start.
      {R"({"kind":"standup","personId":"person-1"})", "invalid type: string \"person-1\", expected u64"},
      {R"({"kind":"notes","who":" Person-1"})", "data did not match any variant of untagged enum Who"},
      {R"({"kind":"notes","who":"Person-x"})", "!error: Use the Person-<number> id from the read tools."},
      // The first failing place answers; `who` is not looked at.
      {R"({"kind":"notes","who":"Person-7","personId":"Person-9"})", "!error: Person-9 is not known to Velloran."},
      {R"({"kind":"stuck","cell":{"personId":"Person-8"}})", "!error: Person-8 is not known to Velloran."},
      {R"(["standup",[],"Person-1"])", "invalid type: string \"Person-1\", expected u64"},
  };
  for (const auto& c : cases) {
    // Each case gets a new world, so nothing masked in one call carries over to the next.
    ToolWorld world("read_tools");
    // A leading "!" marks a reply without the prefix; it is stripped to give the whole expected
    // text.
    const std::string expected = c.reply.starts_with("!") ? c.reply.substr(1) : std::string(kPrefix) + c.reply;
    // The view is placed as the value of "view" in the tool's arguments object.
    EXPECT_EQ(world.call("on_screen", std::string(R"({"view":)") + std::string(c.view) + "}"), expected) << c.view;
  }
}

TEST(ScreenView, AKeyBesideTheViewIsRefusedAsAnArgument) {
  ToolWorld world("read_tools");
  // The outer arguments are read strictly, while unknown keys inside a view are ignored (see the
  // stuck case with "x" below), and the reply is a -32602 RPC error rather than a tool refusal.
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"team","section":"start"},"foo":1})"),
            "-32602: Invalid params: unknown field `foo`, expected `view`");
}

// What the reader makes of views it takes, written back for comparison.
TEST(ScreenView, ReadsEveryFormItTakes) {
  ToolWorld world("read_tools");
  mcp::CallContext context(world.state);
  // The mask state holds the pseudonyms that turn Person-N tokens into ids; on this fixture
  // Person-0 reads as 1 and Person-1 as 2.
  auto mask = context.mask_state();
  ASSERT_TRUE(mask.has_value());
  struct Case {
    std::string_view view, written;
  };
  // Each written value shows the defaults filled in: empty projects, a null cell, step 0, report
  // false, an empty query and newestFirst false. A cell given as an array reads as personId,
  // projects and age in that order. A single-key range map with null or {} reads as the plain
  // name, duplicate ids are kept, and the team view drops its personId.
  const Case cases[] = {
      {R"({"kind":"stuck"})", R"({"kind":"stuck","projects":[],"cell":null})"},
      {R"({"cell":null,"kind":"stuck","x":{"y":1}})", R"({"kind":"stuck","projects":[],"cell":null})"},
      {R"({"kind":"stuck","cell":{"projects":["Portal"],"z":1,"personId":"Person-1"}})",
       R"({"kind":"stuck","projects":[],"cell":{"personId":2,"projects":["Portal"],"age":null}})"},
      {R"({"kind":"stuck","projects":[10],"cell":[null,null,4]})",
       R"({"kind":"stuck","projects":[10],"cell":{"personId":null,"projects":null,"age":4}})"},
      {R"(["moved","lastWeek",1])", R"({"kind":"moved","range":"lastWeek","step":1,"projects":[],"report":false})"},
      {R"({"kind":"moved","range":{"thisWeek":null}})",
       R"({"kind":"moved","range":"thisWeek","step":0,"projects":[],"report":false})"},
      {R"({"kind":"moved","range":{"twoWeeks":{}},"report":true})",
       R"({"kind":"moved","range":"twoWeeks","step":0,"projects":[],"report":true})"},
      {R"({"kind":"standup","personId":"Person-0"})", R"({"kind":"standup","projects":[],"personId":1})"},
      {R"({"kind":"team","section":"people","personId":"Person-1"})", R"({"kind":"team","section":"people"})"},
      {R"({"kind":"history","week":7,"only":10})",
       R"({"kind":"history","projects":[],"week":7,"only":10,"past":false})"},
      {R"({"kind":"notes","who":"all"})", R"({"kind":"notes","who":"all","query":""})"},
      {R"({"kind":"notes","who":{"free":null}})", R"({"kind":"notes","who":"free","query":""})"},
      {R"({"kind":"notes","who":{"other":{}}})", R"({"kind":"notes","who":"other","query":""})"},
      {R"({"kind":"notes","who":17,"query":"x"})", R"({"kind":"notes","who":17,"query":"x"})"},
      {R"({"kind":"notes","who":"Person-1"})", R"({"kind":"notes","who":2,"query":""})"},
      {R"({"kind":"time","monday":"2026-03-02","day":null})", R"({"kind":"time","monday":"2026-03-02","day":null})"},
      {R"({"kind":"plan"})", R"({"kind":"plan","newestFirst":false})"},
      {R"(["plan"])", R"({"kind":"plan","newestFirst":false})"},
      {R"({"kind":"search"})", R"({"kind":"search","query":"","ids":[]})"},
      {R"({"kind":"search","ids":[5,5]})", R"({"kind":"search","query":"","ids":[5,5]})"},
      {R"({"kind":"proposals","viewing":null})", R"({"kind":"proposals","viewing":null})"},
      {R"({"kind":"roadmap","only":["Web"]})", R"({"kind":"roadmap","only":["Web"]})"},
  };
  for (const auto& c : cases) {
    auto value = json::parse(c.view);
    ASSERT_TRUE(value.has_value()) << c.view;
    // The parsed value is moved into resolve_view, which needs the mask state to read tokens.
    auto view = screen::resolve_view(**mask, std::move(*value));
    ASSERT_TRUE(view.has_value()) << c.view << ": " << view.error();
    EXPECT_EQ(json::write_compact(files::write_view_value(*view)), testing_support::compact(c.written)) << c.view;
  }
}

}  // namespace

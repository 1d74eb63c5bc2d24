/*
 * Tests how proposal records are read from and written back to the proposals file.
 * `files::parse_proposals_json` splits a file into `list`, the proposals it can read, and `kept`,
 * entries it keeps as raw JSON because their kind or a word in them is unknown;
 * `proposals::write_wire_for_update` turns that back into text. The helpers build one-entry files
 * from a fixed template, so each case changes only the action's keys. Most round trips are checked
 * twice, because the written form must read back to itself. The tools' own readers for an action,
 * a set field, a roadmap change and a row field are checked for the same forms and the exact
 * refusal texts.
 */
#include "proposals/proposals.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "json/reader.h"
#include "json/writer.h"
#include "proposals/proposals_file.h"
#include "support/paths.h"

namespace {

std::string fixture(const std::string& name) {
  // Binary mode stops newline translation, so the fixture's bytes compare exactly with the written
  // text.
  std::ifstream in(std::filesystem::path(testing_support::fixtures_dir()) / "proposals" / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both failures come back as prefixed text, so an EXPECT_EQ against the expected file shows the
// error message instead of stopping the test.
std::string rewrite(const std::string& text) {
  auto wire = files::parse_proposals_json(text);
  if (!wire) return "unreadable: " + wire.error().message();
  auto bytes = proposals::write_wire_for_update(*wire);
  return bytes ? *bytes : "unwritable: " + bytes.error().message;
}

// One list entry: the proposal's own keys, then `rest`.
std::string entry(std::string_view rest) {
  // The doubled braces are fmt escapes for literal braces, and `why` comes last before `rest`. For
  // example, entry(R"("kind": "quiet")") yields {"id": 1, …, "why": "w", "kind": "quiet"}.
  return fmt::format(
      R"({{"id": 1, "createdAt": "2026-03-02T09:00:00Z", "source": "agent", "issueId": 4, "subject": "s", "why": "w", {}}})",
      rest);
}

// The text is placed in the list unchanged, so several entries joined by ", " make a list of
// several entries.
std::string file_of(const std::string& entry_text) { return fmt::format(R"({{"next": 2, "list": [{}]}})", entry_text); }

// Every kind, read from its accepted input forms (an index for the kind, a
// one-key object for a field, the positional change, keys out of order,
// repeated and unknown keys), is written back in the one written form.
TEST(ProposalRecords, EveryKindIsWrittenBackInTheWrittenForm) {
  const std::string expected = fixture("every_kind.expected.json");
  EXPECT_EQ(rewrite(fixture("every_kind.json")), expected);
  // Rewriting the expected text must give it back unchanged, so the written form is a fixed point
  // of read then write.
  EXPECT_EQ(rewrite(expected), expected);
}

// The fixture holds 2 entries that read and 4 that are kept; the rewrite must write the kept ones
// after the readable ones, as they were read.
TEST(ProposalRecords, EntriesOfANewerVelloranAreKeptUnchangedAfterTheReadableOnes) {
  auto wire = files::parse_proposals_json(fixture("mixed.json"));
  ASSERT_TRUE(wire) << wire.error().message();
  EXPECT_EQ(wire->list.size(), 2u);
  EXPECT_EQ(wire->kept.size(), 4u);
  const std::string expected = fixture("mixed.expected.json");
  EXPECT_EQ(rewrite(fixture("mixed.json")), expected);
  EXPECT_EQ(rewrite(expected), expected);
}

TEST(ProposalRecords, UnknownKindsAndWordsAreKept) {
  // Each case is unknown only by a word: a kind absent from the list, a kind in the wrong case
  // (`logtime`), an unknown set field as a word or a one-key map, an unknown roadmap change kind
  // in object and positional form, and a row field in the wrong case (`pmbackup`).
  const std::string cases[] = {
      entry(R"("kind": "archive")"),
      entry(R"("kind": "logtime", "hours": 1)"),
      entry(R"("kind": "set", "field": "colour")"),
      entry(R"("kind": "set", "field": {"colour": null})"),
      entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"kind": "split"})"),
      entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": ["split"])"),
      entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"kind": "edit", "field": "pmbackup"})"),
  };
  for (const auto& c : cases) {
    auto wire = files::parse_proposals_json(file_of(c));
    ASSERT_TRUE(wire) << c << ": " << wire.error().message();
    EXPECT_TRUE(wire->list.empty()) << c;
    ASSERT_EQ(wire->kept.size(), 1u) << c;
    // The kept value equals the whole entry as parsed, proposal keys included.
    EXPECT_EQ(wire->kept[0], *json::parse(c)) << c;
  }
}

// Any other fault of one entry makes the whole file unreadable, with the
// entry's own text and no position.
TEST(ProposalRecords, UnreadableEntriesFailTheFileWithTheirText) {
  struct Case {
    std::string entry;
    std::string error;
  };
  // Twelve names, matching the bound that the index case `"kind": 12` reports.
  const std::string every_kind = "`logTime`, `estimate`, `points`, `handOff`, `comment`, `nudge`, `reminder`, "
                                 "`note`, `quiet`, `newIssue`, `set`, `roadmap`";
  // Every case stops at the first fault found. `why` is reported missing even when the kind is
  // unknown, because the proposal's own keys are read first. 18446744073709551616 is 2^64, one
  // past the largest u64, so it is read as a floating point number and reported in that form.
  // `spentOn` "2025-02-30" is out of range because February 2025 has 28 days. A positional change
  // counts the elements after its kind, so ["reorder", "Core"] has length 1 against the 2
  // required.
  const Case cases[] = {
      // The proposal's own keys, tested before the action.
      {R"({"id": 1, "createdAt": "t", "source": "a", "issueId": 1, "subject": "s", "kind": "comment", "text": "x"})",
       "missing field `why`"},
      {R"({"id": 1, "createdAt": "t", "source": "a", "issueId": 1, "subject": "s", "kind": "archive"})",
       "missing field `why`"},
      {R"({"createdAt": "t", "source": "a", "issueId": 1, "subject": "s", "why": "w", "kind": "quiet"})",
       "missing field `id`"},
      {entry(R"("text": "x")"), "missing field `kind`"},
      {R"({"id": 3.0, "createdAt": "t", "source": "a", "issueId": 1, "subject": "s", "why": "w", "kind": "quiet"})",
       "invalid type: floating point `3.0`, expected u64"},
      {R"({"id": -1, "createdAt": "t", "source": "a", "issueId": 1, "subject": "s", "why": "w", "kind": "quiet"})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"id": 1, "createdAt": "t", "source": "a", "issueId": 1, "subject": "s", "why": null, "kind": "quiet"})",
       "invalid type: null, expected a string"},
      {entry(R"("kind": "quiet", "masked": null)"), "invalid type: null, expected a map"},
      {entry(R"("kind": "quiet", "previous": [])"), "invalid type: sequence, expected a map"},
      {entry(R"("kind": "quiet", "revisedAt": 5)"), "invalid type: integer `5`, expected a string"},
      {"7", "invalid type: integer `7`, expected struct Proposal"},
      // The kind.
      {entry(R"("kind": 12)"), "invalid value: integer `12`, expected variant index 0 <= i < 12"},
      {entry(R"("kind": true)"), "invalid type: boolean `true`, expected variant identifier"},
      {entry(R"("kind": -1)"), "invalid type: integer `-1`, expected variant identifier"},
      // Fields, a wrong value before a missing one.
      {entry(R"("kind": "handOff", "status": "New")"), "missing field `assigneeId`"},
      {entry(R"("kind": "nudge", "personId": -3)"), "invalid value: integer `-3`, expected u64"},
      {entry(R"("kind": "nudge", "personId": 3.0)"), "invalid type: floating point `3.0`, expected u64"},
      {entry(R"("kind": "nudge", "person": "A", "personId": 18446744073709551616)"),
       "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {entry(R"("kind": "estimate", "hours": "8")"), "invalid type: string \"8\", expected f64"},
      {entry(R"("kind": "comment", "text": null)"), "invalid type: null, expected a string"},
      {entry(R"("kind": "newIssue", "projectId": 1, "project": "p", "title": "t", "description": "", "parent": null)"),
       "invalid type: null, expected a boolean"},
      {entry(R"("kind": "reminder", "at": "2025-03-10T09:00")"), "premature end of input"},
      {entry(R"("kind": "reminder", "at": "2025-03-10 09:00:00")"), "input contains invalid characters"},
      {entry(R"("kind": "reminder", "at": "2025-03-10T24:00:00")"), "input is out of range"},
      {entry(R"("kind": "reminder", "at": 1)"), "invalid type: integer `1`, expected a formatted date and time string"},
      {entry(R"("kind": "logTime", "hours": 1, "comment": "", "spentOn": "2025-02-30")"), "input is out of range"},
      {entry(R"("kind": "logTime", "hours": 1, "comment": "", "spentOn": "2025-02-01x")"), "trailing input"},
      {entry(R"("kind": "logTime", "hours": 1, "comment": "", "spentOn": "2025-2-01")"),
       "input contains invalid characters"},
      {entry(R"("kind": "logTime", "hours": 1, "comment": "", "spentOn": 5)"),
       "invalid type: integer `5`, expected a formatted date string"},
      {entry(R"("kind": "set", "field": {"due": 1})"), "invalid type: integer `1`, expected unit"},
      {entry(R"("kind": "set", "field": {})"), "invalid value: map, expected map with a single key"},
      {entry(R"("kind": "set", "field": {"due": null, "sprint": null})"),
       "invalid value: map, expected map with a single key"},
      {entry(R"("kind": "set", "field": 3)"), "invalid type: integer `3`, expected string or map"},
      // Roadmap changes.
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"kind": "edit", "field": "pm", "value": "A"})"),
       "missing field `was`"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"kind": "add", "team": "Core"})"),
       "missing field `title`"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"team": "Core"})"), "missing field `kind`"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": [])"), "missing field `kind`"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"kind": "link", "issueId": "7"})"),
       "invalid type: string \"7\", expected u64"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"kind": "link", "issueId": -7})"),
       "invalid value: integer `-7`, expected u64"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"kind": "link", "issueId": 7.5})"),
       "invalid type: floating point `7.5`, expected u64"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"kind": 5})"),
       "invalid value: integer `5`, expected variant index 0 <= i < 5"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"kind": null})"),
       "invalid type: null, expected variant identifier"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": "move")"),
       "invalid type: string \"move\", expected internally tagged enum RoadmapChange"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": ["reorder", "Core"])"),
       "invalid length 1, expected struct variant RoadmapChange::Reorder with 2 elements"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": ["link", 1, 2, 3])"),
       "invalid length 3, expected fewer elements in array"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"kind": "edit", "field": 1, "value": "", "was": ""})"),
       "invalid type: integer `1`, expected string or map"},
      {entry(R"("kind": "roadmap", "rowId": "", "row": "r", "change": {"kind": "reorder", "team": null})"),
       "invalid type: null, expected a string"},
  };
  // Every case must fail the whole file, and its message must match exactly, with no position in
  // it.
  for (const auto& c : cases) {
    auto wire = files::parse_proposals_json(file_of(c.entry));
    ASSERT_FALSE(wire) << c.entry;
    EXPECT_EQ(wire.error().message(), c.error) << c.entry;
  }
  // The one list of names that an unknown kind reports.
  auto wire = files::parse_proposals_json(file_of(entry(R"("kind": 1.5)")));
  ASSERT_FALSE(wire);
  // A fractional kind is refused as an identifier rather than taken as an index.
  EXPECT_EQ(wire.error().message(), "invalid type: floating point `1.5`, expected variant identifier");
  // The tools' reader refuses an unknown kind with the full list of names, where the file reader
  // keeps such an entry.
  auto unknown = proposals::read_action_from_value(json::Object{{"kind", "archive"}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "unknown variant `archive`, expected one of " + every_kind);
}

// A local time with a leap second is the next minute's first, carried into
// the next day at midnight, and is written back as a time that reads again.
TEST(ProposalRecords, AReminderAtALeapSecondIsTheNextMinutesFirst) {
  struct LeapReminderCase {
    const char* at;
    const char* written;  // or the reading error
  };
  // A seconds value of 60 rolls over into the next minute, and any fraction is kept and written
  // with three digits (.5 becomes .500). 2016-12-31 carries into 2017-01-01. 2024 is a leap year,
  // so 02-28 carries to 02-29. 9999-12-31 would carry into year 10000 and is refused. A seconds
  // value of 61 is always refused.
  const LeapReminderCase cases[] = {
      {"2025-03-10T08:59:60", "2025-03-10T09:00:00"},
      {"2025-03-10T08:59:60.250", "2025-03-10T09:00:00.250"},
      {"2016-12-31T23:59:60", "2017-01-01T00:00:00"},
      {"2024-02-28T23:59:60.5", "2024-02-29T00:00:00.500"},
      {"9999-12-31T23:59:60", "input is out of range"},
      {"2025-03-10T08:59:61", "input is out of range"},
  };
  for (const LeapReminderCase& c : cases) {
    const std::string text = file_of(entry(fmt::format(R"("kind": "reminder", "at": "{}")", c.at)));
    auto wire = files::parse_proposals_json(text);
    // A case that fails to read compares its error with `written` and skips the rewrite.
    if (!wire) {
      EXPECT_EQ(wire.error().message(), c.written) << c.at;
      continue;
    }
    const std::string written = rewrite(text);
    // Only the `at` key is looked for in the output; the next line checks that the written time
    // reads and writes back the same.
    EXPECT_NE(written.find(fmt::format(R"("at": "{}")", c.written)), std::string::npos) << c.at << "\n" << written;
    EXPECT_EQ(rewrite(written), written) << c.at;
  }
}

TEST(ProposalRecords, AbsentAndNullOptionalFieldsReadAsNone) {
  auto wire = files::parse_proposals_json(file_of(
      entry(R"("kind": "handOff", "assigneeId": 5, "assignee": "A", "statusId": null, "status": null, "note": null)") +
      ", " + entry(R"("kind": "handOff", "assigneeId": 5, "assignee": "A")")));
  ASSERT_TRUE(wire) << wire.error().message();
  ASSERT_EQ(wire->list.size(), 2u);
  // The first entry has explicit nulls and the second has the keys absent; both read as the same
  // action with three empty trailing members.
  EXPECT_EQ(wire->list[0].action, (proposals::Action{proposals::HandOff{5, "A", {}, {}, {}}}));
  EXPECT_EQ(wire->list[1].action, wire->list[0].action);
}

// The tools read back an action they wrote; the kind comes by name only.
TEST(ProposalRecords, ActionsReadBackFromTheirValue) {
  // Every readable action in the fixture must survive action_to_value followed by
  // read_action_from_value and compare equal.
  auto wire = files::parse_proposals_json(fixture("every_kind.json"));
  ASSERT_TRUE(wire) << wire.error().message();
  for (const auto& p : wire->list) {
    auto back = proposals::read_action_from_value(proposals::action_to_value(p.action));
    ASSERT_TRUE(back) << p.id << ": " << back.error();
    EXPECT_EQ(*back, p.action) << p.id;
  }
  // This reader refuses an index for the kind, while the file reader takes an index below 12.
  auto by_index = proposals::read_action_from_value(json::Object{{"kind", 8}});
  ASSERT_FALSE(by_index);
  EXPECT_EQ(by_index.error(), "invalid type: integer `8`, expected variant identifier");
}

TEST(ProposalRecords, SetFieldsAndRoadmapChangesReadOnTheirOwn) {
  struct Case {
    json::Value value;
    std::string expected;  // the field's name, or the error
  };
  // A field is a lowercase name or a one-key map whose value is unit; an empty object counts as
  // unit here, but a string does not, and "Due" fails on its case.
  const Case cases[] = {
      {"status", "status"},
      {json::Object{{"parent", json::Object{}}}, "parent"},
      {"Due", "unknown variant `Due`, expected one of `due`, `sprint`, `priority`, `parent`, `status`"},
      {json::Object{{"due", "x"}}, "invalid type: string \"x\", expected unit"},
      {2, "invalid type: integer `2`, expected string or map"},
  };
  // The names are in enum order, so casting the read field to int indexes its name.
  const char* names[] = {"due", "sprint", "priority", "parent", "status"};
  for (const auto& c : cases) {
    auto field = proposals::read_set_field_from_value(c.value);
    EXPECT_EQ(field ? std::string(names[static_cast<int>(*field)]) : field.error(), c.expected);
  }
  // After `move`, the four positional values fill the four members in order, and the null becomes
  // std::nullopt.
  auto change = proposals::read_roadmap_change(json::Array{"move", "s1", "s2", nullptr, "s0"});
  ASSERT_TRUE(change) << change.error();
  EXPECT_EQ(*change, (proposals::RoadmapChange{proposals::Move{"s1", "s2", std::nullopt, "s0"}}));
}

// The tools' reading of a change on its own: every form and refusal, the
// kind taken out wherever it stands. A value built in code can hold a key
// twice, which the file's reader never hands over.
TEST(ProposalRecords, RoadmapChangesReadWithEveryRefusalText) {
  // Every text below is valid JSON, so the parse result is used directly.
  const auto parsed = [](std::string_view text) { return *json::parse(text); };
  json::Object twice_team{{"kind", "reorder"}, {"team", "Core"}};
  // push_back appends a second `team` key instead of replacing the first, which gives the
  // duplicate-field case.
  twice_team.push_back("team", "Web");
  json::Object twice_kind{{"kind", "move"}};
  twice_kind.push_back("kind", "link");
  // The order of this list matches the indices, as the `"kind": 3` case reading as `add` shows.
  const std::string every_kind = "one of `move`, `reorder`, `link`, `add`, `edit`";
  const std::string every_field = "one of `title`, `info`, `ac`, `pm`, `pmBackup`";

  struct Case {
    json::Value change;
    std::string expected;  // the change as written back, or the refusal
  };
  // A change that reads is written compactly with `kind` first and every key of its variant,
  // absent ones as null, while unknown keys such as `colour` are dropped. `edit` must have `was`
  // even though the empty string is accepted. In positional form, `add` needs 5 values after its
  // kind, `edit` 3, and `link` and `reorder` 2 each. Too few values name the variant, too many
  // give the sequence length. An empty array has no kind at all.
  const Case cases[] = {
      {parsed(R"({"kind": "move", "from": "c1", "to": "c2"})"),
       R"({"kind":"move","from":"c1","to":"c2","wasFrom":null,"wasTo":null})"},
      {parsed(R"({"kind": "move"})"), R"({"kind":"move","from":null,"to":null,"wasFrom":null,"wasTo":null})"},
      {parsed(R"({"issueId": null, "kind": "link"})"), R"({"kind":"link","issueId":null,"was":null})"},
      {parsed(R"({"kind": "edit", "field": "pm", "value": "Anna"})"), "missing field `was`"},
      {parsed(R"({"kind": "edit", "field": {"pm": null}, "value": "Anna", "was": ""})"),
       R"({"kind":"edit","field":"pm","value":"Anna","was":""})"},
      {twice_team, "duplicate field `team`"},
      {twice_kind, "duplicate field `kind`"},
      {parsed(R"({"kind": "reorder", "team": "Core", "colour": [1, {"a": null}]})"),
       R"({"kind":"reorder","team":"Core","before":null})"},
      {parsed(R"({"kind": "split"})"), "unknown variant `split`, expected " + every_kind},
      {parsed(R"({"kind": "edit", "field": "pmbackup", "value": "", "was": ""})"),
       "unknown variant `pmbackup`, expected " + every_field},
      {parsed(R"({"kind": 3, "team": "Core", "title": "Search"})"),
       R"({"kind":"add","team":"Core","title":"Search","from":null,"to":null,"issueId":null})"},
      {parsed(R"({"kind": 5})"), "invalid value: integer `5`, expected variant index 0 <= i < 5"},
      {parsed(R"({"kind": -1})"), "invalid type: integer `-1`, expected variant identifier"},
      {parsed(R"({"team": "Core"})"), "missing field `kind`"},
      {parsed(R"(["add", "Core", "Search", null, null, null])"),
       R"({"kind":"add","team":"Core","title":"Search","from":null,"to":null,"issueId":null})"},
      {parsed(R"(["add", "Core", "Search"])"),
       "invalid length 2, expected struct variant RoadmapChange::Add with 5 elements"},
      {parsed(R"(["add", "Core", "Search", null, null, null, 7])"), "invalid length 6, expected 5 elements in sequence"},
      {parsed(R"(["link", 4, null, null])"), "invalid length 3, expected 2 elements in sequence"},
      {parsed(R"(["reorder", "Core", null, 1])"), "invalid length 3, expected 2 elements in sequence"},
      {parsed(R"(["edit", "title", "New"])"), "invalid length 2, expected struct variant RoadmapChange::Edit with 3 elements"},
      {parsed("[]"), "missing field `kind`"},
      {parsed(R"("move")"), "invalid type: string \"move\", expected internally tagged enum RoadmapChange"},
      {parsed(R"({"kind": "link", "issueId": -7})"), "invalid value: integer `-7`, expected u64"},
      {parsed(R"({"kind": "reorder", "team": null})"), "invalid type: null, expected a string"},
      {parsed(R"({"kind": "edit", "field": 1, "value": "", "was": ""})"),
       "invalid type: integer `1`, expected string or map"},
  };
  for (const Case& c : cases) {
    const auto change = proposals::read_roadmap_change(c.change);
    // On success the change is written back compactly; on failure the refusal text is compared
    // instead.
    const std::string got =
        change ? json::write_compact(proposals::roadmap_change_to_value(*change)) : change.error();
    // The case's input is streamed so that a failing case can be found.
    EXPECT_EQ(got, c.expected) << json::write_compact(c.change);
  }
}

TEST(ProposalRecords, RowFieldsReadByNameOrByASingleKey) {
  struct Case {
    json::Value field;
    std::string expected;  // the field's name, or the refusal
  };
  // A row field reads from its exact name or from a map with exactly one key whose value is null
  // or an empty object. No key, two keys, a non-unit value or an array are all refused.
  const Case cases[] = {
      {"pmBackup", "pmBackup"},
      {json::Object{{"ac", nullptr}}, "ac"},
      {json::Object{{"info", json::Object{}}}, "info"},
      {"Title", "unknown variant `Title`, expected one of `title`, `info`, `ac`, `pm`, `pmBackup`"},
      {json::Object{{"owner", nullptr}}, "unknown variant `owner`, expected one of `title`, `info`, `ac`, `pm`, `pmBackup`"},
      {json::Object{}, "invalid value: map, expected map with a single key"},
      {json::Object{{"pm", nullptr}, {"ac", nullptr}}, "invalid value: map, expected map with a single key"},
      {json::Object{{"pm", 1}}, "invalid type: integer `1`, expected unit"},
      {json::Array{"pm"}, "invalid type: sequence, expected string or map"},
  };
  // The names are in enum order, matching the order in the refusal text.
  const char* names[] = {"title", "info", "ac", "pm", "pmBackup"};
  for (const Case& c : cases) {
    const auto field = proposals::read_row_field_from_value(c.field);
    EXPECT_EQ(field ? std::string(names[static_cast<int>(*field)]) : field.error(), c.expected)
        << json::write_compact(c.field);
  }
}

}  // namespace

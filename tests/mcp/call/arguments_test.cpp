/*
 * Tests the readers that turn a tool call's arguments into records. Each reader takes a parsed
 * JSON value, by keys as an object or by position as an array, and yields either the record or a
 * JSON-RPC error with code -32602 whose message starts "Invalid params: " and names the first
 * fault. check parses each argument text, runs the reader and compares outcome's single string, so
 * successes and refusals sit in one table. Successful records are written back through
 * json::to_value, which shows every field in the record's own order, with unset optional ones as
 * null.
 */
#include "mcp/call/arguments.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/reader.h"
#include "json/writer.h"

namespace {

// A reading as one text: the record written back as compact JSON, or the
// JSON-RPC message of the refusal.
template <class T>
std::string outcome(const mcp::Parsed<T>& parsed) {
  // The JSON-RPC invalid-params code is checked on every refusal.
  if (!parsed) {
    EXPECT_EQ(parsed.error().code, -32602);
    return parsed.error().message;
  }
  // Written in declaration order, so the expected texts show both field order and defaults, e.g.
  // {"text":"t","replaces":null}.
  return json::write_compact(json::to_value(*parsed));
}

// A plain function pointer lets check deduce T from whichever parse_ function is passed.
template <class T>
using Reader = mcp::Parsed<T> (*)(const json::Value&);

struct ArgumentCase {
  std::string_view arguments;
  std::string_view expected;
};

template <class T>
void check(Reader<T> read, std::initializer_list<ArgumentCase> cases) {
  for (const auto& c : cases) {
    auto value = json::parse(c.arguments);
    // A test text that is not JSON stops the whole table here.
    ASSERT_TRUE(value) << c.arguments;
    EXPECT_EQ(outcome(read(*value)), c.expected) << c.arguments;
  }
}

// NoArgs takes an empty object or an empty array; any key or element is refused, and any other
// kind of value names the record it expected.
TEST(Arguments, NoArgsTakesNothing) {
  check(mcp::parse_no_args, {
                                {R"({})", R"({})"},
                                {R"([])", R"({})"},
                                {R"({"limit":5})", "Invalid params: unknown field `limit`, there are no fields"},
                                {R"([1])", "Invalid params: invalid length 1, expected fewer elements in array"},
                                {R"("x")", R"(Invalid params: invalid type: string "x", expected struct NoArgs)"},
                            });
}

// Only integers from 0 to 2^64-1 are u64. A fraction or exponent makes a float even when the
// number is whole (1e3 shows as `1000.0`), and -0 reads as the float `-0.0`. A negative integer is
// an invalid value rather than a wrong type, and 2^64 overflows into the float
// `18446744073709552000.0`. Unknown keys are refused even beside id, and a one-element array fills
// id by position.
TEST(Arguments, IdArgsReadsOneU64) {
  check(mcp::parse_id_args,
        {
            {R"({"id":42})", R"({"id":42})"},
            {R"({"id":0})", R"({"id":0})"},
            {R"({"id":18446744073709551615})", R"({"id":18446744073709551615})"},
            {R"([42])", R"({"id":42})"},
            {R"({})", "Invalid params: missing field `id`"},
            {R"({"id":"42"})", R"(Invalid params: invalid type: string "42", expected u64)"},
            {R"({"id":42.0})", "Invalid params: invalid type: floating point `42.0`, expected u64"},
            {R"({"id":1e3})", "Invalid params: invalid type: floating point `1000.0`, expected u64"},
            {R"({"id":-0})", "Invalid params: invalid type: floating point `-0.0`, expected u64"},
            {R"({"id":-1})", "Invalid params: invalid value: integer `-1`, expected u64"},
            {R"({"id":18446744073709551616})",
             "Invalid params: invalid type: floating point `18446744073709552000.0`, expected u64"},
            {R"({"id":null})", "Invalid params: invalid type: null, expected u64"},
            {R"({"id":7,"extra":1})", "Invalid params: unknown field `extra`, expected `id`"},
            {R"({"extra":1})", "Invalid params: unknown field `extra`, expected `id`"},
            // The message reader keeps one value per key, the last written.
            {R"({"id":1,"id":2})", R"({"id":2})"},
            {R"([])", "Invalid params: invalid length 0, expected struct IdArgs with 1 element"},
            {R"([1,2])", "Invalid params: invalid length 2, expected fewer elements in array"},
            {R"("a\"b\n")", R"(Invalid params: invalid type: string "a\"b\n", expected struct IdArgs)"},
            {R"(true)", "Invalid params: invalid type: boolean `true`, expected struct IdArgs"},
        });
}

// u32 fields stop at 4294967295; one more is an invalid value.
TEST(Arguments, ThirtyTwoBitIdsAndCounts) {
  check(mcp::parse_forget_args,
        {
            {R"({"id":4294967295})", R"({"id":4294967295})"},
            {R"({"id":4294967296})", "Invalid params: invalid value: integer `4294967296`, expected u32"},
        });
  // By keys, replaces may be left out, but by position every field needs an element, so ["t"]
  // falls one short of 2.
  check(mcp::parse_remember_args,
        {
            {R"({"text":"Likes short answers"})", R"({"text":"Likes short answers","replaces":null})"},
            {R"(["t",3])", R"({"text":"t","replaces":3})"},
            {R"(["t"])", "Invalid params: invalid length 1, expected struct RememberArgs with 2 elements"},
            {R"({"text":"t","id":1})", "Invalid params: unknown field `id`, expected `text` or `replaces`"},
        });
  // personId takes a string or an integer as given, limit must be a non-negative whole number or
  // null, and kind only a string; the unknown-key message lists three or more names as "one of".
  check(mcp::parse_stuck_args,
        {
            {R"({})", R"({"personId":null,"kind":null,"limit":null})"},
            {R"({"limit":null,"personId":"Person-3"})", R"({"personId":"Person-3","kind":null,"limit":null})"},
            {R"({"personId":7,"kind":"quiet","limit":5})", R"({"personId":7,"kind":"quiet","limit":5})"},
            {R"({"limit":-1})", "Invalid params: invalid value: integer `-1`, expected usize"},
            {R"({"limit":2.5})", "Invalid params: invalid type: floating point `2.5`, expected usize"},
            {R"({"limit":"5"})", R"(Invalid params: invalid type: string "5", expected usize)"},
            {R"({"kind":1})", "Invalid params: invalid type: integer `1`, expected a string"},
            {R"({"who":1})", "Invalid params: unknown field `who`, expected one of `personId`, `kind`, `limit`"},
        });
}

// A range is either its word or a map with exactly one key, that word, whose value is null
// ("unit"). Words match case-sensitively, an empty map and a two-key map are refused alike, and a
// null range counts as absent.
TEST(Arguments, RangeIsAWordOrASingleKeyMap) {
  check(mcp::parse_moved_args,
        {
            {R"({"range":"thisWeek"})", R"({"personId":null,"limit":null,"range":"thisWeek","step":null})"},
            {R"({"range":{"today":null}})", R"({"personId":null,"limit":null,"range":"today","step":null})"},
            {R"({"range":null,"step":2})", R"({"personId":null,"limit":null,"range":null,"step":2})"},
            {R"({"range":"ThisWeek"})",
             "Invalid params: unknown variant `ThisWeek`, expected one of `today`, `yesterday`, `thisWeek`, "
             "`lastWeek`, `twoWeeks`, `sinceLastWorkday`, `sprint`, `previousSprint`"},
            {R"({"range":3})", "Invalid params: invalid type: integer `3`, expected string or map"},
            {R"({"range":{}})", "Invalid params: invalid value: map, expected map with a single key"},
            {R"({"range":{"today":{}}})", "Invalid params: invalid type: map, expected unit"},
            {R"({"range":{"today":null,"sprint":null}})",
             "Invalid params: invalid value: map, expected map with a single key"},
            {R"({"step":4294967296})", "Invalid params: invalid value: integer `4294967296`, expected u32"},
        });
}

// These fields are present when their value is null and missing only when their key is absent, as
// personId and value show.
TEST(Arguments, RequiredJsonValuesTakeNull) {
  check(mcp::parse_person_args, {
                                    {R"({"personId":null})", R"({"personId":null})"},
                                    {R"({"personId":"Person-2"})", R"({"personId":"Person-2"})"},
                                    {R"({})", "Invalid params: missing field `personId`"},
                                });
  // field follows the same word-or-single-key-map rule as range, and null is neither.
  check(mcp::parse_field_args,
        {
            {R"({"issueId":5,"field":"due","value":null,"why":"w"})",
             R"({"issueId":5,"field":"due","value":null,"why":"w"})"},
            {R"({"issueId":5,"field":{"status":null},"value":3,"why":"w"})",
             R"({"issueId":5,"field":"status","value":3,"why":"w"})"},
            {R"({"issueId":5,"field":"due","why":"w"})", "Invalid params: missing field `value`"},
            {R"({"issueId":5,"field":null,"value":1,"why":"w"})",
             "Invalid params: invalid type: null, expected string or map"},
            {R"({"issueId":5,"field":"Due","value":1,"why":"w"})",
             "Invalid params: unknown variant `Due`, expected one of `due`, `sprint`, `priority`, `parent`, "
             "`status`"},
        });
  // Like personId, assigneeId takes null yet must be given, while statusId and note are optional
  // and write as null.
  check(mcp::parse_hand_off_args,
        {
            {R"({"issueId":1,"assigneeId":null,"why":"w"})",
             R"({"issueId":1,"assigneeId":null,"statusId":null,"note":null,"why":"w"})"},
            {R"({"issueId":1,"why":"w"})", "Invalid params: missing field `assigneeId`"},
        });
  // By position, the four elements fill issueId, personId, text and why in that order.
  check(mcp::parse_nudge_args,
        {
            {R"([1,"Person-4","Ping?","w"])", R"({"issueId":1,"personId":"Person-4","text":"Ping?","why":"w"})"},
            {R"({"issueId":1,"text":"t","why":"w"})", "Invalid params: missing field `personId`"},
        });
}

TEST(Arguments, ProposalRecordsReportTheFirstFault) {
  // Keys are read in their written order and the first bad one is reported: why's type comes
  // before the missing issueId, and so does an unknown key. Missing fields are therefore found
  // only after every key has passed.
  check(mcp::parse_quiet_args,
        {
            {R"({"why":5})", "Invalid params: invalid type: integer `5`, expected a string"},
            {R"({})", "Invalid params: missing field `issueId`"},
            {R"({"bogus":1})", "Invalid params: unknown field `bogus`, expected `issueId` or `why`"},
            {R"({"why":"w","bogus":1})", "Invalid params: unknown field `bogus`, expected `issueId` or `why`"},
        });
  // Integer hours become the double 2.0, and negative hours are accepted as given.
  check(mcp::parse_estimate_args,
        {
            {R"({"issueId":3,"hours":2,"why":"w"})", R"({"issueId":3,"hours":2.0,"why":"w"})"},
            {R"({"issueId":3,"hours":-1.5,"why":"w"})", R"({"issueId":3,"hours":-1.5,"why":"w"})"},
            {R"({"issueId":3,"hours":"2","why":"w"})", R"(Invalid params: invalid type: string "2", expected f64)"},
        });
  check(mcp::parse_points_args,
        {
            {R"({"issueId":3,"points":true,"why":"w"})",
             "Invalid params: invalid type: boolean `true`, expected f64"},
        });
  // why keeps its surrounding spaces, spentOn is taken as written, and an unknown key lists all
  // five field names.
  check(mcp::parse_log_time_args,
        {
            {R"({"issueId":3,"hours":1.5,"why":"  w  ","spentOn":"next-free"})",
             R"({"issueId":3,"hours":1.5,"comment":null,"spentOn":"next-free","why":"  w  "})"},
            {R"({"issueId":3,"hours":1.5})", "Invalid params: missing field `why`"},
            {R"({"issueId":3,"hours":1,"why":"w","note":"x"})",
             "Invalid params: unknown field `note`, expected one of `issueId`, `hours`, `comment`, `spentOn`, `why`"},
        });
  // at is a string kept as written.
  check(mcp::parse_reminder_args, {
                                      {R"({"issueId":3,"at":"2026-12-14T09:00","why":"w"})",
                                       R"({"issueId":3,"at":"2026-12-14T09:00","why":"w"})"},
                                      {R"({"issueId":3,"why":"w"})", "Invalid params: missing field `at`"},
                                  });
  // NoteArgs by position needs all three elements.
  check(mcp::parse_note_args, {
                                  {R"([3,"t","w"])", R"({"issueId":3,"text":"t","why":"w"})"},
                                  {R"([3,"t"])", "Invalid params: invalid length 2, expected struct NoteArgs with 3 elements"},
                              });
}

// parent defaults to false when absent but must be a boolean when given, so null is refused; the 7
// in the array message counts every field of IssueArgs.
TEST(Arguments, IssueArgsParentHasADefault) {
  check(mcp::parse_issue_args,
        {
            {R"({"title":"Export","why":"w"})",
             R"({"issueId":null,"projectId":null,"parent":false,"title":"Export","description":null,"assigneeId":null,"why":"w"})"},
            {R"({"title":"Export","why":"w","parent":true,"issueId":9})",
             R"({"issueId":9,"projectId":null,"parent":true,"title":"Export","description":null,"assigneeId":null,"why":"w"})"},
            {R"({"title":"Export","why":"w","parent":null})", "Invalid params: invalid type: null, expected a boolean"},
            // The short array passes `parent` by its default and stops at `title`.
            {R"([null,null])", "Invalid params: invalid length 3, expected struct IssueArgs with 7 elements"},
        });
}

TEST(Arguments, SmallRecords) {
  // date is an optional string, so an integer is refused.
  check(mcp::parse_day_args, {
                                 {R"({})", R"({"date":null})"},
                                 {R"({"date":"2026-12-14"})", R"({"date":"2026-12-14"})"},
                                 {R"({"date":20261214})", "Invalid params: invalid type: integer `20261214`, expected a string"},
                             });
  check(mcp::parse_load_args, {
                                  {R"({"personId":12})", R"({"personId":12})"},
                                  {R"({"person":12})", "Invalid params: unknown field `person`, expected `personId`"},
                              });
  // query is required and projectId optional, and like every u64 field it is refused when
  // negative.
  check(mcp::parse_search_args,
        {
            {R"({"query":"faktura"})", R"({"query":"faktura","projectId":null})"},
            {R"({"query":"faktura","projectId":4})", R"({"query":"faktura","projectId":4})"},
            {R"({"projectId":4})", "Invalid params: missing field `query`"},
            {R"({"query":"x","projectId":-4})", "Invalid params: invalid value: integer `-4`, expected u64"},
        });
  // view keeps any JSON as given and writes null when absent.
  check(mcp::parse_screen_args, {
                                    {R"({"view":{"kind":"stuck"}})", R"({"view":{"kind":"stuck"}})"},
                                    {R"({})", R"({"view":null})"},
                                });
}

// change is tagged by its "kind" key. The tag is found before the other keys are read, wherever it
// stands, so a bad kind is reported over a bad from, and the written record puts kind first. Each
// variant then checks its own keys and reports the first bad one in written order, so "to":5 is
// reported before the unknown "extra".
TEST(Arguments, RoadmapChange) {
  // An empty array has no kind and so reports it missing, and null is not a tagged enum at all.
  // link's issueId follows the u64 rules with 0 allowed, and add writes its absent optional from,
  // to and issueId as null.
  check(mcp::parse_roadmap_args,
        {
            {R"({"change":{"kind":"move","from":"c1","to":"c3"},"why":"w"})",
             R"({"rowId":null,"change":{"kind":"move","from":"c1","to":"c3"},"why":"w"})"},
            {R"({"rowId":"r7","change":{"from":"c1","to":"c3","kind":"move"},"why":"w"})",
             R"({"rowId":"r7","change":{"kind":"move","from":"c1","to":"c3"},"why":"w"})"},
            {R"({"change":{"kind":"Move"},"why":"w"})",
             "Invalid params: unknown variant `Move`, expected one of `move`, `reorder`, `link`, `add`, `edit`"},
            {R"({"change":{"kind":3},"why":"w"})",
             "Invalid params: invalid type: integer `3`, expected variant identifier"},
            {R"({"change":{"from":1,"kind":"swap"},"why":"w"})",
             "Invalid params: unknown variant `swap`, expected one of `move`, `reorder`, `link`, `add`, `edit`"},
            {R"({"change":{"from":"c1","to":"c3"},"why":"w"})", "Invalid params: missing field `kind`"},
            {R"({"change":[],"why":"w"})", "Invalid params: missing field `kind`"},
            {R"({"change":null,"why":"w"})",
             "Invalid params: invalid type: null, expected internally tagged enum ChangeArgs"},
            {R"({"change":{"kind":"move","to":"c3"},"why":"w"})", "Invalid params: missing field `from`"},
            {R"({"change":{"kind":"add"},"why":"w"})", "Invalid params: missing field `team`"},
            {R"({"change":{"kind":"move","from":"c1","to":"c3","rowId":"r7"},"why":"w"})",
             "Invalid params: unknown field `rowId`, expected `from` or `to`"},
            {R"({"change":{"kind":"move","to":5,"extra":true},"why":"w"})",
             "Invalid params: invalid type: integer `5`, expected a string"},
            {R"({"change":{"kind":"link","issueId":-1},"why":"w"})",
             "Invalid params: invalid value: integer `-1`, expected u64"},
            {R"({"change":{"kind":"link","issueId":12.0},"why":"w"})",
             "Invalid params: invalid type: floating point `12.0`, expected u64"},
            {R"({"change":{"kind":"link","issueId":"12"},"why":"w"})",
             R"(Invalid params: invalid type: string "12", expected u64)"},
            {R"({"change":{"kind":"link","issueId":0},"why":"w"})",
             R"({"rowId":null,"change":{"kind":"link","issueId":0},"why":"w"})"},
            {R"({"change":{"kind":"reorder","team":"Web","before":null},"why":"w"})",
             R"({"rowId":null,"change":{"kind":"reorder","team":"Web","before":null},"why":"w"})"},
            {R"({"change":{"kind":"add","team":"Web","title":"Search","issueId":null},"why":"w"})",
             R"({"rowId":null,"change":{"kind":"add","team":"Web","title":"Search","from":null,"to":null,"issueId":null},"why":"w"})"},
            {R"({"change":{"kind":"edit","field":"info","value":""},"why":"w"})",
             R"({"rowId":null,"change":{"kind":"edit","field":"info","value":""},"why":"w"})"},
            {R"({"change":{"kind":"edit","field":"info","value":null},"why":"w"})",
             "Invalid params: invalid type: null, expected a string"},
            {R"({"why":"w"})", "Invalid params: missing field `change`"},
        });
}

// A row field is a word or a single-key map whose value is null or an empty object; a number or a
// non-empty map there is refused as not unit.
TEST(Arguments, RoadmapRowFieldTakesNullOrAnEmptyObject) {
  struct FieldCase {
    std::string_view field;
    std::string_view expected;
  };
  const FieldCase cases[] = {
      {R"("pmBackup")", R"("pmBackup")"},
      {R"({"pm":null})", R"("pm")"},
      {R"({"pm":{}})", R"("pm")"},
      {R"("PM")", "Invalid params: unknown variant `PM`, expected one of `title`, `info`, `ac`, `pm`, `pmBackup`"},
      {R"({"pm":1})", "Invalid params: invalid type: integer `1`, expected unit"},
      {R"({"pm":{"a":1}})", "Invalid params: invalid type: map, expected unit"},
      {R"({})", "Invalid params: invalid value: map, expected map with a single key"},
      {R"(5)", "Invalid params: invalid type: integer `5`, expected string or map"},
  };
  for (const auto& c : cases) {
    // Doubled braces are literal in fmt, so each case's field text is set into an edit change
    // whose value is "v".
    const std::string text = fmt::format(R"({{"change":{{"kind":"edit","field":{},"value":"v"}},"why":"w"}})", c.field);
    auto read = mcp::parse_roadmap_args(*json::parse(text));
    // Every text is an edit change, so a successful read holds EditChange and only its field is
    // written back.
    const std::string got =
        read ? json::write_compact(json::to_value(std::get<mcp::EditChange>(read->change).field)) : read.error().message;
    EXPECT_EQ(got, c.expected) << c.field;
  }
}

// By position, change is an array that starts with the variant's word, followed by its fields in
// order. Lengths in the messages count only the fields, so ["link"] has length 0 and
// ["move","c1","c3","c4"] length 3.
TEST(Arguments, RoadmapChangeByPosition) {
  check(mcp::parse_roadmap_args,
        {
            {R"([null,["move","c1","c3"],"w"])",
             R"({"rowId":null,"change":{"kind":"move","from":"c1","to":"c3"},"why":"w"})"},
            {R"([null,["reorder","Web",null],"w"])",
             R"({"rowId":null,"change":{"kind":"reorder","team":"Web","before":null},"why":"w"})"},
            {R"([null,["link"],"w"])",
             "Invalid params: invalid length 0, expected struct variant ChangeArgs::Link with 1 element"},
            {R"([null,["reorder","Web"],"w"])",
             "Invalid params: invalid length 1, expected struct variant ChangeArgs::Reorder with 2 elements"},
            {R"([null,["move","c1","c3","c4"],"w"])",
             "Invalid params: invalid length 3, expected 2 elements in sequence"},
            {R"([null,["link",1,2],"w"])", "Invalid params: invalid length 2, expected 1 element in sequence"},
            // The members are read before the surplus is counted.
            {R"([null,["move","c1",3,"c4"],"w"])", "Invalid params: invalid type: integer `3`, expected a string"},
        });
}

// id and why are required and come first. Every other key, even "ID" or "", is kept as raw JSON in
// its written order after them, so hours 2 stays 2 rather than becoming 2.0. Keys are checked in
// written order, so why's bad type is reported before id's. An array is refused outright because
// the record is read only by keys.
TEST(Arguments, ReviseArgsKeepsEveryOtherKeyInOrder) {
  check(mcp::parse_revise_args,
        {
            {R"({"id":12,"why":"Shorter","hours":1.5})", R"({"id":12,"why":"Shorter","hours":1.5})"},
            {R"({"hours":2,"why":"w","id":12,"comment":null})", R"({"id":12,"why":"w","hours":2,"comment":null})"},
            {R"({"id":12,"why":""})", R"({"id":12,"why":""})"},
            {R"({"id":12,"why":"w","ID":13,"":-1,"value":{"a":[1,2]}})",
             R"({"id":12,"why":"w","ID":13,"":-1,"value":{"a":[1,2]}})"},
            {R"({"why":"w"})", "Invalid params: missing field `id`"},
            {R"({"id":12})", "Invalid params: missing field `why`"},
            {R"({})", "Invalid params: missing field `id`"},
            {R"({"id":"12","why":"w"})", R"(Invalid params: invalid type: string "12", expected u64)"},
            {R"({"id":12.0,"why":"w"})", "Invalid params: invalid type: floating point `12.0`, expected u64"},
            {R"({"id":-1,"why":"w"})", "Invalid params: invalid value: integer `-1`, expected u64"},
            {R"({"why":5,"id":"x"})", "Invalid params: invalid type: integer `5`, expected a string"},
            {R"([12,"w"])", "Invalid params: invalid type: sequence, expected struct ReviseArgs"},
        });
}

}  // namespace

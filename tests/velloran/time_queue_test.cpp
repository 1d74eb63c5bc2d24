// The time queue: the fixture read whole, the defaults of a queued change,
// the three change kinds in both forms, and the faults that make the whole
// file unreadable.
#include "velloran/time_queue.h"

#include <gtest/gtest.h>

#include "support/data_files.h"

namespace {

using offline::Add;
using offline::Delete;
using offline::Queue;
using offline::Queued;
using offline::Set;
using testing_support::ymd;

// read_queue takes the file's text, so the fixture's contents are passed in and the whole file
// must read.
TEST(TimeQueue, ReadsTheFixture) {
  const auto queue = offline::read_queue(testing_support::data_fixture("time-queue.json"));
  ASSERT_TRUE(queue) << queue.error().message();

  // The add entry fills every optional field, including a retry count and an unsure-since instant
  // built as 09:00 UTC on the day of the add.
  Queued add{.id = 1, .monday = ymd(2026, 3, 2), .key = "42:new-1",
             .change = Add{42, ymd(2026, 3, 4), 2.0, 9, "tests"}};
  add.ticket = files::TicketName{"Invoice export", "Billing"};
  add.known = {501};
  add.sent = {{2.0, "tests"}};
  add.unsureSince = json::DateTime::from_utc(std::chrono::sys_days{ymd(2026, 3, 4)} + std::chrono::hours{9});
  add.attempts = 2;
  const Queued set{.id = 2, .monday = ymd(2026, 3, 2), .key = "501:set", .change = Set{501, 4.0, std::nullopt}};
  const Queued del{.id = 3, .monday = ymd(2026, 3, 2), .key = "502:delete", .change = Delete{502}};
  // Whole-queue equality: a first field of 4, the three changes in file order, and one two-number
  // pair.
  EXPECT_EQ(*queue, (Queue{4, {add, set, del}, {{7, 701}}}));
  // Held in UTC, whatever offset the file wrote.
  EXPECT_EQ(queue->changes[0].unsureSince->to_string(), "2026-03-04T09:00:00Z");
}

TEST(TimeQueue, Forms) {
  const std::string ids = R"("id": 5, "monday": "2026-03-02", "key": "k")";
  // queued wraps the shared id, monday and key plus the given extra keys into a one-change queue
  // text. with builds the matching expected queue, changing only the change on the Delete{-3}
  // base.
  auto queued = [&](const std::string& rest) { return R"({"changes": [{)" + ids + rest + "}]}"; };
  const Queued plain{.id = 5, .monday = ymd(2026, 3, 2), .key = "k", .change = Delete{-3}};
  auto with = [&](offline::Change change) {
    Queued q = plain;
    q.change = std::move(change);
    return Queue{0, {q}, {}};
  };
  struct Case {
    std::string text;
    std::optional<Queue> queue;  // none: unreadable
  };
  // An empty object and an empty array both read as an empty queue. Arrays are positional: [3]
  // sets the first field, and a change row lists id, monday, key and change in that order. A
  // change is either an object keyed by kind, in any key order, or an array led by its kind. Null
  // reads as absent for ticket, unsureSince and failed, and an unknown key is ignored. A set's
  // null comments differs from an empty string, and an add ignores an extra entry_id.
  const Case cases[] = {
      {"{}", Queue{}},
      {"[]", Queue{}},
      {"[3]", Queue{3, {}, {}}},
      {queued(R"(, "change": {"kind": "delete", "entry_id": -3})"), with(Delete{-3})},
      {queued(R"(, "change": ["delete", -3], "ticket": null, "unsureSince": null, "failed": null, "x": [{}])"),
       with(Delete{-3})},
      {R"({"changes": [[5, "2026-03-02", "k", {"entry_id": -3, "kind": "delete"}]]})", with(Delete{-3})},
      {queued(R"(, "change": {"kind": "set", "entry_id": 8, "hours": 2})"), with(Set{8, 2.0, std::nullopt})},
      {queued(R"(, "change": {"kind": "set", "entry_id": 8, "hours": 2, "comments": ""})"), with(Set{8, 2.0, ""})},
      {queued(R"(, "change": ["set", 8, 1.5, null])"), with(Set{8, 1.5, std::nullopt})},
      {queued(R"(, "change": {"issue_id": 1, "spent_on": "2026-03-03", "hours": 1, "activity_id": 2, "comments": "c", "entry_id": 9, "kind": "add"})"),
       with(Add{1, ymd(2026, 3, 3), 1.0, 2, "c"})},
      // Unreadable, each for one fault.
      {R"({"changes": [{"id": 5, "monday": "2026-03-02", "change": ["delete", 1]}]})", std::nullopt},
      {R"({"changes": [{"id": null, "monday": "2026-03-02", "key": "k", "change": ["delete", 1]}]})", std::nullopt},
      {queued(R"(, "change": ["delete", 1], "known": null)"), std::nullopt},
      {queued(R"(, "change": ["delete", 1], "sent": null)"), std::nullopt},
      {queued(R"(, "change": ["delete", 1], "withdrawn": null)"), std::nullopt},
      {queued(R"(, "change": ["delete", 1], "gone": null)"), std::nullopt},
      {queued(R"(, "change": ["delete", 1], "attempts": 4294967296)"), std::nullopt},
      {queued(R"(, "change": ["delete", 1], "unsureSince": "yesterday")"), std::nullopt},
      {queued(R"(, "change": ["delete", 1], "key": "k")"), std::nullopt},
      {queued(R"(, "change": {"kind": "Add", "entry_id": 1})"), std::nullopt},
      {queued(R"(, "change": {"entry_id": 1})"), std::nullopt},
      {queued(R"(, "change": {"kind": "delete", "kind": "delete", "entry_id": 1})"), std::nullopt},
      {queued(R"(, "change": [])"), std::nullopt},
      {queued(R"(, "change": "delete")"), std::nullopt},
      {queued(R"(, "change": ["set", 8, 1.5])"), std::nullopt},
      {queued(R"(, "change": {"kind": "add", "issue_id": -1, "spent_on": "2026-03-03", "hours": 1, "activity_id": 2, "comments": "c"})"), std::nullopt},
      {queued(R"(, "change": {"kind": "add", "issue_id": 5.0, "spent_on": "2026-03-03", "hours": 1, "activity_id": 2, "comments": "c"})"), std::nullopt},
      {queued(R"(, "change": {"kind": "add", "issue_id": 5, "spent_on": "2026-02-30", "hours": 1, "activity_id": 2, "comments": "c"})"), std::nullopt},
      {R"({"changes": [[5, "2026-03-02", "k"]]})", std::nullopt},
      {R"({"resolved": [[1, 2, 3]]})", std::nullopt},
      {R"({"resolved": [{"a": 1, "b": 2}]})", std::nullopt},
      {R"({"next": -1})", std::nullopt},
      {R"({"next": 1, "next": 2})", std::nullopt},
  };
  // The refusals cover a missing key or kind, a null id, null for known, sent, withdrawn or gone,
  // a repeated key, a kind in the wrong case, an empty or short change array, a change given as a
  // bare string, a negative or fractional issue_id, an impossible date and a negative next.
  for (const auto& c : cases) {
    const auto queue = offline::read_queue(c.text);
    EXPECT_EQ(queue ? std::optional<Queue>(*queue) : std::nullopt, c.queue) << c.text;
  }
  // 4294967295 reads back while 4294967296 is refused above, so attempts must fit in an unsigned
  // 32-bit value.
  const auto most = offline::read_queue(queued(R"(, "change": ["delete", 1], "attempts": 4294967295)"));
  ASSERT_TRUE(most);
  EXPECT_EQ(most->changes.at(0).attempts, 4294967295u);
}

}  // namespace

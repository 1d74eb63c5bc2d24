/*
 * Tests the proposals file kept in a shared directory, through add, withdraw, load_pending and the
 * store calls that read and revise it. Each write test starts from file text built by the helpers
 * below, makes one call, and then checks both the returned value and the bytes left on disk.
 * Together the tests pin down several rules. A proposal on an already pending target replaces it
 * in place with a fresh id. Ids stay above every id present. A file that fails to parse is never
 * rewritten. An optional step supplied by the caller sees the list just before the write and can
 * cancel it. Separate processes writing under the lock lose no change.
 */
#include "proposals/proposals_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "proposals/proposals_revision.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using namespace proposals;
using testing_support::TempDir;

// Two of these on the same issue count as the same target for replaces(), which the replacement,
// cap and step tests rely on.
NewProposal comment_on(std::uint64_t issue, std::string text = "x") {
  return NewProposal{"agent", "s", "w", {}, Comment{std::move(text)}, issue};
}

// A stored proposal as a list entry of a file.
std::string stored(std::uint64_t id, std::uint64_t issue, std::string_view action = R"("kind": "comment", "text": "x")") {
  // The entry carries every key a proposal needs. Another action string, such as an archive kind
  // or a set of an unknown field, makes an entry the store keeps aside rather than one
  // load_pending returns.
  return fmt::format(
      R"({{"id": {}, "createdAt": "2026-03-01T08:00:00Z", "source": "agent", "issueId": {}, "subject": "s", "why": "w", {}}})",
      id, issue, action);
}

std::string file_with(std::uint64_t next, const std::vector<std::string>& entries) {
  std::string list;
  for (const auto& e : entries) list += (list.empty() ? "" : ", ") + e;
  return fmt::format(R"({{"next": {}, "list": [{}]}})", next, list);
}

// Returns the ids of the pending proposals load_pending can read, in file order. A failed load
// yields an empty vector.
std::vector<std::uint64_t> ids_of(const fs::path& shared) {
  auto pending = load_pending(shared);
  std::vector<std::uint64_t> ids;
  if (pending)
    for (const auto& p : *pending) ids.push_back(p.id);
  return ids;
}

// Reads the stored counter directly, without going through load_pending. A failed load also yields
// 0.
std::uint64_t next_of(const fs::path& shared) {
  auto wire = store::load_proposals(shared, kStoreName);
  return wire ? wire->next : 0;
}

// Top-level parsing: an empty object and a missing list both read as zeros, unknown keys and
// trailing whitespace are accepted, and the array form [4] is read positionally as next. Each
// error names a line and column.
TEST(ProposalsFile, TopLevelFormsAndFaults) {
  struct Case {
    std::string text;
    std::string expected;  // "next=N list=L kept=K" or the error
  };
  // The counter must be a non-negative integer, and a duplicate key is refused. In [1, [], 2] the
  // third element is one more than the array form holds, so it fails as trailing characters.
  const Case cases[] = {
      {"{}", "next=0 list=0 kept=0"},
      {R"({"list": []})", "next=0 list=0 kept=0"},
      {"{\"next\": 5, \"list\": [], \"other\": {\"a\": 1}}\n \t", "next=5 list=0 kept=0"},
      {"[4]", "next=4 list=0 kept=0"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"next": -1})", "invalid value: integer `-1`, expected u64 at line 1 column 11"},
      {R"({"next": 1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 12"},
      {R"({"next": 1, "next": 2})", "duplicate field `next` at line 1 column 18"},
      {R"({"next": 1} x)", "trailing characters at line 1 column 13"},
      {R"([1, [], 2])", "trailing characters at line 1 column 9"},
      {"true", "invalid type: boolean `true`, expected struct Wire at line 1 column 4"},
  };
  for (const auto& c : cases) {
    auto wire = files::parse_proposals_json(c.text);
    // kept counts the entries held aside as unreadable proposals. Such entries are not part of
    // list.
    const std::string got = wire ? fmt::format("next={} list={} kept={}", wire->next, wire->list.size(),
                                               wire->kept.size())
                                 : wire.error().message();
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST(ProposalsFile, TheFirstAddCreatesTheFileWithTheWrittenForm) {
  TempDir dir;
  // A directory with no file yet loads as an empty list, not as an error.
  auto empty = load_pending(dir.path());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  // The clock stands at 7.25 seconds past the minute. The expectations below show createdAt cut to
  // whole seconds, while utc_millis_text keeps the 250 ms.
  platform::ScopedClock clock(std::chrono::sys_days{std::chrono::March / 2 / 2026} + std::chrono::hours{9} +
                              std::chrono::minutes{15} + std::chrono::milliseconds{7250});
  // The first id given is 1, and next moves to 2. The new proposal's masked map is written under
  // "masked".
  auto added = add(dir.path(), NewProposal{"W5 Team", "Login", "Too big", {{"why", "Person-3 said so"}},
                                           Estimate{8, std::nullopt}, 12});
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(added->id, 1u);
  EXPECT_FALSE(added->replaced);
  // The file is written with two-space indentation and keys in a fixed order. The estimate's hours
  // appear as 8.0, and an absent current value as null.
  EXPECT_EQ(dir.read("proposals.json"), R"({
  "next": 2,
  "list": [
    {
      "id": 1,
      "createdAt": "2026-03-02T09:15:07Z",
      "source": "W5 Team",
      "issueId": 12,
      "subject": "Login",
      "why": "Too big",
      "kind": "estimate",
      "hours": 8.0,
      "current": null,
      "masked": {
        "why": "Person-3 said so"
      }
    }
  ]
})");
  // The lock file exists beside the data file after the add.
  EXPECT_TRUE(fs::exists(dir.path() / "proposals.lock"));
  EXPECT_EQ(utc_millis_text(platform::now()), "2026-03-02T09:15:07.250Z");
}

TEST(ProposalsFile, ASameTargetTakesThePendingPlaceWithANewId) {
  TempDir dir;
  dir.write("proposals.json", file_with(6, {stored(3, 10), stored(4, 12), stored(5, 14)}));
  // Issue 12 is pending as id 4. The new comment takes its place in the list with id 6 from next,
  // and next becomes 7.
  auto added = add(dir.path(), comment_on(12, "new"));
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(added->id, 6u);
  EXPECT_TRUE(added->replaced);
  EXPECT_EQ(ids_of(dir.path()), (std::vector<std::uint64_t>{3, 6, 5}));
  EXPECT_EQ(next_of(dir.path()), 7u);
  EXPECT_EQ(std::get<Comment>((*load_pending(dir.path()))[1].action).text, "new");
}

// replaces() wants the same kind and, except for roadmap rows, the same issue. Within a kind, log
// times ignore the day, set compares only the field, and new issues compare project and title,
// ignoring case and surrounding blanks. Roadmap rows compare row ids. Roadmap adds without an id
// compare the team exactly and the label ignoring case and blanks.
TEST(ProposalsFile, SameTargetByKind) {
  auto pending = [](Action action, std::uint64_t issue) {
    return Proposal{1, "t", "agent", issue, "s", "w", std::move(action), {}, {}, {}};
  };
  auto added = [](Action action, std::uint64_t issue) { return NewProposal{"agent", "s", "w", {}, std::move(action), issue}; };
  auto issue = [](std::string title, std::uint64_t project) {
    return NewIssue{project, "p", std::move(title), "", {}, {}, false};
  };
  auto row = [](std::string id, std::string label, RoadmapChange change) {
    return Roadmap{std::move(id), std::move(label), std::move(change)};
  };
  struct Case {
    std::string label;
    Proposal pending;
    NewProposal added;
    bool same;
  };
  const Case cases[] = {
      {"log time, other day", pending(LogTime{1, {}, "a"}, 10), added(LogTime{2, {}, "b"}, 10), true},
      {"log time and estimate", pending(Estimate{1, {}}, 10), added(LogTime{2, {}, "b"}, 10), false},
      {"other ticket", pending(Note{"a"}, 10), added(Note{"a"}, 11), false},
      {"quiet", pending(Quiet{}, 10), added(Quiet{}, 10), true},
      {"set due and status", pending(Set{Field::Due}, 10), added(Set{Field::Status}, 10), false},
      {"set due twice", pending(Set{Field::Due}, 10), added(Set{Field::Due, "2026-01-01"}, 10), true},
      {"new issue, case and blanks", pending(issue("Split login", 3), 10), added(issue("  split LOGIN ", 3), 10), true},
      {"new issue, other project", pending(issue("Split", 3), 10), added(issue("Split", 4), 10), false},
      {"new issue, other ticket", pending(issue("Split", 3), 10), added(issue("Split", 3), 0), false},
      {"roadmap move and edit of a row", pending(row("r1", "A", Move{}), 0),
       added(row("r1", "B", Edit{RowField::Pm, "x", ""}), 9), true},
      {"roadmap, other rows", pending(row("r1", "A", Move{}), 0), added(row("r2", "A", Move{}), 0), false},
      {"roadmap adds, one team", pending(row("", "Search", Add{"Core", "Search"}), 0),
       added(row("", " search ", Add{"Core", "search"}), 0), true},
      {"roadmap adds, teams differ in case", pending(row("", "Search", Add{"Core", "Search"}), 0),
       added(row("", "Search", Add{"core", "Search"}), 0), false},
      {"roadmap adds, other labels", pending(row("", "Search", Add{"Core", "Search"}), 0),
       added(row("", "Find", Add{"Core", "Find"}), 0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(replaces(c.pending, c.added), c.same) << c.label;
}

TEST(ProposalsFile, FiftyPendingEntriesRefuseANewTarget) {
  TempDir dir;
  std::vector<std::string> entries;
  // 48 readable entries and one kept archive entry make 49. The kept entry counts toward the cap
  // of 50.
  for (std::uint64_t id = 1; id <= 48; ++id) entries.push_back(stored(id, 100 + id));
  entries.push_back(R"({"id": 49, "kind": "archive"})");
  dir.write("proposals.json", file_with(50, entries));
  ASSERT_FALSE(files::parse_proposals_json(dir.read("proposals.json")));  // a kept entry needs the proposal's keys
  // This is the same archive entry, now with the proposal keys, so the file parses and the entry
  // is kept aside.
  entries.back() = stored(49, 0, R"("kind": "archive")");
  dir.write("proposals.json", file_with(50, entries));

  auto fiftieth = add(dir.path(), comment_on(7));
  ASSERT_TRUE(fiftieth) << fiftieth.error();
  EXPECT_EQ(fiftieth->id, 50u);

  const std::string before = dir.read("proposals.json");
  // At 50 entries, a new target is refused and the file stays as it was, byte for byte.
  auto refused = add(dir.path(), comment_on(8));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "too many pending proposals (50); ask the user to review them in Velloran");
  EXPECT_EQ(dir.read("proposals.json"), before);

  // A same-target add still succeeds at the cap because it replaces rather than grows the list. It
  // takes id 51 from next.
  auto replacing = add(dir.path(), comment_on(7, "again"));
  ASSERT_TRUE(replacing) << replacing.error();
  EXPECT_EQ(replacing->id, 51u);
  EXPECT_TRUE(replacing->replaced);
}

// A file whose `next` fell behind its ids (written by hand, or by an older
// program) must still never get an id twice.
TEST(ProposalsFile, NewIdsStayAboveEveryIdInTheFile) {
  struct Case {
    std::string label;
    std::string file;
    std::uint64_t id;  // 0: refused
  };
  // The new id is the larger of next and one above the largest id among both proposals and kept
  // entries. For example, next 2 with id 5 gives 6, next 0 with kept id 9 gives 10, and next 30
  // stays 30. Since next must move one past the given id, an id can never equal the largest
  // uint64_t value. A next or an id already at that value is therefore refused.
  const Case cases[] = {
      {"next behind a proposal", file_with(2, {stored(5, 1)}), 6},
      {"next behind a kept entry", file_with(0, {stored(5, 1), stored(9, 2, R"("kind": "archive")")}), 10},
      {"next ahead", file_with(30, {stored(5, 1)}), 30},
      {"the last id before the largest", file_with(18446744073709551614u, {}), 18446744073709551614u},
      {"next at the largest", file_with(18446744073709551615u, {}), 0},
      {"an id at the largest", file_with(3, {stored(18446744073709551615u, 1)}), 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("proposals.json", c.file);
    auto added = add(dir.path(), comment_on(77));
    // An expected id of 0 marks a refusal, after which the file must be left as written.
    if (c.id == 0) {
      ASSERT_FALSE(added) << c.label;
      EXPECT_EQ(added.error(),
                "the proposals file has no proposal id left to give; ask the user to review the proposals in Velloran")
          << c.label;
      EXPECT_EQ(dir.read("proposals.json"), c.file) << c.label;
      continue;
    }
    ASSERT_TRUE(added) << c.label << ": " << added.error();
    EXPECT_EQ(added->id, c.id) << c.label;
    EXPECT_EQ(next_of(dir.path()), c.id + 1) << c.label;
  }
}

TEST(ProposalsFile, AnUnreadableFileIsNeitherChangedNorRewritten) {
  TempDir dir;
  // The entry {"id": 2} lacks createdAt. That makes the whole file unreadable rather than leaving
  // the entry aside as a kept one.
  const std::string broken = file_with(3, {stored(1, 1), R"({"id": 2})"});
  dir.write("proposals.json", broken);
  auto added = add(dir.path(), comment_on(5));
  ASSERT_FALSE(added);
  // add, withdraw and load_pending all report the same parse error, and neither write touches the
  // file.
  EXPECT_EQ(added.error(), "missing field `createdAt`");
  auto withdrawn = withdraw(dir.path(), 1);
  ASSERT_FALSE(withdrawn);
  EXPECT_EQ(withdrawn.error(), "missing field `createdAt`");
  EXPECT_EQ(dir.read("proposals.json"), broken);
  auto listed = load_pending(dir.path());
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), "missing field `createdAt`");
}

// The step before the write sees the list as written, with the new id in
// its place; its refusal leaves the file as it was, byte for byte.
TEST(ProposalsFile, TheStepBeforeTheWriteSeesTheListAsWrittenAndMayStopIt) {
  TempDir dir;
  const std::string before = file_with(8, {stored(3, 1), stored(4, 2)});
  dir.write("proposals.json", before);
  struct Case {
    NewProposal proposal;
    std::optional<std::string> refusal;
    std::string seen;  // the ids of the list the step saw, and the id it was given
    std::string answer;
  };
  // Issue 2 is pending as id 4, so comment_on(2) replaces it and the step sees ids 3 and 8. Issue
  // 9 is new, so it is appended and the step sees 3 4 8. Each refusal leaves next at 8, so every
  // case is offered id 8.
  const Case cases[] = {
      {comment_on(2), "no room", "3 8 / 8", "no room"},
      {comment_on(9), "no room", "3 4 8 / 8", "no room"},
      {comment_on(2), std::nullopt, "3 8 / 8", "8 replaced"},
  };
  for (const Case& c : cases) {
    std::string seen;
    auto added = add(dir.path(), c.proposal, [&](const Wire& wire, std::uint64_t id) -> std::expected<void, std::string> {
      for (const Proposal& p : wire.list) seen += std::to_string(p.id) + " ";
      seen += "/ " + std::to_string(id);
      // Returning an error cancels the write, and the error becomes add's own error.
      if (c.refusal) return std::unexpected(*c.refusal);
      return {};
    });
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(added ? std::to_string(added->id) + (added->replaced ? " replaced" : " added") : added.error(), c.answer);
    if (c.refusal) {
      EXPECT_EQ(dir.read("proposals.json"), before);
    }
  }
  // Only the third case wrote to the file. It replaced id 4 with 8.
  EXPECT_EQ(ids_of(dir.path()), (std::vector<std::uint64_t>{3, 8}));
}

// A read the test hook fails, plain or under the lock, fails as a broken
// file does; the hook counts both kinds of read.
TEST(ProposalsFile, TheReadFaultHookFailsTheReadItNames) {
  TempDir dir;
  dir.write("proposals.json", file_with(2, {stored(1, 1)}));
  // The hook gets the running count of reads. Failing the second read lets load_pending's read
  // pass and fails the read add makes under the lock.
  ScopedReadFault fault([](int read) -> std::optional<std::string> {
    if (read == 2) return "disk gone";
    return std::nullopt;
  });
  EXPECT_TRUE(load_pending(dir.path()));
  auto added = add(dir.path(), comment_on(5));
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), "disk gone");
  // The failed add wrote nothing, and the third read, made by ids_of, passes.
  EXPECT_EQ(ids_of(dir.path()), (std::vector<std::uint64_t>{1}));
}

TEST(ProposalsFile, WithdrawingTakesOutReadableProposalsOnly) {
  TempDir dir;
  dir.write("proposals.json", file_with(9, {stored(3, 1), stored(7, 2, R"("kind": "archive")"), stored(5, 3),
                                            stored(8, 4, R"("kind": "set", "field": "colour")")}));
  // withdraw returns the removed proposal, or an empty optional when the id is not a readable
  // pending proposal. Withdrawing a kept entry such as 7 therefore returns empty and leaves it in
  // place.
  auto removed = withdraw(dir.path(), 3);
  ASSERT_TRUE(removed) << removed.error();
  ASSERT_TRUE(*removed);
  EXPECT_EQ((*removed)->id, 3u);
  EXPECT_EQ(ids_of(dir.path()), std::vector<std::uint64_t>{5});
  // Withdrawal does not lower next.
  EXPECT_EQ(next_of(dir.path()), 9u);

  auto kept = withdraw(dir.path(), 7);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(*kept);
  struct Case {
    std::uint64_t id;
    bool newer;
  };
  // The expectations show true for the ids of kept entries (7 and 8) and false for a readable one
  // (5), a withdrawn one (3) and one never given (9).
  for (const Case c : {Case{7, true}, Case{8, true}, Case{5, false}, Case{3, false}, Case{9, false}}) {
    auto newer = is_newer_entry(dir.path(), c.id);
    ASSERT_TRUE(newer);
    EXPECT_EQ(*newer, c.newer) << c.id;
  }
  // Both kept entries survive the rewrites, after the readable one.
  auto wire = store::load_proposals(dir.path(), kStoreName);
  ASSERT_TRUE(wire);
  EXPECT_EQ(wire->kept.size(), 2u);
}

// A world in which texts have no people to name.
class PlainWorld : public RevisionWorld {
 public:
  // Texts come back unchanged and every lookup refuses, so in this world only revisions that touch
  // plain text fields, such as a comment's text, can succeed.
  std::expected<std::string, std::string> unmask_text(std::string_view text) const override { return std::string(text); }
  std::expected<Person, std::string> person(const json::Value&) const override { return std::unexpected("no"); }
  std::expected<std::string, std::string> status_name(std::uint64_t) const override { return std::unexpected("no"); }
  std::expected<double, std::string> story_points(std::uint64_t, double) const override { return std::unexpected("no"); }
  std::expected<FieldChange, std::string> field_change(std::uint64_t, Field, const json::Value&) const override {
    return std::unexpected("no");
  }
  std::expected<Day, std::string> free_day(double, std::uint64_t) const override { return std::unexpected("no"); }
  std::expected<Day, std::string> spent_on(std::string_view) const override { return std::unexpected("no"); }
  bool log_comment_on() const override { return true; }
};

// Writers in separate processes add, revise and withdraw at once; a reader
// that takes no lock reads all the while.
TEST(ProposalsFile, ProcessesChangingTheFileAtOnceLoseNothing) {
  constexpr int kWriters = 8;
  constexpr int kAdds = 30;
  constexpr int kKeep = 5;  // the first adds of each writer stay pending
  TempDir dir;
  const fs::path shared = dir.path();
  const fs::path stop = dir.path() / "stop";

  // The reader reads the data file without taking the lock until the stop file appears. Exit 1
  // means a failed read, 2 an existing file that did not parse, and 3 that no read happened at
  // all. An absent file is accepted.
  const auto reader = testing_support::fork_children(1, [&](int) {
    int reads = 0;
    while (!fs::exists(stop)) {
      auto text = store::read_text(store::data_path(shared, kStoreName));
      if (!text) return 1;
      if (*text && !files::parse_proposals_json(**text)) return 2;
      ++reads;
    }
    return reads > 0 ? 0 : 3;
  });
  // Each writer adds 30 comments on issues of its own, numbered w * 1000 + i, so no add may
  // replace another. Each writer records its ids, revises each new proposal, and withdraws all but
  // its first five. Exits 4 to 7 name the step that failed.
  const auto writers = testing_support::fork_children(kWriters, [&](int w) {
    std::ofstream ids(dir.path() / fmt::format("ids-{}", w));
    for (int i = 0; i < kAdds; ++i) {
      auto added = add(shared, comment_on(static_cast<std::uint64_t>(w * 1000 + i)));
      if (!added || added->replaced) return 4;
      ids << added->id << '\n';
      const std::string text = fmt::format("revised {}", added->id);
      const RevisionRequest revision{added->id, json::Object{{"text", text}}, "why", {}};
      if (!std::holds_alternative<Revised>(store::revise_pending_proposal(shared, revision, PlainWorld{}))) return 7;
      if (i >= kKeep) {
        auto removed = withdraw(shared, added->id);
        if (!removed || !*removed || (*removed)->id != added->id) return 5;
      }
    }
    ids.close();
    return ids ? 0 : 6;
  });
  // The stop file is written only after every writer has exited, so the reader runs through all
  // the writes.
  testing_support::expect_clean_exits(writers, "a writer failed");
  dir.write("stop", "");
  testing_support::expect_clean_exits(reader, "the reader saw a broken file");

  std::set<std::uint64_t> given, kept;
  for (int w = 0; w < kWriters; ++w) {
    std::ifstream in(dir.path() / fmt::format("ids-{}", w));
    std::uint64_t id = 0;
    for (int i = 0; in >> id; ++i) {
      // Across all processes, no id may be handed out twice.
      EXPECT_TRUE(given.insert(id).second) << "id " << id << " given twice";
      if (i < kKeep) kept.insert(id);
    }
  }
  EXPECT_EQ(given.size(), static_cast<std::size_t>(kWriters * kAdds));
  auto ids = ids_of(shared);
  // Exactly the first five ids of each writer remain pending.
  EXPECT_EQ(std::set<std::uint64_t>(ids.begin(), ids.end()), kept);
  const auto revised = load_pending(shared);
  ASSERT_TRUE(revised);
  for (const auto& p : *revised) {
    EXPECT_EQ(std::get<Comment>(p.action).text, fmt::format("revised {}", p.id));
    // Each survivor holds its revision, with the original text "x" in previous, so no revision was
    // lost to another writer.
    EXPECT_EQ(p.previous, (json::Object{{"text", "x"}}));
  }
  EXPECT_EQ(ids.size(), kept.size());
  // 8 writers times 30 adds gives 240 ids, so next must be 241. That holds only if every add saw
  // the counter the one before it left.
  EXPECT_EQ(next_of(shared), static_cast<std::uint64_t>(kWriters * kAdds + 1));
}

}  // namespace

/*
 * Tests how revision requests are read and applied to pending proposals. The world used is a fake
 * that restores Person tokens, resolves people and statuses, checks story points and field
 * changes, and finds free days. pending() builds a list with one proposal of each kind. Each case
 * applies a request to a fresh copy and compares either the refusal text or the revised action as
 * written JSON. The tests pin down several rules. Ids, keys and values are checked in that order.
 * Null differs from an absent key in four fields. Old values and old assistant wording are tracked
 * through previous and masked. Finally, store::revise_pending_proposal reads, checks and writes
 * the file under the lock, with an optional step before the write.
 */
#include "proposals/proposals_revision.h"

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "json/reader.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "support/process.h"

namespace {

using namespace proposals;
using testing_support::TempDir;

// The call's world: Person-1 is Anna Nowak (id 5), Person-2 a longer name;
// status 3 exists; ticket 99 has left the open team tickets.
class FakeWorld : public RevisionWorld {
 public:
  // Backs log_comment_on(), so a test can make a sent log comment be ignored.
  bool comments_on = true;
  // Records each free_day call, letting a test check how often it was asked and with which hours
  // and left-out id.
  mutable std::vector<std::string> asked;

  // Each Person-1 or Person-2 token is replaced by a name, and 8 is the token's length. The search
  // restarts from the beginning after each replacement. The replacement names are not tokens, so
  // the loop ends.
  std::expected<std::string, std::string> unmask_text(std::string_view text) const override {
    std::string out(text);
    for (auto [token, name] : {std::pair{"Person-1", "Anna Nowak"}, std::pair{"Person-2", "Bartłomiej Wiśniewski"}}) {
      for (auto at = out.find(token); at != std::string::npos; at = out.find(token)) out.replace(at, 8, name);
    }
    // Person-9 is checked after the replacements, so any text containing it is refused whatever
    // else it holds.
    if (out.find("Person-9") != std::string::npos) return std::unexpected("Person-9 is not known to Velloran.");
    return out;
  }
  // Only the exact string Person-1 resolves, to id 5. Any other string is an unknown person, and a
  // value that is not a string gets a refusal about the form of the id.
  std::expected<Person, std::string> person(const json::Value& sent) const override {
    if (sent == json::Value("Person-1")) return Person{5, "Anna Nowak"};
    if (const std::string* text = sent.as_string()) return std::unexpected(*text + " is not known to Velloran.");
    return std::unexpected("Use the Person-<number> id from the read tools.");
  }
  std::expected<std::string, std::string> status_name(std::uint64_t id) const override {
    if (id == 3) return "In progress";
    return std::unexpected(fmt::format("Status #{} is not known to Velloran.", id));
  }
  std::expected<double, std::string> story_points(std::uint64_t issue, double points) const override {
    // Ticket 99 is refused before the points value is looked at. Otherwise only 1, 2, 3, 5 and 8
    // pass.
    if (issue == 99)
      return std::unexpected("#99 isn't one of your team's open tickets, so a story-points estimate isn't available for it.");
    if (points == 1 || points == 2 || points == 3 || points == 5 || points == 8) return points;
    return std::unexpected("Use one of: 1, 2, 3, 5, 8.");
  }
  std::expected<FieldChange, std::string> field_change(std::uint64_t issue, Field, const json::Value& v) const override {
    if (issue == 99)
      return std::unexpected("#99 isn't one of your team's open tickets, so a field change isn't available for it.");
    // Null clears with no label, and any string is taken as both value and label. Numbers and
    // other types are refused.
    if (v.is_null()) return FieldChange{nullptr, std::nullopt};
    if (const std::string* day = v.as_string()) return FieldChange{*day, *day};
    return std::unexpected("A due date is a day as YYYY-MM-DD, or null to clear it.");
  }
  std::expected<Day, std::string> free_day(double hours, std::uint64_t leave_out) const override {
    asked.push_back(fmt::format("free day for {} h without #{}", hours, leave_out));
    // More than 8 hours is refused. Otherwise every request gets the same day.
    if (hours > 8) return std::unexpected("No workday in the next 5 has room for 9 h; days checked: 2026-03-02 unknown");
    return Day{std::chrono::year{2026} / 3 / 4};
  }
  std::expected<Day, std::string> spent_on(std::string_view day) const override {
    // Only one exact day string is accepted here. The tests show that "next-free" never reaches
    // this method and is sent to free_day instead.
    if (day == "2026-03-02") return Day{std::chrono::year{2026} / 3 / 2};
    return std::unexpected("spentOn must be a date like 2026-03-02 or next-free");
  }
  bool log_comment_on() const override { return comments_on; }
};

// A pending proposal of each kind, by id: 1 logTime, 2 estimate, 3 points,
// 4 handOff, 5 comment, 6 nudge, 7 reminder, 8 note, 9 quiet, 10 newIssue,
// 11 set, 12 roadmap, 13 points on ticket 99; `next` is 20.
Wire pending() {
  // Every proposal shares createdAt, source, subject and the why "old why". Only id, issue, action
  // and masked differ.
  auto p = [](std::uint64_t id, std::uint64_t issue, Action action, json::Object masked = {}) {
    return Proposal{id, "2026-03-01T08:00:00Z", "agent", issue, "s", "old why", std::move(action), {}, {},
                    std::move(masked)};
  };
  using std::chrono::year;
  Wire w;
  // next is 20, so id 14 is below next yet absent from the list. The order test reads such an id
  // as no longer pending.
  w.next = 20;
  w.list = {
      p(1, 10, LogTime{2, Day{year{2026} / 3 / 2}, "Fixed it"}, {{"comment", "Fixed it"}}),
      p(2, 10, Estimate{8, 4.0}),
      p(3, 10, Points{3, std::nullopt}),
      p(4, 10, HandOff{7, "Jan", 3, "In progress", "Over to you"}, {{"note", "Over to you"}, {"why", "w"}}),
      p(5, 10, Comment{"Hello"}),
      p(6, 10, Nudge{7, "Jan", "News?"}),
      p(7, 10, Reminder{LocalTime{platform::LocalDateTime{year{2026} / 3 / 9, std::chrono::hours{9}}}}),
      p(8, 10, Note{"Ask"}),
      p(9, 10, Quiet{}),
      p(10, 0, NewIssue{3, "Web", "Split", "Two parts", 5, "Anna Nowak", false}, {{"description", "Two parts"}}),
      p(11, 10, Set{Field::Due, "2026-04-01", "2026-04-01", std::nullopt, std::nullopt}),
      p(12, 0, Roadmap{"r1", "Row", Move{"s1", "s2", {}, {}}}),
      p(13, 99, Points{3, std::nullopt}),
  };
  return w;
}

RevisionRequest request(std::uint64_t id, std::string_view fields, json::Object masked = {}) {
  // The fields text is parsed into the request's map, and every request carries the why "new why".
  return RevisionRequest{id, *json::parse(fields)->as_object(), "new why", std::move(masked)};
}

// Folds each outcome kind into one string so tables can compare them.
std::string outcome_text(const RevisionOutcome& outcome) {
  if (const auto* r = std::get_if<Refused>(&outcome)) return r->text;
  if (std::holds_alternative<DoesNotExist>(outcome)) return "does not exist";
  if (std::holds_alternative<NotPending>(outcome)) return "not pending";
  if (const auto* f = std::get_if<StoreFailed>(&outcome)) return "store: " + f->error.message;
  return "revised";
}

TEST(ReadRevision, NullIsToldFromAbsentWhereItClears) {
  struct Case {
    std::string fields;
    std::string expected;  // the four three-state fields, or the error
  };
  // Shows each three-state field as absent, null, or set. A value equal to an empty json::Value
  // shows as "?".
  auto show = [](const Revision& r) {
    auto given = [](const auto& g) {
      if (!g.given) return std::string("absent");
      if (!g.value) return std::string("null");
      return fmt::format("{}", json::Value(*g.value) == json::Value() ? "?" : "set");
    };
    return fmt::format("assigneeId={} statusId={} note={} value={}", given(r.assignee_id), given(r.status_id),
                       given(r.note), given(r.value));
  };
  // An empty note and a zero value are read as set, since blankness is judged later, when the
  // revision is applied. Ids must be non-negative integers, so 3.0 and "3" are refused. When two
  // keys are bad, only one error is reported, here the one for hours.
  const Case cases[] = {
      {"{}", "assigneeId=absent statusId=absent note=absent value=absent"},
      {R"({"assigneeId": null, "statusId": null, "note": null, "value": null})",
       "assigneeId=null statusId=null note=null value=null"},
      {R"({"assigneeId": "Person-1", "statusId": 3, "note": "", "value": 0})",
       "assigneeId=set statusId=set note=set value=set"},
      {R"({"statusId": -3})", "invalid value: integer `-3`, expected u64"},
      {R"({"statusId": 3.0})", "invalid type: floating point `3.0`, expected u64"},
      {R"({"statusId": "3"})", "invalid type: string \"3\", expected u64"},
      {R"({"note": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"hours": "2"})", "invalid type: string \"2\", expected f64"},
      {R"({"hours": true, "statusId": -1})", "invalid type: boolean `true`, expected f64"},
      {R"({"text": []})", "invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = read_revision_map(*json::parse(c.fields)->as_object());
    EXPECT_EQ(r ? show(*r) : r.error(), c.expected) << c.fields;
  }
}

TEST(ReadRevision, NullsOfTheOtherFieldsAndUnknownKeysAreAbsent) {
  // For fields that are not three-state, null reads as absent. The unknown key "Hours" is skipped
  // here, and the apply step refuses it later.
  auto nulls = read_revision_map(*json::parse(R"({"hours": null, "comment": null, "spentOn": null, "points": null,
      "personId": null, "text": null, "at": null, "title": null, "description": null, "Hours": 5})")->as_object());
  ASSERT_TRUE(nulls) << nulls.error();
  EXPECT_EQ(*nulls, Revision{});

  // personId keeps the raw JSON value; whether it names a person is left to world.person.
  auto values = read_revision_map(*json::parse(R"({"personId": {"a": 1}, "hours": 2, "value": "2025-05-01"})")->as_object());
  ASSERT_TRUE(values);
  EXPECT_EQ(values->hours, 2.0);
  EXPECT_EQ(values->person_id, json::Value(json::Object{{"a", 1}}));
  EXPECT_EQ(values->value.value, json::Value("2025-05-01"));
}

TEST(ApplyRevision, IdsKeysAndValuesAreCheckedInThatOrder) {
  // 539 characters as sent, 1319 once the names are back.
  std::string many_long_names = "Person-2";
  for (int i = 1; i < 60; ++i) many_long_names += " Person-2";
  struct Case {
    std::uint64_t id;
    std::string fields;
    std::string expected;
  };
  // Ids are checked first: 0 and ids at or above next (20 and 21) do not exist, and 14 is not
  // pending. Keys foreign to the kind come next, and for id 6 the refusal names hours, not title.
  // The value checks follow, through the fake world. The 60 Person-2 tokens pass as sent but
  // exceed 1000 characters once restored, so the limit is applied after restoring.
  const Case cases[] = {
      {0, "{}", "does not exist"},
      {14, "{}", "not pending"},
      {20, "{}", "does not exist"},
      {21, "{}", "does not exist"},
      {9, R"({"text": "x"})", "Proposal 9 is a quiet; it has no text."},
      {6, R"({"hours": "x", "title": "t"})", "Proposal 6 is a nudge; it has no hours."},
      {5, R"({"kind": "note"})", "Proposal 5 is a comment; it has no kind."},
      {2, R"({"Hours": 3})", "Proposal 2 is an estimate; it has no Hours."},
      {12, R"({"change": {}})", "Proposal 12 is a roadmap; it has no change."},
      {3, R"({"points": 4})", "Use one of: 1, 2, 3, 5, 8."},
      {2, R"({"hours": "2"})", "Invalid params: invalid type: string \"2\", expected f64"},
      {2, R"({"hours": 1000.5})", "hours must be more than 0 and at most 1000"},
      {1, R"({"hours": 25})", "hours must be more than 0 and at most 24"},
      {1, R"({"spentOn": "Next-free"})", "spentOn must be a date like 2026-03-02 or next-free"},
      {1, R"({"spentOn": "next-free", "hours": 9})",
       "No workday in the next 5 has room for 9 h; days checked: 2026-03-02 unknown"},
      {1, R"({"comment": "   "})", "comment must not be empty"},
      {1, R"({"comment": "Person-9 helped"})", "Person-9 is not known to Velloran."},
      {4, R"({"assigneeId": "Person-7"})", "Person-7 is not known to Velloran."},
      {4, R"({"statusId": 4})", "Status #4 is not known to Velloran."},
      {4, R"({"note": "Person-9"})", "Person-9 is not known to Velloran."},
      {5, R"({"text": ""})", "text must not be empty"},
      {6, R"({"personId": 12})", "Use the Person-<number> id from the read tools."},
      {6, "{\"text\": \"" + many_long_names + "\"}", "text must be at most 1000 characters"},
      {7, R"({"at": "2026-03-02T10:00"})",
       "at 2026-03-02T10:00 is in the past; pick a time after now. It is now 2026-03-02T10:00."},
      {7, R"({"at": "2026-03-09T09:00:00"})",
       "at must be a local date and time YYYY-MM-DDTHH:MM, like 2026-03-03T09:00. It is now 2026-03-02T10:00."},
      {10, R"({"title": " "})", "title must not be empty"},
      {10, R"({"description": "Person-9"})", "Person-9 is not known to Velloran."},
      {11, R"({"value": 5})", "A due date is a day as YYYY-MM-DD, or null to clear it."},
      {13, R"({"points": 5})",
       "#99 isn't one of your team's open tickets, so a story-points estimate isn't available for it."},
  };
  // The zone and the clock fix the reminder's now at 10:00 local time, which both reminder
  // refusals echo.
  platform::ScopedZone zone("Etc/UTC");
  platform::ScopedClock clock(std::chrono::sys_days{std::chrono::March / 2 / 2026} + std::chrono::hours{10});
  FakeWorld world;
  for (const auto& c : cases) {
    Wire wire = pending();
    const Wire before = wire;
    EXPECT_EQ(outcome_text(apply_revision(wire, request(c.id, c.fields), world)), c.expected) << c.id << c.fields;
    // A refused revision leaves the list and next exactly as they were.
    EXPECT_EQ(wire.list, before.list) << c.id << c.fields;
    EXPECT_EQ(wire.next, 20u);
  }
}

// The four fields where null clears, against absent, per kind that takes them.
TEST(ApplyRevision, NullClearsWhereItMayAndAbsentKeeps) {
  struct Case {
    std::uint64_t id;
    std::string fields;
    std::string action;  // the action after the revision, as written
  };
  // For a hand-off, a null assigneeId keeps the assignee, while for a new issue it clears it. A
  // blank hand-off note becomes null, but a blank description becomes an empty string. For a log
  // time, a null comment keeps it, and next-free asks the world for a day to fit the new 3 hours.
  const Case cases[] = {
      {4, R"({"assigneeId": null})",
       R"({"kind":"handOff","assigneeId":7,"assignee":"Jan","statusId":3,"status":"In progress","note":"Over to you"})"},
      {4, R"({"assigneeId": "Person-1"})",
       R"({"kind":"handOff","assigneeId":5,"assignee":"Anna Nowak","statusId":3,"status":"In progress","note":"Over to you"})"},
      {4, R"({"statusId": null, "note": null})",
       R"({"kind":"handOff","assigneeId":7,"assignee":"Jan","statusId":null,"status":null,"note":null})"},
      {4, R"({"note": "  "})",
       R"({"kind":"handOff","assigneeId":7,"assignee":"Jan","statusId":3,"status":"In progress","note":null})"},
      {4, R"({"note": " Ask Person-1 "})",
       R"({"kind":"handOff","assigneeId":7,"assignee":"Jan","statusId":3,"status":"In progress","note":"Ask Anna Nowak"})"},
      {10, R"({"assigneeId": null})",
       R"({"kind":"newIssue","projectId":3,"project":"Web","title":"Split","description":"Two parts","assigneeId":null,"assignee":null,"parent":false})"},
      {10, "{}",
       R"({"kind":"newIssue","projectId":3,"project":"Web","title":"Split","description":"Two parts","assigneeId":5,"assignee":"Anna Nowak","parent":false})"},
      {10, R"({"description": " ", "title": "Split in two"})",
       R"({"kind":"newIssue","projectId":3,"project":"Web","title":"Split in two","description":"","assigneeId":5,"assignee":"Anna Nowak","parent":false})"},
      {11, R"({"value": null})",
       R"({"kind":"set","field":"due","value":null,"label":null,"current":null,"currentLabel":null})"},
      {11, "{}",
       R"({"kind":"set","field":"due","value":"2026-04-01","label":"2026-04-01","current":null,"currentLabel":null})"},
      {1, R"({"spentOn": "next-free", "hours": 3, "comment": null})",
       R"({"kind":"logTime","hours":3.0,"spentOn":"2026-03-04","comment":"Fixed it"})"},
      {2, R"({"hours": 5})", R"({"kind":"estimate","hours":5.0,"current":4.0})"},
      {13, "{}", R"({"kind":"points","points":3.0,"current":null})"},
      {9, "{}", R"({"kind":"quiet"})"},
  };
  FakeWorld world;
  for (const auto& c : cases) {
    Wire wire = pending();
    auto outcome = apply_revision(wire, request(c.id, c.fields), world);
    ASSERT_EQ(outcome_text(outcome), "revised") << c.id << c.fields;
    const Proposal& revised = std::get<Revised>(outcome).proposal;
    EXPECT_EQ(json::write_compact(action_to_value(revised.action)), c.action) << c.id << c.fields;
    EXPECT_EQ(revised.why, "new why");
    // The revised proposal returned is the one now stored at its place in the list.
    EXPECT_EQ(json::write_compact(proposal_to_map(revised)), json::write_compact(proposal_to_map(wire.list[c.id - 1])));
  }
  // Only the next-free case asked for a day. It passed the revised hours and left out the
  // proposal's own id, 1.
  EXPECT_EQ(world.asked, std::vector<std::string>{"free day for 3 h without #1"});
}

TEST(ApplyRevision, LogCommentsOffIgnoreASentComment) {
  FakeWorld world;
  world.comments_on = false;
  Wire wire = pending();
  // With log comments off, a sent comment is ignored even when blank. The revision succeeds and
  // previous stays empty, since nothing changed.
  auto outcome = apply_revision(wire, request(1, R"({"comment": "   "})"), world);
  ASSERT_EQ(outcome_text(outcome), "revised");
  EXPECT_EQ(std::get<LogTime>(wire.list[0].action).comment, "Fixed it");
  EXPECT_FALSE(wire.list[0].previous);
}

// `previous` holds what the latest revision that changed something replaced;
// the assistant's old wording of those fields goes under "previous" in
// `masked`.
TEST(ApplyRevision, PreviousValuesFollowTheLatestChange) {
  // 42 ms past the hour shows that revisedAt keeps milliseconds, unlike createdAt.
  platform::ScopedClock clock(std::chrono::sys_days{std::chrono::March / 2 / 2026} + std::chrono::hours{10} +
                              std::chrono::milliseconds{42});
  FakeWorld world;
  Wire wire = pending();
  auto show = [&] { return json::write_compact(proposal_to_map(wire.list[3])); };
  const std::string head =
      R"({"id":4,"createdAt":"2026-03-01T08:00:00Z","source":"agent","issueId":10,"subject":"s","why":"new why",)"
      R"("kind":"handOff","assigneeId":7,"assignee":"Jan",)";

  // The note changes: its old value and old wording are kept.
  ASSERT_EQ(outcome_text(apply_revision(wire, request(4, R"({"note": "Ask Person-1"})",
                                                       {{"note", "Ask Person-1"}, {"why", "new why"}}),
                                        world)),
            "revised");
  EXPECT_EQ(show(), head + R"("statusId":3,"status":"In progress","note":"Ask Anna Nowak",)"
                           R"("revisedAt":"2026-03-02T10:00:00.042Z","previous":{"note":"Over to you"},)"
                           R"("masked":{"note":"Ask Person-1","why":"new why","previous":{"note":"Over to you"}}})");

  // The same values again change nothing: previous stays.
  clock.advance(std::chrono::seconds{1});
  ASSERT_EQ(outcome_text(apply_revision(wire, request(4, R"({"note": "Ask Person-1", "statusId": 3})"), world)),
            "revised");
  EXPECT_EQ(show(), head + R"("statusId":3,"status":"In progress","note":"Ask Anna Nowak",)"
                           R"("revisedAt":"2026-03-02T10:00:01.042Z","previous":{"note":"Over to you"},)"
                           R"("masked":{"note":"Ask Person-1","why":"new why","previous":{"note":"Over to you"}}})");

  // Only the status changes: previous names it alone, and no old wording is left.
  ASSERT_EQ(outcome_text(apply_revision(wire, request(4, R"({"statusId": null})"), world)), "revised");
  EXPECT_EQ(show(), head + R"("statusId":null,"status":null,"note":"Ask Anna Nowak",)"
                           R"("revisedAt":"2026-03-02T10:00:01.042Z","previous":{"statusId":3,"status":"In progress"},)"
                           R"("masked":{"note":"Ask Person-1","why":"new why"}})");

  // The note is cleared: its old wording goes under previous and stays in
  // place too, since masked texts are only ever added or replaced.
  ASSERT_EQ(outcome_text(apply_revision(wire, request(4, R"({"note": null})"), world)), "revised");
  EXPECT_EQ(show(), head + R"("statusId":null,"status":null,"note":null,)"
                           R"("revisedAt":"2026-03-02T10:00:01.042Z","previous":{"note":"Ask Anna Nowak"},)"
                           R"("masked":{"note":"Ask Person-1","why":"new why","previous":{"note":"Ask Person-1"}}})");

  // A later change of the status alone drops the previous wording, and the
  // note's wording is still kept.
  ASSERT_EQ(outcome_text(apply_revision(wire, request(4, R"({"statusId": 3})"), world)), "revised");
  EXPECT_EQ(show(), head + R"("statusId":3,"status":"In progress","note":null,)"
                           R"("revisedAt":"2026-03-02T10:00:01.042Z","previous":{"statusId":null,"status":null},)"
                           R"("masked":{"note":"Ask Person-1","why":"new why"}})");
}

// A hand-off's note cleared by null or by blanks keeps the assistant's
// wording of it; a new note replaces it.
TEST(ApplyRevision, AClearedNoteKeepsItsWording) {
  struct Case {
    std::string fields;
    json::Object masked_sent;
    json::Object masked;  // the proposal's `masked` after the revision
  };
  const json::Object old_note{{"note", "Over to you"}};
  // A cleared note's wording stays in masked and is also copied under previous. A new note
  // replaces the wording and still records the old value under previous.
  const Case cases[] = {
      {R"({"note": null})", {}, {{"note", "Over to you"}, {"why", "w"}, {"previous", old_note}}},
      {R"({"statusId": null, "note": "  "})", {}, {{"note", "Over to you"}, {"why", "w"}, {"previous", old_note}}},
      {R"({"note": "Ask Person-1"})", {{"note", "Ask Person-1"}, {"why", "new why"}},
       {{"note", "Ask Person-1"}, {"why", "new why"}, {"previous", old_note}}},
  };
  FakeWorld world;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    Wire wire = pending();
    ASSERT_EQ(outcome_text(apply_revision(wire, request(4, c.fields, c.masked_sent), world)), "revised");
    EXPECT_EQ(wire.list[3].masked, c.masked);
  }
}

TEST(ApplyRevision, ABlankDescriptionTakesItsWordingAlong) {
  FakeWorld world;
  Wire wire = pending();
  // The blank description becomes an empty string, and its old wording moves under previous. No
  // description wording stays in masked, because the wording sent was blank.
  ASSERT_EQ(outcome_text(apply_revision(wire, request(10, R"({"description": "  "})", {{"description", "  "}}), world)),
            "revised");
  EXPECT_EQ(wire.list[9].masked, (json::Object{{"previous", json::Object{{"description", "Two parts"}}}}));
  EXPECT_EQ(wire.list[9].previous, (json::Object{{"description", "Two parts"}}));
}

TEST(RevisePendingProposal, RunsUnderTheLockAndWritesTheFileBack) {
  FakeWorld world;
  TempDir dir;
  // Even on a missing file, the answer is "does not exist" and an empty file is written.
  EXPECT_EQ(outcome_text(store::revise_pending_proposal(dir.path(), request(1, "{}"), world)), "does not exist");
  EXPECT_EQ(dir.read("proposals.json"), "{\n  \"next\": 0,\n  \"list\": []\n}");

  // update_proposals seeds the file with the fixture list.
  ASSERT_TRUE(store::update_proposals(dir.path(), kStoreName, [](Wire& w) { w = pending(); }));
  const auto revised = store::revise_pending_proposal(dir.path(), request(5, R"({"text": "Hi Person-1"})"), world);
  ASSERT_EQ(outcome_text(revised), "revised");
  auto after = load_pending(dir.path());
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)[4], std::get<Revised>(revised).proposal);
  EXPECT_EQ(std::get<Comment>((*after)[4].action).text, "Hi Anna Nowak");

  const std::string refused_before = dir.read("proposals.json");
  // A refused revision leaves the file byte for byte as it was.
  EXPECT_EQ(outcome_text(store::revise_pending_proposal(dir.path(), request(5, R"({"text": ""})"), world)),
            "text must not be empty");
  EXPECT_EQ(dir.read("proposals.json"), refused_before);

  // The step before the write sees the revised proposal in the list; its
  // refusal is the outcome and the file stays.
  std::string seen;
  // The step records the text the revision put in place, along with the id it was given, and then
  // refuses.
  auto step = [&](const Wire& wire, std::uint64_t id) -> std::expected<void, std::string> {
    seen = std::get<Comment>(wire.list[4].action).text + " #" + std::to_string(id);
    return std::unexpected("not now");
  };
  EXPECT_EQ(outcome_text(store::revise_pending_proposal(dir.path(), request(5, R"({"text": "Bye"})"), world, step)),
            "not now");
  EXPECT_EQ(seen, "Bye #5");
  EXPECT_EQ(dir.read("proposals.json"), refused_before);
  seen.clear();
  // The checks refuse before the step would run, so the step is never called.
  EXPECT_EQ(outcome_text(store::revise_pending_proposal(dir.path(), request(5, R"({"text": ""})"), world, step)),
            "text must not be empty");
  EXPECT_EQ(seen, "");

  // A file the store cannot parse comes back as a store failure and stays as it was.
  dir.write("proposals.json", "{\"list\": [1]}");
  EXPECT_EQ(outcome_text(store::revise_pending_proposal(dir.path(), request(5, "{}"), world)),
            "store: invalid type: integer `1`, expected struct Proposal");
  EXPECT_EQ(dir.read("proposals.json"), "{\"list\": [1]}");
}

}  // namespace

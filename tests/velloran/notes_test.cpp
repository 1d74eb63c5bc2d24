// Notes, free notes and the stash: the fixtures read whole, and one fault
// anywhere empties the whole file.
#include "velloran/notes.h"

#include <gtest/gtest.h>

#include "support/data_files.h"
#include "velloran/readers.h"

namespace {

using files::FreeNote;
using files::Note;
using files::StashEntry;
using testing_support::broken_texts;
using testing_support::DataFolder;

TEST(Notes, ReadTheFixture) {
  DataFolder data;
  // The keys are ticket numbers, read from the object's string keys.
  const std::map<std::uint64_t, Note> expected{
      {7, {"Waiting for the client", "2026-02-27T16:40:00+01:00"}},
      {12, {"Ask Ann about the \"export\" bug", "2026-03-02T09:15:00+01:00"}},
      {120, {"Split into two tickets", "2026-03-01T08:00:00Z"}},
  };
  EXPECT_EQ(files::read_notes(data.put_fixture("notes.json")), expected);
  // load_notes reads the same file put in place above and gives the same map.
  EXPECT_EQ(files::load_notes(data.at("notes.json")), expected);
}

TEST(Notes, AnyFaultGivesNoNotes) {
  DataFolder data;
  std::vector<std::string> faulty = broken_texts("notes.json");
  // Keys must be plain non-negative whole numbers. Each note needs text and updatedAt as strings,
  // each once, and the array form needs exactly two items. A top-level array, or text after the
  // object, fails the whole file.
  faulty.insert(faulty.end(), {
                                  R"({"12a": {"text": "a", "updatedAt": "b"}})",
                                  R"({"-1": {"text": "a", "updatedAt": "b"}})",
                                  R"({"1.5": {"text": "a", "updatedAt": "b"}})",
                                  R"({"12": {"text": "a"}})",
                                  R"({"12": {"text": null, "updatedAt": "b"}})",
                                  R"({"12": {"text": "a", "text": "b", "updatedAt": "c"}})",
                                  R"({"12": ["a"]})",
                                  R"({"12": ["a", "b", "c"]})",
                                  R"([])",
                                  R"({"12": {"text": "a", "updatedAt": "b"}} {})",
                              });
  for (const auto& text : faulty) EXPECT_TRUE(files::read_notes(data.put("notes.json", text)).empty()) << text;
  EXPECT_TRUE(files::read_notes(data.at("none.json")).empty());
}

TEST(Notes, RepeatedTicketKeepsTheLaterNote) {
  DataFolder data;
  const auto notes = files::read_notes(
      data.put("notes.json", R"({"12": {"text": "first", "updatedAt": "1"}, "12": {"text": "second", "updatedAt": "2"}})"));
  EXPECT_EQ(notes, (std::map<std::uint64_t, Note>{{12, {"second", "2"}}}));
}

TEST(FreeNotes, ReadTheFixtureAndFailWhole) {
  DataFolder data;
  EXPECT_EQ(files::read_free_notes(data.put_fixture("free-notes.json")),
            (std::map<std::string, FreeNote>{
                {"a-1", {"Plan the release", "2026-03-01T10:00:00Z", "2026-03-01T10:00:00Z"}},
                {"b-2", {"Retro: fewer meetings", "2026-02-20T10:00:00Z", "2026-02-21T10:00:00Z"}},
            }));

  std::vector<std::string> faulty = broken_texts("free-notes.json");
  // A free note needs text, createdAt and updatedAt as strings, each once; the array form with
  // only two items fails as well.
  faulty.insert(faulty.end(), {
                                  R"({"a": {"text": "t", "createdAt": "c"}})",
                                  R"({"a": {"text": "t", "createdAt": "c", "updatedAt": 5}})",
                                  R"({"a": {"text": "t", "createdAt": "c", "updatedAt": "u", "text": "t"}})",
                                  R"({"a": ["t", "c"]})",
                              });
  for (const auto& text : faulty)
    EXPECT_TRUE(files::read_free_notes(data.put("free-notes.json", text)).empty()) << text;
  EXPECT_TRUE(files::read_free_notes(data.at("none.json")).empty());
}

TEST(Stash, ReadsTheFixture) {
  DataFolder data;
  // Entries keep the file's order and the assignee may be none.
  const std::vector<StashEntry> expected{
      {42, "2026-03-02T08:00:00Z", "Invoice export", "Billing", "In progress", "Ann Lee", false},
      {7, "2026-03-01T08:00:00Z", "Login page", "Web", "New", std::nullopt, true},
      {9, "2026-02-28T08:00:00Z", "Old report", "Billing", "Closed", std::nullopt, false},
  };
  EXPECT_EQ(files::read_stash(data.put_fixture("stash.json")), expected);
  // An empty array is a valid, empty stash.
  EXPECT_TRUE(files::read_stash(data.put("stash.json", "[]")).empty());
}

TEST(Stash, AnyFaultGivesAnEmptyStash) {
  DataFolder data;
  // good holds every required field except unavailable, so the rows below can add it or leave it
  // out.
  const std::string good = R"("issueId": 1, "addedAt": "a", "subject": "s", "project": "p", "status": "st")";
  std::vector<std::string> faulty = broken_texts("stash.json");
  // issueId must be a whole JSON number, so a string or 12.0 fails. A repeated field fails, the
  // positional form needs its assignee slot, and an object in place of an array fails.
  faulty.insert(faulty.end(), {
                                  "[{" + good + "}]",  // no unavailable
                                  "[{" + good + R"(, "unavailable": false, "issueId": 2}])",
                                  R"([{"issueId": "12", "addedAt": "a", "subject": "s", "project": "p", "status": "st", "unavailable": false}])",
                                  R"([{"issueId": 12.0, "addedAt": "a", "subject": "s", "project": "p", "status": "st", "unavailable": false}])",
                                  R"([[1, "a", "s", "p", "st", false]])",  // positional form needs the assignee
                                  R"({"1": {"issueId": 1}})",
                              });
  for (const auto& text : faulty) EXPECT_TRUE(files::read_stash(data.put("stash.json", text)).empty()) << text;
  // A missing file gives an empty stash.
  EXPECT_TRUE(files::read_stash(data.at("none.json")).empty());
}

}  // namespace

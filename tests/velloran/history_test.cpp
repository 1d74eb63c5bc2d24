// History, loads and absence: the fixtures read whole, the positional forms,
// and one fault anywhere gives the file's default.
#include "velloran/history.h"

#include <gtest/gtest.h>

#include "support/data_files.h"
#include "velloran/readers.h"

namespace {

using files::AbsenceFile;
using files::Closed;
using files::HistoryFile;
using files::LoadFile;
using testing_support::broken_texts;
using testing_support::DataFolder;
using testing_support::ymd;

TEST(History, ReadsTheFixture) {
  DataFolder data;
  const HistoryFile expected{
      2,
      ymd(2026, 3, 2),
      {3, 7},
      {
          Closed{101, 7, 3, ymd(2026, 2, 2), ymd(2026, 2, 20), 6.0, 2.5},
          Closed{102, 3, 3, ymd(2026, 2, 10), ymd(2026, 2, 27), std::nullopt, std::nullopt},
          Closed{103, 7, 4, ymd(2026, 1, 5), ymd(2026, 2, 3), std::nullopt, std::nullopt},
      },
  };
  EXPECT_EQ(files::read_history(data.put_fixture("history.json")), expected);
}

TEST(History, ShortFormsAndFaults) {
  const HistoryFile fallback;
  EXPECT_EQ(fallback, (HistoryFile{1, std::nullopt, {}, {}}));
  struct Case {
    std::string text;
    HistoryFile history;
  };
  const Case cases[] = {
      {R"({"version": 3})", HistoryFile{3, std::nullopt, {}, {}}},
      {R"({"version": 3, "fetched_on": null})", HistoryFile{3, std::nullopt, {}, {}}},
      {R"([3])", HistoryFile{3, std::nullopt, {}, {}}},
      {R"([3, "2026-01-02", [5]])", HistoryFile{3, ymd(2026, 1, 2), {5}, {}}},
      // Faults: all of them give the default.
      {R"({})", fallback},
      {R"([])", fallback},
      {R"({"version": 3, "people": null})", fallback},
      {R"({"version": 3, "closed": null})", fallback},
      {R"({"version": 3, "version": 3})", fallback},
      {R"({"version": 3, "fetched_on": "2026-13-01"})", fallback},
      {R"({"version": 3, "closed": [{"id": 1, "assignee": 2, "project": 3, "closed": "2026-01-02"}]})", fallback},
      {R"({"version": 3, "closed": [{"id": 1, "assignee": 2, "project": 3, "created": "2026-01-02", "closed": "2026-13-02"}]})", fallback},
      {R"({"version": 3, "closed": [{"id": 1, "assignee": 2, "project": 3, "created": "2026-01-02", "closed": 20260102}]})", fallback},
      {R"({"version": 3, "closed": [{"id": "1", "assignee": 2, "project": 3, "created": "2026-01-02", "closed": "2026-01-03"}]})", fallback},
      {R"({"version": 3, "closed": [[1, 2, 3, "2026-01-02"]]})", fallback},
      {R"({"version": 3, "closed": [[1, 2, 3, "2026-01-02", "2026-01-03", 1, 2, 3]]})", fallback},
      {R"([3, null, [], [], 0])", fallback},
  };
  DataFolder data;
  for (const auto& c : cases) EXPECT_EQ(files::read_history(data.put("history.json", c.text)), c.history) << c.text;
  for (const auto& text : broken_texts("history.json"))
    EXPECT_EQ(files::read_history(data.put("history.json", text)), fallback) << text;
  EXPECT_EQ(files::read_history(data.at("none.json")), fallback);
}

TEST(Loads, ReadsTheFixtureKeepingOtherKeys) {
  DataFolder data;
  const LoadFile loads = files::read_loads(data.put_fixture("loads.json"));
  EXPECT_EQ(loads.version, 1u);
  EXPECT_EQ(loads.days, (files::CountsByDay{{ymd(2026, 2, 27), {{7, 5}}}, {ymd(2026, 3, 2), {{3, 2}, {7, 4}}}}));
  EXPECT_EQ(loads.active, (files::CountsByDay{{ymd(2026, 3, 2), {{7, 1}}}}));
  EXPECT_EQ(loads.other, (json::Object{{"estimatedAt", "2026-03-02T08:00:00Z"},
                                       {"extra", json::Object{{"nested", json::Array{1, 2}}}}}));
  EXPECT_TRUE(loads.estimated.empty());
}

TEST(Loads, RepeatsAndFaults) {
  DataFolder data;
  const LoadFile repeated = files::read_loads(
      data.put("loads.json", R"({"version": 1, "days": {"2026-03-02": {"7": 1}, "2026-03-02": {"3": 2}}, "x": 1, "x": 2})"));
  EXPECT_EQ(repeated.days, (files::CountsByDay{{ymd(2026, 3, 2), {{3, 2}}}}));
  EXPECT_EQ(repeated.other, (json::Object{{"x", 2}}));

  const LoadFile fallback;
  std::vector<std::string> faulty = broken_texts("loads.json");
  faulty.insert(faulty.end(), {
                                  R"([1, {}, {}])",
                                  R"({"days": {}})",
                                  R"({"version": 1, "days": {"2026-03-02": {"7": 4294967296}}})",
                                  R"({"version": 1, "active": {"2026-03-02": {"7": -1}}})",
                                  R"({"version": 1, "days": {"2026-02-30": {}}})",
                                  R"({"version": 1, "days": {"2026-03-02": {"ann": 1}}})",
                                  R"({"version": 1, "days": null})",
                                  R"({"version": 1, "days": {}, "days": {}})",
                              });
  for (const auto& text : faulty) EXPECT_EQ(files::read_loads(data.put("loads.json", text)), fallback) << text;
  EXPECT_EQ(files::read_loads(data.at("none.json")), fallback);
}

TEST(Absence, ReadsTheFixtureAndFailsWhole) {
  DataFolder data;
  EXPECT_EQ(files::read_absence(data.put_fixture("absence.json")),
            (AbsenceFile{1, ymd(2026, 3, 1), {{3, {}}, {7, {ymd(2026, 3, 5), ymd(2026, 3, 4)}}}}));
  EXPECT_EQ(files::read_absence(data.put("absence.json", R"([1, null, {"2": ["2026-01-02"]}])")),
            (AbsenceFile{1, std::nullopt, {{2, {ymd(2026, 1, 2)}}}}));

  const AbsenceFile fallback;
  std::vector<std::string> faulty = broken_texts("absence.json");
  faulty.insert(faulty.end(), {
                                  R"({"version": 1, "people": {"ann": []}})",
                                  R"({"version": 1, "people": {"7": ["2026-03-05", "5 March"]}})",
                                  R"({"version": 1, "people": {"7": null}})",
                                  R"({"version": 1, "fetchedOn": "2026-3-1"})",
                                  R"({"version": 1, "people": {}, "people": {}})",
                                  R"([])",
                              });
  for (const auto& text : faulty) EXPECT_EQ(files::read_absence(data.put("absence.json", text)), fallback) << text;
  EXPECT_EQ(files::read_absence(data.at("none.json")), fallback);
}

}  // namespace

// The saved week of hours: null, a missing file and any fault all give no
// week; the positional forms read like the object forms.
#include "velloran/my_week.h"

#include <gtest/gtest.h>

#include "support/data_files.h"

namespace {

using files::LoggedDay;
using files::MyWeek;
using testing_support::broken_texts;
using testing_support::DataFolder;

TEST(MyWeekFile, ReadsTheFixture) {
  DataFolder data;
  // The fixture holds a usual day of 8.0 and three logged days.
  const MyWeek expected{"2026-03-02", "2026-03-04T17:30:00+01:00", 8.0,
                        {{"2026-03-02", 7.5}, {"2026-03-03", 8.0}, {"2026-03-04", 2.25}}};
  EXPECT_EQ(files::read_my_week(data.put_fixture("my_week.json")), expected);
}

TEST(MyWeekFile, Forms) {
  struct Case {
    std::string text;
    std::optional<MyWeek> week;
  };
  // The object and positional forms give the same MyWeek, unknown keys are ignored and a null
  // usualDay is none. A missing, null or wrongly typed field, a short array or a repeated key
  // gives no week.
  const Case cases[] = {
      {R"({"monday": "m", "updatedAt": "u", "days": []})", MyWeek{"m", "u", std::nullopt, {}}},
      {R"({"monday": "m", "updatedAt": "u", "usualDay": null, "days": [], "x": [{}]})", MyWeek{"m", "u", std::nullopt, {}}},
      {R"(["m", "u", null, [["d", 1]]])", MyWeek{"m", "u", std::nullopt, {LoggedDay{"d", 1.0}}}},
      {R"(["m", "u", 6.5, []])", MyWeek{"m", "u", 6.5, {}}},
      {"null", std::nullopt},
      {" null\n", std::nullopt},
      {R"(["m", "u", null])", std::nullopt},
      {R"({"monday": "m", "days": []})", std::nullopt},
      {R"({"monday": null, "updatedAt": "u", "days": []})", std::nullopt},
      {R"({"monday": "m", "updatedAt": "u", "days": null})", std::nullopt},
      {R"({"monday": "m", "updatedAt": "u", "days": [["d"]]})", std::nullopt},
      {R"({"monday": "m", "updatedAt": "u", "days": [{"day": "d", "logged": "2"}]})", std::nullopt},
      {R"({"monday": "m", "updatedAt": "u", "days": [{"day": "d", "logged": 1, "logged": 2}]})", std::nullopt},
      {R"({"monday": "m", "monday": "m", "updatedAt": "u", "days": []})", std::nullopt},
  };
  DataFolder data;
  for (const auto& c : cases) EXPECT_EQ(files::read_my_week(data.put("my_week.json", c.text)), c.week) << c.text;
  // Each further faulty text from broken_texts must also give no week.
  for (const auto& text : broken_texts("my_week.json"))
    EXPECT_EQ(files::read_my_week(data.put("my_week.json", text)), std::nullopt) << text;
  // A missing file gives no week, not an error.
  EXPECT_EQ(files::read_my_week(data.at("none.json")), std::nullopt);
}

}  // namespace

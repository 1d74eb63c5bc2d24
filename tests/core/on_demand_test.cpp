/*
 * Checks that load_people maps numeric ids to logins from logins.json and people.json in a shared
 * folder. A person's login takes the place of the same id's entry in logins.json.
 */
#include "core/on_demand.h"

#include <gtest/gtest.h>

#include "support/process.h"

namespace {

using testing_support::TempDir;
using Logins = std::map<std::uint64_t, std::string>;

TEST(LoadPeople, PeopleOverLoginsEachFileOnItsOwn) {
  struct Case {
    const char* what;
    std::optional<std::string> logins, people;
    // Keys are read as plain decimal up to UINT64_MAX, with no sign, leading zero or blank. A
    // repeated id keeps the later value in either file.
    Logins expected;
  };
  // A fault in one file drops all of that file but leaves the other intact. A bad key or a
  // non-text login empties the logins, and a person without a name, or people given as an object,
  // empties the people.
  const Case cases[] = {
      {"both missing", std::nullopt, std::nullopt, {}},
      {"logins alone", R"({"7":"qa-lead"})", std::nullopt, {{7, "qa-lead"}}},
      {"a person replaces the login", R"({"7":"qa-lead","8":"eight"})", R"([{"id":7,"login":"dev-seven","name":"J"}])",
       {{7, "dev-seven"}, {8, "eight"}}},
      {"the later of two persons", std::nullopt,
       R"([{"id":9,"login":"one","name":"A"},{"id":9,"login":"two","name":"B"}])", {{9, "two"}}},
      {"a person without a name drops the list", R"({"7":"qa-lead"})",
       R"([{"id":3,"login":"x","name":"C"},{"id":4,"login":"y"}])", {{7, "qa-lead"}}},
      {"people as an object", R"({"7":"qa-lead"})", R"({"id":3,"login":"x","name":"C"})", {{7, "qa-lead"}}},
      {"a key x7 drops the logins", R"({"1":"a","x7":"b"})", R"([{"id":3,"login":"x","name":"C"}])", {{3, "x"}}},
      {"a key -7", R"({"-7":"b"})", std::nullopt, {}},
      {"a key 07", R"({"07":"b"})", std::nullopt, {}},
      {"a key with a blank", R"({" 7":"b"})", std::nullopt, {}},
      {"the largest id", R"({"18446744073709551615":"max"})", std::nullopt, {{UINT64_MAX, "max"}}},
      {"one beyond", R"({"18446744073709551616":"max"})", std::nullopt, {}},
      {"an empty login", R"({"5":""})", std::nullopt, {{5, ""}}},
      {"a login that is no text", R"({"5":5})", std::nullopt, {}},
      {"a repeated key keeps the later login", R"({"5":"a","5":"b"})", std::nullopt, {{5, "b"}}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh folder, so no file from an earlier case is read.
    TempDir shared;
    if (c.logins) shared.write("logins.json", *c.logins);
    if (c.people) shared.write("people.json", *c.people);
    EXPECT_EQ(on_demand::load_people(shared.path()), c.expected) << c.what;
  }
}

}  // namespace

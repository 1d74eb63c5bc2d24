#include "privacy/mask_state.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "privacy/labels.h"
#include "support/cache_builder.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::Ticket;
using Ids = std::map<std::uint64_t, std::uint64_t>;

// A team of two (7, then 3), the user 5 outside the team, an empty user
// table, and tickets that name only 5, 9 and 2.
struct World {
  files::TeamSettings team;
  cache::LoadedData loaded;

  World() {
    team.people = {{7, "Jan Kowalski", "jkowalski", {}}, {3, "Anna Nowak", "anowak", {}}};
    loaded.me = cache::Me{5, "pzielinski", "Piotr Zieliński"};
    loaded.issues.emplace(10, Ticket(10).author(5, "Piotr Zieliński").assigned(9));
    loaded.issues.emplace(11, Ticket(11).author(2, "Ewa Lis"));
  }
};

constexpr std::string_view kFirstTable =
    "{\n"
    "  \"next\": 5,\n"
    "  \"ids\": {\n"
    "    \"2\": 3,\n"
    "    \"3\": 2,\n"
    "    \"7\": 1,\n"
    "    \"9\": 4\n"
    "  }\n"
    "}";

TEST(MaskState, TheFirstNumberingIsSavedAndASecondCallWritesNothing) {
  TempDir dir;
  World world;
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), world.team, world.loaded);
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(dir.read("pseudonyms.json"), kFirstTable);
  EXPECT_EQ(state->pseudonyms.ids, (Ids{{2, 3}, {3, 2}, {7, 1}, {9, 4}}));
  EXPECT_TRUE(state->new_pseudonyms.empty());
  EXPECT_EQ(state->signed_in_user, 5u);
  ASSERT_EQ(state->people.size(), 3u);
  EXPECT_EQ(state->people[2].name, "Piotr Zieliński");
  EXPECT_EQ(state->someone_word, "someone");

  auto stamp = fs::last_write_time(dir.path() / "pseudonyms.json");
  fs::remove(dir.path() / "pseudonyms.lock");
  auto again = mask::load_mask_state(files::Level::Metadata, dir.path(), world.team, world.loaded);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->pseudonyms, state->pseudonyms);
  EXPECT_EQ(fs::last_write_time(dir.path() / "pseudonyms.json"), stamp);
  EXPECT_FALSE(fs::exists(dir.path() / "pseudonyms.lock"));
}

TEST(MaskState, LevelFullNeitherWritesNorRepairsTheTable) {
  World world;
  {
    TempDir dir;
    auto state = mask::load_mask_state(files::Level::Full, dir.path(), world.team, world.loaded);
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(state->pseudonyms, store::Pseudonyms{});
    EXPECT_FALSE(fs::exists(dir.path() / "pseudonyms.json"));
  }
  {
    TempDir dir;
    dir.write("pseudonyms.json", "{\"next\": 12, \"ids\": {\"4\": 11,");
    auto state = mask::load_mask_state(files::Level::Full, dir.path(), world.team, world.loaded);
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(state->pseudonyms, store::Pseudonyms{});
    EXPECT_EQ(dir.read("pseudonyms.json"), "{\"next\": 12, \"ids\": {\"4\": 11,");
  }
}

TEST(MaskState, ABrokenTableIsMovedAsideAndNumberingResumesAboveItsDigits) {
  TempDir dir;
  World world;
  const std::string broken = "{\"next\": 12, \"ids\": {\"4\": 11,";
  dir.write("pseudonyms.json", broken);
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), world.team, world.loaded);
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(dir.read("pseudonyms.json.bad"), broken);
  EXPECT_EQ(state->pseudonyms.ids, (Ids{{7, 13}, {3, 14}, {2, 15}, {9, 16}}));
  EXPECT_EQ(state->pseudonyms.next, 17u);
}

TEST(MaskState, TheSalvageFloorIsTheLargestDigitRunThatFits) {
  struct Case {
    std::string bytes;
    std::uint64_t floor;
  };
  const Case cases[] = {
      {"", 0},
      {"{\"next\": ", 0},
      {"{\"next\": 12, \"ids\": {\"4\": 11", 12},
      {"99999999999999999999", 0},  // beyond 64 bits
      {"99999999999999999999 7", 7},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"007x3", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(mask::salvage_floor(c.bytes), c.floor) << c.bytes;
}

TEST(MaskState, NumberingRefusesRatherThanPassTheLargestNumber) {
  TempDir dir;
  World world;
  dir.write("pseudonyms.json", "18446744073709551615");
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), world.team, world.loaded);
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error(),
            "Velloran could not save its pseudonyms: no pseudonym number is left above the largest one in use");
}

TEST(MaskState, AFolderThatCannotBeWrittenEndsTheCall) {
  TempDir dir;
  World world;
  dir.write("plain-file", "");
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path() / "plain-file", world.team, world.loaded);
  ASSERT_FALSE(state);
  EXPECT_TRUE(state.error().starts_with("Velloran could not save its pseudonyms: ")) << state.error();
  EXPECT_GT(state.error().size(), std::string_view("Velloran could not save its pseudonyms: ").size());
}

TEST(MaskState, PeopleNamesAndOutsiders) {
  TempDir dir;
  dir.write("lang.json", R"({"lang":"pl"})");
  files::TeamSettings team;
  team.people = {{7, "Jan Kowalski", "jkowalski", {}}, {5, "Piotr Zieliński", "pzielinski", {}}};
  cache::LoadedData loaded;
  loaded.me = cache::Me{5, "pzielinski", "Piotr Zieliński"};
  loaded.lookups.users = {{9, "Katarzyna Nowak"}};
  loaded.lookups.members = {{1, {7}}, {2, {8}}};
  loaded.lookups.issue_people = {4};
  // 9 and 4 write on a ticket of project 1; 8 is a member of project 2.
  loaded.issues.emplace(
      10, Ticket(10).project(1).author(9, "K. Nowak").assigned(7).journal(testing_support::Journal(1).by(4)));
  loaded.issues.emplace(11, Ticket(11).project(1).author(8, "Olga Maj"));
  loaded.issues.emplace(12, Ticket(12).project(3).author(9, "K. Nowak"));

  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), team, loaded);
  ASSERT_TRUE(state) << state.error();
  EXPECT_TRUE(state->polish);
  EXPECT_EQ(state->someone_word, "ktoś");
  ASSERT_EQ(state->people.size(), 2u);  // the user is a member and is listed once
  EXPECT_EQ(state->names.at(9), "Katarzyna Nowak");
  EXPECT_FALSE(state->pseudonyms.ids.contains(5));

  EXPECT_TRUE(mask::contains_id_pair(*state, 9, 1));
  EXPECT_FALSE(mask::contains_id_pair(*state, 9, 3));  // project 3 keeps no member list
  EXPECT_TRUE(mask::contains_first_id(*state, 9));
  EXPECT_FALSE(mask::contains_first_id(*state, 4));  // a known ticket person
  EXPECT_FALSE(mask::contains_first_id(*state, 8));  // a member elsewhere
  EXPECT_FALSE(mask::contains_first_id(*state, 7));  // a team member
}

// Four processes build their states at once over overlapping people and
// hand out more numbers during the call; no person gets two numbers and no
// number two people.
TEST(MaskState, ProcessesNumberingAtOnceNeverShareANumber) {
  constexpr int kProcesses = 4;
  TempDir dir;
  const auto children = testing_support::fork_children(kProcesses, [&](int p) {
    for (int round = 0; round < 20; ++round) {
      files::TeamSettings team;
      team.people = {{1, "Jan Kowalski", "", {}}};
      cache::LoadedData loaded;
      auto id = static_cast<std::uint64_t>(100 * p + round + 10);
      loaded.issues.emplace(1, Ticket(1).author(id).assigned(1000 + round));
      auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), team, loaded);
      if (!state) return 1;
      for (int attempt = 0; attempt < 10; ++attempt) {
        (void)mask::pseudonym_of(*state, 5000 + static_cast<std::uint64_t>(round));
        auto outcome = mask::save_new_pseudonyms(*state, json::Value(true));
        if (std::holds_alternative<json::Value>(outcome)) break;
        auto reloaded = mask::load_mask_state(files::Level::NoPeople, dir.path(), team, loaded);
        if (!reloaded) return 1;
        *state = std::move(*reloaded);
      }
    }
    return 0;
  });
  testing_support::expect_clean_exits(children, "a process failed to number");
  auto table = store::load_pseudonyms(dir.path(), "pseudonyms");
  ASSERT_TRUE(table);
  constexpr std::size_t kPeople = 1 + kProcesses * 20 + 20 + 20;
  EXPECT_EQ(table->ids.size(), kPeople);
  std::set<std::uint64_t> numbers;
  for (const auto& [id, n] : table->ids) numbers.insert(n);
  EXPECT_EQ(numbers.size(), kPeople);
  EXPECT_LT(*numbers.rbegin(), table->next);
}

}  // namespace

// The user's standing marks: read as a plain store read, a missing file is
// empty and anything else that fails is an error.
#include "velloran/store_standing.h"

#include <gtest/gtest.h>

#include "support/data_files.h"

namespace {

using store::Overrides;
using testing_support::DataFolder;

TEST(StandingStore, Forms) {
  struct Case {
    std::string text;
    std::optional<Overrides> overrides;  // none: an error
  };
  // Overrides pairs a map of id to standing with a set of ids, so [3, 3, 1] reads as {1, 3}. A key
  // repeated inside standing keeps its last value, but a repeated top-level key fails. Keys must
  // be non-negative numbers in quotes, and values must be booleans.
  const Case cases[] = {
      {testing_support::data_fixture("standing.json"), Overrides{{{7, false}, {42, true}}, {1, 3}}},
      {"{}", Overrides{}},
      {"[]", Overrides{}},
      {R"([{"5": true}])", Overrides{{{5, true}}, {}}},
      {R"({"ids": [3, 3, 1]})", Overrides{{}, {1, 3}}},
      {R"({"standing": {"42": true, "42": false}})", Overrides{{{42, false}}, {}}},
      {R"({"standing": {"x": true}})", std::nullopt},
      {R"({"standing": {"42": 1}})", std::nullopt},
      {R"({"standing": null})", std::nullopt},
      {R"({"standing": {"-1": true}})", std::nullopt},
      {R"({"ids": [-1]})", std::nullopt},
      {R"({"ids": [], "ids": []})", std::nullopt},
      {R"({"standing": {})", std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh folder per case keeps each case's file to itself, and every failure here is a Parse
    // error.
    DataFolder data;
    data.put("standing.json", c.text);
    const auto read = store::load_standing(data.dir.path());
    EXPECT_EQ(read ? std::optional<Overrides>(*read) : std::nullopt, c.overrides) << c.text;
    if (!read) {
      EXPECT_EQ(read.error().kind, store::Error::Kind::Parse) << c.text;
    }
  }
  DataFolder none;
  // A folder with no standing.json reads as empty Overrides rather than an error.
  EXPECT_EQ(store::load_standing(none.dir.path()).value(), Overrides{});
}

TEST(StandingStore, ErrorTexts) {
  DataFolder data;
  data.put("standing.json", R"({"standing": {"x": true}})");
  EXPECT_EQ(store::load_standing(data.dir.path()).error().message,
            "invalid value: expected key to be a number in quotes at line 1 column 17");
  std::filesystem::remove(data.at("standing.json"));
  // A folder in the file's place fails as Io, not Parse.
  std::filesystem::create_directories(data.at("standing.json"));
  const auto folder = store::load_standing(data.dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind, store::Error::Kind::Io);
}

}  // namespace

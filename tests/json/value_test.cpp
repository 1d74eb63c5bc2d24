#include "json/value.h"

#include <gtest/gtest.h>

#include <string>

#include "json/writer.h"

namespace {

std::string keys_of(const json::Object& o) {
  std::string out;
  for (const auto& [key, value] : o) out += key + ",";
  return out;
}

TEST(Object, KeepsInsertionOrderAndSetReplacesInPlace) {
  json::Object o;
  o.set("b", 1);
  o.set("a", 2);
  o["c"] = 3;
  o.set("b", 4);
  EXPECT_EQ(json::write_compact(o), R"({"b":4,"a":2,"c":3})");
}

TEST(Object, EraseMovesTheLastMemberIntoThePlace) {
  for (const int size : {4, 40}) {  // small, and large enough to be indexed
    json::Object o;
    for (int i = 0; i < size; ++i) o.set("k" + std::to_string(i), i);
    ASSERT_TRUE(o.erase("k1"));
    EXPECT_FALSE(o.erase("k1"));
    std::string expected = "k0,k" + std::to_string(size - 1) + ",";
    for (int i = 2; i < size - 1; ++i) expected += "k" + std::to_string(i) + ",";
    EXPECT_EQ(keys_of(o), expected);
    for (int i = 0; i < size; ++i) EXPECT_EQ(o.contains("k" + std::to_string(i)), i != 1) << i;
    EXPECT_EQ(*o.find("k" + std::to_string(size - 1))->as_uint(), static_cast<std::uint64_t>(size - 1));
  }
}

TEST(Object, LargeObjectsFindEveryKeyAfterEveryKindOfChange) {
  json::Object o;
  for (int i = 0; i < 1000; ++i) o.push_back("k" + std::to_string(i), i);
  for (auto& [key, value] : o) value = json::Value(key);  // values may change through iteration
  o.set("k500", "x");
  o["new"] = 1;
  ASSERT_TRUE(o.erase("k0"));
  const json::Object copy = o;
  for (int i = 1; i < 1000; ++i) ASSERT_NE(copy.find("k" + std::to_string(i)), nullptr) << i;
  EXPECT_EQ(*copy.find("k500")->as_string(), "x");
  EXPECT_EQ(*copy.find("k7")->as_string(), "k7");
  EXPECT_EQ(copy.find("k0"), nullptr);
  EXPECT_EQ(copy.size(), 1000u);
  EXPECT_EQ(copy, o);
}

}  // namespace

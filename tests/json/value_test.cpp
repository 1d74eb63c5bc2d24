/*
 * Tests json::Object as an insertion-ordered map whose erase fills the gap with its last member,
 * and json::Value's copy, move, comparison and kind rules. The sample list holds one value of each
 * kind, so the pairwise loops cover every combination of source and target.
 */
#include "json/value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"

namespace {

// Joins keys in iteration order, each followed by a comma, e.g. "b,a,c,".
std::string keys_of(const json::Object& o) {
  std::string out;
  for (const auto& [key, value] : o) out += key + ",";
  return out;
}

// set on an existing key replaces the value where the key already stands, while operator[] with a
// new key appends it.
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
    // For size 4, erasing k1 leaves k0,k3,k2: the last member moved into slot 1 and the others
    // kept their order.
    std::string expected = "k0,k" + std::to_string(size - 1) + ",";
    for (int i = 2; i < size - 1; ++i) expected += "k" + std::to_string(i) + ",";
    EXPECT_EQ(keys_of(o), expected);
    // Every key but k1 is still found, including the moved one, which also keeps its value.
    for (int i = 0; i < size; ++i) EXPECT_EQ(o.contains("k" + std::to_string(i)), i != 1) << i;
    EXPECT_EQ(*o.find("k" + std::to_string(size - 1))->as_uint(), static_cast<std::uint64_t>(size - 1));
  }
}

TEST(Object, LargeObjectsFindEveryKeyAfterEveryKindOfChange) {
  json::Object o;
  for (int i = 0; i < 1000; ++i) o.push_back("k" + std::to_string(i), i);
  // Each value becomes its own key as a string, so k7 holds "k7" below.
  for (auto& [key, value] : o) value = json::Value(key);  // values may change through iteration
  o.set("k500", "x");
  o["new"] = 1;
  ASSERT_TRUE(o.erase("k0"));
  const json::Object copy = o;
  for (int i = 1; i < 1000; ++i) ASSERT_NE(copy.find("k" + std::to_string(i)), nullptr) << i;
  EXPECT_EQ(*copy.find("k500")->as_string(), "x");
  EXPECT_EQ(*copy.find("k7")->as_string(), "k7");
  EXPECT_EQ(copy.find("k0"), nullptr);
  // 1000 pushed, k0 erased, "new" added.
  EXPECT_EQ(copy.size(), 1000u);
  EXPECT_EQ(copy, o);
}

// One value of every kind, strings both short and too long to be kept inline.
std::vector<json::Value> samples() {
  // The equality test below expects these to be pairwise unequal, so a new sample must differ from
  // every other one.
  return {nullptr,
          true,
          false,
          0u,
          7u,
          -7,
          0.5,
          -0.0,
          "",
          "short",
          std::string(100, 'x'),
          json::Array{},
          json::Array{1, "two", json::Array{3}},
          json::Object{},
          json::Object{{"a", 1}, {"b", json::Object{{"c", std::string(40, 'y')}}}}};
}

// Takes every ordered pair of samples, so each kind is assigned over each kind by copy and by
// move, and is built from a temporary.
TEST(Value, AssignmentsBetweenAllKindsLeaveTheAssignedValue) {
  const std::vector<json::Value> all = samples();
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (std::size_t j = 0; j < all.size(); ++j) {
      json::Value copied = all[i];
      copied = all[j];
      EXPECT_EQ(copied, all[j]) << i << " <- " << j;
      EXPECT_EQ(copied.kind(), all[j].kind()) << i << " <- " << j;

      json::Value moved = all[i];
      json::Value source = all[j];
      moved = std::move(source);
      EXPECT_EQ(moved, all[j]) << i << " <- " << j;

      json::Value constructed(json::Value(all[j]));
      EXPECT_EQ(constructed, all[j]) << j;
    }
  }
}

TEST(Value, EqualOnlyToTheSameKindAndContents) {
  const std::vector<json::Value> all = samples();
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = 0; j < all.size(); ++j) EXPECT_EQ(all[i] == all[j], i == j) << i << " == " << j;
  // Numbers of different kinds differ even when they denote the same amount.
  EXPECT_NE(json::Value(1u), json::Value(1.0));
  EXPECT_NE(json::Value(0), json::Value(false));
  // A non-negative integer literal becomes UInt, a negative one Int.
  EXPECT_EQ(json::Value(-1).kind(), json::Value::Kind::Int);
  EXPECT_EQ(json::Value(1).kind(), json::Value::Kind::UInt);
}

// The source of each assignment lies inside the target, so the expected results hold only if the
// source is taken before the target's old contents are released.
TEST(Value, TakesAPartOfItself) {
  const std::string long_text(60, 'z');
  json::Value v = json::Array{json::Object{{"k", long_text}}, 2};
  v = std::move((*v.as_array())[0]);
  ASSERT_TRUE(v.is_object());
  v = std::move(*v.as_object()->find("k"));
  EXPECT_EQ(v, json::Value(long_text));

  json::Value w = json::Object{{"list", json::Array{long_text, 1}}};
  w = *w.find("list");
  EXPECT_EQ(w, (json::Value(json::Array{long_text, 1})));
  w = (*w.as_array())[0];
  EXPECT_EQ(w, json::Value(long_text));

  // Moving a value into itself must leave it unchanged.
  json::Value& self = w;
  w = std::move(self);
  EXPECT_EQ(w, json::Value(long_text));
}

// A part moved out and a part copied out of a parsed document must stay whole after the document
// is destroyed at the end of the block.
TEST(Value, APartMovedOutOfAParsedTextOutlivesIt) {
  const std::string long_text(80, 'q');
  json::Value part;
  json::Value copy;
  {
    auto doc = json::parse(R"({"a":[{"s":")" + long_text + R"("}],"b":")" + long_text + R"("})");
    ASSERT_TRUE(doc.has_value());
    part = std::move(*doc->as_object()->find("a"));
    copy = *doc->find("b");
  }
  EXPECT_EQ(json::write_compact(part), R"([{"s":")" + long_text + R"("}])");
  EXPECT_EQ(copy, json::Value(long_text));
}

}  // namespace

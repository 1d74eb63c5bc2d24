// Every input schema of the catalogue against the argument record its tool
// reads: the same keys in the same order, the same required keys, a type
// that takes what the record reads and the record's words as the enum.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "json/writer.h"
#include "mcp/call/argument_shape.h"
#include "mcp/protocol/catalogue.h"
#include "mcp/protocol/tools.h"
#include "mcp/rows/stuck_rows.h"

namespace {

using mcp::ArgumentField;
using Complaints = std::vector<std::string>;

// Words a record reads that its schema does not offer, on purpose.
struct Unlisted {
  std::string_view tool;
  std::string_view key;
  std::string_view word;
};
// The Daily screen's period, read by moved_this_week when a screen's context
// names it, but not one the assistant is offered.
constexpr Unlisted kUnlisted[] = {{"moved_this_week", "range", "sinceLastWorkday"}};

// True when kUnlisted lists the word for that tool and key, so check_fields leaves it out of the
// enum it expects.
bool unlisted(std::string_view tool, std::string_view key, std::string_view word) {
  return std::ranges::any_of(kUnlisted, [&](const Unlisted& u) { return u.tool == tool && u.key == key && u.word == word; });
}

// Null gives nothing, a string gives itself alone and an array gives its strings, skipping any
// other items. A type may therefore be one name or a list, and an absent required means none.
std::vector<std::string> strings_of(const json::Value* v) {
  std::vector<std::string> out;
  if (v == nullptr) return out;
  if (const std::string* s = v->as_string()) return {*s};
  if (const json::Array* a = v->as_array())
    for (const json::Value& item : *a)
      if (const std::string* s = item.as_string()) out.push_back(*s);
  return out;
}

// Adds a complaint to out for each way the schema's properties differ from the record's fields at
// path `where`, and recurses into fields with members. `open` lets the schema list more properties
// after the record's own. `any_order` sorts the property names before comparing them.
void check_fields(std::string_view tool, const std::string& where, const std::vector<ArgumentField>& fields,
                  const json::Object& properties, const json::Value* required, bool open, bool any_order,
                  Complaints& out) {
  std::vector<std::string> keys;
  std::vector<std::string> required_keys;
  for (const ArgumentField& f : fields) {
    keys.push_back(f.key);
    if (f.required) required_keys.push_back(f.key);
  }
  std::vector<std::string> listed;
  for (const auto& [key, value] : properties) listed.push_back(key);
  // With an open record the schema's first properties must be the record's keys. For a record of
  // two keys against three properties, only the first two are compared.
  if (open && listed.size() > keys.size()) listed.resize(keys.size());
  if (any_order) {
    std::ranges::sort(keys);
    std::ranges::sort(listed);
  }
  // Required keys are compared in the record's order every time, whether any_order is set or not.
  if (listed != keys) out.push_back(where + ": properties " + json::write_compact(json::Value(properties)));
  if (strings_of(required) != required_keys) out.push_back(where + ": required " + json::write_compact(*required));

  for (const ArgumentField& f : fields) {
    const json::Value* property = properties.find(f.key);
    // A missing property was already reported as a key mismatch above, so it is skipped here.
    if (property == nullptr || property->as_object() == nullptr) continue;
    const json::Object& p = *property->as_object();
    const std::string at = where + "." + f.key;
    const auto types = strings_of(p.find("type"));
    // A field with no type is not checked. Otherwise its type must be among the types the schema
    // lists.
    if (!f.type.empty() && std::ranges::find(types, f.type) == types.end())
      out.push_back(at + ": type " + json::write_compact(*p.find("type")) + " for " + f.type);
    // The expected enum is the record's words in order, less any in kUnlisted, for example
    // moved_this_week's range without sinceLastWorkday.
    if (!f.words.empty()) {
      std::vector<std::string> offered;
      for (const std::string& word : f.words)
        if (!unlisted(tool, f.key, word)) offered.push_back(word);
      if (strings_of(p.find("enum")) != offered) out.push_back(at + ": enum");
    }
    if (!f.members.empty()) {
      const json::Value* inner = p.find("properties");
      if (inner == nullptr || inner->as_object() == nullptr) {
        out.push_back(at + ": no properties");
        continue;
      }
      // Members are checked as a closed record in any order, against the nested object's own
      // required list.
      check_fields(tool, at, f.members, *inner->as_object(), p.find("required"), false, true, out);
    }
  }
}

// What the tool's schema says that its record does not.
Complaints disagreements(std::string_view tool, const mcp::ArgumentShape& shape, const json::Value& schema) {
  Complaints out;
  const json::Value* properties = schema.find("properties");
  // Without a properties object there is nothing to compare, so a single complaint is returned.
  if (properties == nullptr || properties->as_object() == nullptr) return {std::string(tool) + ": no properties"};
  check_fields(tool, std::string(tool), shape.fields, *properties->as_object(), schema.find("required"), shape.open,
               false, out);
  return out;
}

json::Array whole_catalogue() {
  const mcp::CatalogueWording wording{true, "morning", true};
  // Memory tools are on, so every row of tool_table has an entry and entries[i] belongs to row i,
  // which the tests below index by.
  return mcp::list_tools(mcp::tool_table(), wording, true);
}

TEST(Schemas, EveryToolsSchemaDescribesTheRecordItReads) {
  const auto table = mcp::tool_table();
  const json::Array entries = whole_catalogue();
  ASSERT_EQ(entries.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const mcp::ToolRow& row = table[i];
    // Every row must carry a shape function, since the check reads it.
    ASSERT_NE(row.bound.shape, nullptr) << row.name;
    EXPECT_EQ(disagreements(row.name, row.bound.shape(), *entries[i].find("inputSchema")), Complaints{}) << row.name;
  }
}

// The check itself: each way a schema can drift from its record is caught.
TEST(Schemas, ADriftingSchemaIsNamed) {
  const auto table = mcp::tool_table();
  const json::Array entries = whole_catalogue();
  auto schema_of = [&](std::string_view name) {
    for (std::size_t i = 0; i < table.size(); ++i)
      if (table[i].name == name) return std::pair{table[i].bound.shape(), *entries[i].find("inputSchema")};
    // An unknown name fails the test and hands back an empty shape and schema.
    ADD_FAILURE() << name;
    return std::pair{mcp::ArgumentShape{}, json::Value()};
  };
  struct Case {
    std::string_view tool;
    void (*drift)(json::Object& schema);
    std::string complaint;
  };
  // Each drift changes one thing and must draw exactly one complaint. The drifts are a dropped
  // property, an extra one (caught because search_tickets' record is not open), a wrong required
  // list, a wrong type and a changed or shortened enum, plus the same two checks at the nested
  // change object.
  const Case cases[] = {
      {"search_tickets",
       [](json::Object& s) { s.find("properties")->as_object()->erase("projectId"); },
       R"(search_tickets: properties {"query":{"type":"string","minLength":1}})"},
      {"search_tickets",
       [](json::Object& s) { s.find("properties")->as_object()->set("page", json::Object{{"type", "integer"}}); },
       "search_tickets: properties"},
      {"propose_estimate",
       [](json::Object& s) { s.set("required", json::Array{json::Value("issueId"), json::Value("why")}); },
       R"(propose_estimate: required ["issueId","why"])"},
      {"propose_estimate",
       [](json::Object& s) {
         s.find("properties")->as_object()->find("hours")->as_object()->set("type", json::Value("string"));
       },
       R"(propose_estimate.hours: type "string" for number)"},
      {"propose_field",
       [](json::Object& s) {
         s.find("properties")->as_object()->find("field")->as_object()->set(
             "enum", json::Array{json::Value("due"), json::Value("sprint")});
       },
       "propose_field.field: enum"},
      {"moved_this_week",
       [](json::Object& s) {
         json::Object& range = *s.find("properties")->as_object()->find("range")->as_object();
         // The enum is copied out, shortened by its last word and set back, so it no longer equals
         // the record's words.
         json::Array words = *range.find("enum")->as_array();
         words.pop_back();
         range.set("enum", std::move(words));
       },
       "moved_this_week.range: enum"},
      {"propose_roadmap",
       [](json::Object& s) {
         json::Object& change = *s.find("properties")->as_object()->find("change")->as_object();
         change.find("properties")->as_object()->erase("before");
       },
       "propose_roadmap.change: properties"},
      {"propose_roadmap",
       [](json::Object& s) {
         json::Object& change = *s.find("properties")->as_object()->find("change")->as_object();
         change.find("properties")->as_object()->find("kind")->as_object()->set(
             "enum", json::Array{json::Value("move")});
       },
       "propose_roadmap.change.kind: enum"},
  };
  for (const Case& c : cases) {
    auto [shape, schema] = schema_of(c.tool);
    // The unchanged schema must agree first, so the one complaint comes from the drift alone.
    ASSERT_EQ(disagreements(c.tool, shape, schema), Complaints{}) << c.tool;
    c.drift(*schema.as_object());
    const Complaints got = disagreements(c.tool, shape, schema);
    ASSERT_EQ(got.size(), 1u) << c.complaint;
    // Only the start is compared, since the rest of a complaint can hold the schema's JSON.
    EXPECT_EQ(got[0].substr(0, c.complaint.size()), c.complaint);
  }
}

}  // namespace

namespace {

// team_stuck's kind is read as any text and checked by the tool against the
// Stuck rows' kinds: the words the schema offers must be those.
TEST(Schemas, TheStuckKindsOfferedAreTheRowsKinds) {
  // The words are compared element by element in order, so the same words in another order fail.
  EXPECT_TRUE(std::ranges::equal(mcp::argument_notes::kStuckKindWords, mcp::kStuckKinds));
}

}  // namespace

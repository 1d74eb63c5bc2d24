/*
 * Checks that the schema built from a record's declared fields gives each property a JSON type
 * taken from its member, adds the notes attached with json::noted, and puts only required fields
 * in the required list. It also checks that those notes leave reading and writing unchanged. The
 * helper builds the schema of Ask with a callback that rewrites descriptions. It then joins the
 * compact properties object and the required list into one string, so a single comparison covers
 * both.
 */
#include "json/schema.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.h"
#include "json/writer.h"

namespace schemarec {

// Its words come from the Words specialization below; the schema of period drops the unoffered
// "daily", yet the reading test still accepts it.
enum class Period { Today, Daily, Week };
struct Inner {
  std::string name;
};
struct Ask {
  std::uint64_t id = 0;
  double hours = 0;
  std::optional<std::string> note;
  bool parent = false;
  std::optional<Period> period;
  // A plain json::Value has no type of its own, so its schema type is the list given in its note.
  json::Value who;
  std::optional<std::string> kind;
  Inner inner;
  // Declared with json::omitted: the write test shows no "step" key while it is empty, though the
  // schema still lists it.
  std::optional<std::int32_t> step;
  // Gathers keys that no field names, such as "extra" in the reading test; the schema does not
  // list it.
  json::Object rest;
};

inline constexpr std::array<std::string_view, 2> kSchemaIdOrToken{"integer", "string"};
inline constexpr std::array<std::string_view, 1> kSchemaText{"string"};
inline constexpr std::array<std::string_view, 2> kSchemaKinds{"quiet", "loud"};

}  // namespace schemarec

template <>
struct json::Words<schemarec::Period> {
  static constexpr std::array<std::string_view, 3> words{"today", "daily", "week"};
};
template <>
struct json::Record<schemarec::Inner> {
  static constexpr std::string_view name = "Inner";
  // The schema of Ask shows a nested record only as "type":"object", without this field.
  static constexpr auto fields = std::tuple{json::required("name", &schemarec::Inner::name)};
};
template <>
struct json::Record<schemarec::Ask> {
  using A = schemarec::Ask;
  static constexpr std::string_view name = "Ask";
  // The tuple order is the order of schema properties and of written keys; only the json::required
  // entries, id, hours and who, reach the required list.
  static constexpr auto fields = std::tuple{
      json::noted(json::required("id", &A::id), {.minimum = 1, .description = "The {thing} number"}),
      json::noted(json::required("hours", &A::hours), {.exclusive_minimum = 0, .maximum = 24}),
      json::noted(json::optional("note", &A::note),
                  {.format = "date", .min_length = 1, .max_length = 9, .pattern = "^x$", .description = "Plain"}),
      json::defaulted("parent", &A::parent),
      json::noted(json::optional("period", &A::period), {.unoffered = "daily"}),
      json::noted(json::required("who", &A::who), {.types = schemarec::kSchemaIdOrToken, .minimum = 1}),
      json::noted(json::optional("kind", &A::kind), {.types = schemarec::kSchemaText, .words = schemarec::kSchemaKinds}),
      json::defaulted("inner", &A::inner),
      json::noted(json::omitted("step", &A::step), {.minimum = 0}),
      json::rest(&A::rest),
  };
};

namespace {

std::string schema_text_of_ask() {
  json::SchemaParts parts = json::schema_of<schemarec::Ask>([](std::string_view text) {
    std::string out(text);
    // Replaces the first "{thing}" (7 characters), so "The {thing} number" becomes "The ticket
    // number" and "Plain" passes unchanged.
    if (const auto at = out.find("{thing}"); at != std::string::npos) out.replace(at, 7, "ticket");
    return out;
  });
  return json::write_compact(parts.properties) + " " + json::write_compact(json::Value(std::move(parts.required)));
}

}  // namespace

// Types from the members, notes in their fixed order, descriptions filled,
// the unoffered word left out, the gathered keys not listed.
TEST(Schema, PropertiesFollowTheDeclaration) {
  EXPECT_EQ(schema_text_of_ask(),
            R"({"id":{"type":"integer","minimum":1,"description":"The ticket number"},)"
            R"("hours":{"type":"number","exclusiveMinimum":0,"maximum":24},)"
            R"("note":{"type":"string","format":"date","minLength":1,"maxLength":9,"pattern":"^x$","description":"Plain"},)"
            R"("parent":{"type":"boolean"},)"
            R"("period":{"type":"string","enum":["today","week"]},)"
            R"("who":{"type":["integer","string"],"minimum":1},)"
            R"("kind":{"type":"string","enum":["quiet","loud"]},)"
            R"("inner":{"type":"object"},)"
            R"("step":{"type":"integer","minimum":0}})"
            R"( ["id","hours","who"])");
}

// The notes change nothing of what the record reads or writes.
TEST(Schema, NotedFieldsReadAndWriteAsPlainOnes) {
  auto ask = json::read<schemarec::Ask>(R"({"id":3,"hours":1.5,"who":"x","period":"daily","extra":true})");
  ASSERT_TRUE(ask.has_value()) << ask.error().message();
  // Empty optionals write null, defaulted fields write their default, the empty omitted step
  // writes nothing, and the gathered keys come last.
  EXPECT_EQ(json::write_compact(json::to_value(*ask)),
            R"({"id":3,"hours":1.5,"note":null,"parent":false,"period":"daily","who":"x","kind":null,)"
            R"("inner":{"name":""},"extra":true})");
  // Column 19 is the closing brace, where the object ends without id.
  EXPECT_EQ(json::read<schemarec::Ask>(R"({"hours":1,"who":1})").error().message(),
            "missing field `id` at line 1 column 19");
}

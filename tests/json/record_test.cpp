/*
 * Tests the json record layer. Each test type gets a json::Record, Words, Tagged or Untagged
 * specialization that names its fields or words. The tests then read text with json::read or a
 * parsed value with json::from_value, and write back through json::to_value and
 * json::write_compact. The helpers text_error, value_error, round_trip and outcome turn each
 * result into one string, so the cases compare as tables of messages. round_trip also requires
 * that rereading its own output, and reading the parsed value, both give the same compact text.
 * finish_runs is shared state that each counting test resets before the reads it counts.
 */
#include "json/record.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"

// Test records, shaped like the ones the program reads.
namespace testrec {

// Covers one field of each kind used by the record below: a required string, an optional u32 that
// writes null when absent, and a bool and a string array that fall back to false and empty.
struct Entry {
  std::string name;
  std::optional<std::uint32_t> age;
  bool done = false;
  std::vector<std::string> tags;
};

// Paired with deny_unknown_fields, so any key other than id or note fails the read instead of
// being skipped.
struct Strict {
  std::uint64_t id = 0;
  std::optional<std::string> note;
};

// One required u32 with unknown keys denied and the positional form refused. It serves as the
// harness for the integer range and type cases, where the value always sits at column 6.
struct OneKey {
  std::uint32_t n = 0;
};

// An empty record; with unknown keys denied, its message says there are no fields instead of
// listing any.
struct NoFields {};

// Each enum maps to words through a json::Words specialization, where the word's index is the
// enumerator's position. Single and Nothing exercise the one-word and empty-list forms of the
// unknown-variant message.
enum class Level { Full, NoPeople, Metadata };
enum class Answer { Refused, Failed, Limited, Key };
enum class Pair { Left, Right };
enum class Single { Only };
enum class Nothing {};

// First alternative of Step and of Counted; the union's tag word at index 0 selects it.
struct Note {
  std::string text;
};
// Second alternative of Step. Its field keys differ from the member names (issueId for issue_id),
// so matching goes by the declared key only.
struct LogTime {
  std::uint64_t issue_id = 0;
  double hours = 0;
  std::string comment;
};
using Step = std::variant<Note, LogTime>;

using Who = std::variant<std::uint64_t, Pair>;

// The default Ticket lets a positional array of two elements leave kind out; it is then written
// back as "ticket".
enum class RequestKind { Ticket, Subtasks };
struct Request {
  std::uint64_t id = 0;
  std::string requested_at;
  RequestKind kind = RequestKind::Ticket;
};

// changes is filled through json::rest with every key that is not id or reason, so the record
// accepts any key without denying or dropping it.
struct Revise {
  std::uint64_t id = 0;
  json::Object changes;
  std::optional<std::string> reason;
};

// names is keyed by number, written in quotes in the text and parsed as u32; loads is keyed by
// text. Both are std::map, so the output lists keys sorted by key value.
struct Stamp {
  json::DateTime at;
  std::map<std::uint32_t, std::string> names;
  std::map<std::string, double> loads;
};

// A record holding arrays of its own type.
struct Tree {
  // kids holds Tree by value, and since it is defaulted a leaf may leave it out; round_trip then
  // writes it as an empty array.
  std::string label;
  std::vector<Tree> kids;
};

// A record that finishes its own reading with the sum of its parts; the
// step counts its runs in `finish_runs`.
struct Tally {
  // sum is not a declared field, so no text sets it directly; only read_done writes it.
  std::vector<std::uint32_t> parts;
  std::uint32_t sum = 0;
};
// inline gives one variable shared by read_done and the tests. Each counting test sets it to 0
// before a read and compares it to the number of Tally records that should have finished.
inline int finish_runs = 0;
using Counted = std::variant<Note, Tally>;

// Keys of many widths, from one byte to past two words.
struct Widths {
  // Each kN field pairs with a key of N letters taken from the start of the alphabet, so keys of 1
  // to 17 bytes, including 8 and 16, are all present.
  std::uint32_t k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0, k7 = 0, k8 = 0, k9 = 0, k12 = 0, k16 = 0, k17 = 0;
};

}  // namespace testrec

using namespace testrec;

// The order of the fields tuple is the order of written keys and of the positional array:
// ["x",7,true,[]] sets name, age, done and tags in turn.
template <>
struct json::Record<Entry> {
  static constexpr std::string_view name = "Entry";
  static constexpr auto fields = std::tuple{
      json::required("name", &Entry::name),
      json::optional("age", &Entry::age),
      json::defaulted("done", &Entry::done),
      json::defaulted("tags", &Entry::tags),
  };
};
template <>
struct json::Record<Strict> {
  static constexpr std::string_view name = "Strict";
  static constexpr auto fields = std::tuple{json::required("id", &Strict::id), json::optional("note", &Strict::note)};
  // With this flag an unknown key fails, and the message lists every declared key, joined by "or"
  // for two.
  static constexpr bool deny_unknown_fields = true;
};
template <>
struct json::Record<OneKey> {
  static constexpr std::string_view name = "OneKey";
  static constexpr auto fields = std::tuple{json::required("n", &OneKey::n)};
  static constexpr bool deny_unknown_fields = true;
  // object_only makes a sequence an invalid type, instead of a positional record; the text error
  // for it is given at column 0.
  static constexpr bool object_only = true;
};
// Eleven defaulted keys with unknown keys denied; each key's length is its field's number, and the
// error text lists them as "expected one of" in this order.
template <>
struct json::Record<Widths> {
  static constexpr std::string_view name = "Widths";
  static constexpr auto fields = std::tuple{
      json::defaulted("a", &Widths::k1),
      json::defaulted("ab", &Widths::k2),
      json::defaulted("abc", &Widths::k3),
      json::defaulted("abcd", &Widths::k4),
      json::defaulted("abcde", &Widths::k5),
      json::defaulted("abcdefg", &Widths::k7),
      json::defaulted("abcdefgh", &Widths::k8),
      json::defaulted("abcdefghi", &Widths::k9),
      json::defaulted("abcdefghijkl", &Widths::k12),
      json::defaulted("abcdefghijklmnop", &Widths::k16),
      json::defaulted("abcdefghijklmnopq", &Widths::k17),
  };
  static constexpr bool deny_unknown_fields = true;
};
template <>
struct json::Record<NoFields> {
  static constexpr std::string_view name = "NoFields";
  // An empty tuple of fields: {} reads and writes back as {}.
  static constexpr auto fields = std::tuple{};
  static constexpr bool deny_unknown_fields = true;
};
template <>
struct json::Words<Level> {
  // Index 0 names Full, 1 NoPeople and 2 Metadata; a word is matched byte for byte, so "FAILED"
  // never matches "failed".
  static constexpr std::array<std::string_view, 3> words{"full", "noPeople", "metadata"};
};
template <>
struct json::Words<Answer> {
  static constexpr std::array<std::string_view, 4> words{"refused", "failed", "limited", "key"};
};
template <>
struct json::Words<Pair> {
  // With two words the unknown-variant message joins them as "`left` or `right`".
  static constexpr std::array<std::string_view, 2> words{"left", "right"};
};
template <>
struct json::Words<Single> {
  static constexpr std::array<std::string_view, 1> words{"only"};
};
template <>
struct json::Words<Nothing> {
  // An empty list: every string fails, with the message "there are no variants".
  static constexpr std::array<std::string_view, 0> words{};
};
template <>
struct json::Record<Note> {
  static constexpr std::string_view name = "Note";
  static constexpr auto fields = std::tuple{json::required("text", &Note::text)};
};
template <>
struct json::Record<LogTime> {
  static constexpr std::string_view name = "LogTime";
  static constexpr auto fields = std::tuple{
      json::required("issueId", &LogTime::issue_id),
      json::required("hours", &LogTime::hours),
      json::defaulted("comment", &LogTime::comment),
  };
};
// words gives one tag per alternative, in variant order: "note" selects Note and "logTime" selects
// LogTime. In the object form the tag sits under the key kind; in the array form it is the first
// element.
template <>
struct json::Tagged<Step> {
  static constexpr std::string_view name = "Step";
  static constexpr std::array<std::string_view, 2> words{"note", "logTime"};
};
template <>
struct json::Record<Tally> {
  static constexpr std::string_view name = "Tally";
  static constexpr auto fields = std::tuple{json::defaulted("parts", &Tally::parts)};
  // Runs once after a Tally's fields have all been read. It recomputes sum from 0 over parts, so
  // sum depends only on the parts read. It also bumps finish_runs, which lets the tests count how
  // many records finished.
  static void read_done(Tally& tally) {
    tally.sum = 0;
    for (const std::uint32_t part : tally.parts) tally.sum += part;
    ++finish_runs;
  }
};
// Counted puts a record with a finishing step inside a tagged union, so read_done is checked as a
// union alternative too.
template <>
struct json::Tagged<Counted> {
  static constexpr std::string_view name = "Counted";
  static constexpr std::array<std::string_view, 2> words{"note", "tally"};
};
// Only a name is given. The tests show the alternatives tried in variant order: a u64 first, then
// Pair's words; a text matching neither gets the "did not match any variant" message.
template <>
struct json::Untagged<Who> {
  static constexpr std::string_view name = "Who";
};
// kind is defaulted in Request, so a missing third array element leaves Ticket.
template <>
struct json::Words<RequestKind> {
  static constexpr std::array<std::string_view, 2> words{"ticket", "subtasks"};
};
template <>
struct json::Record<Request> {
  static constexpr std::string_view name = "Request";
  static constexpr auto fields = std::tuple{
      json::required("id", &Request::id),
      json::required("requestedAt", &Request::requested_at),
      json::defaulted("kind", &Request::kind),
  };
};
// rest sits between id and reason, and the output follows that order: id, then the gathered keys
// in their first text order, then reason.
template <>
struct json::Record<Revise> {
  static constexpr std::string_view name = "Revise";
  static constexpr auto fields = std::tuple{
      json::required("id", &Revise::id),
      json::rest(&Revise::changes),
      json::optional("reason", &Revise::reason),
  };
};
// at must be a full date and time; the names and loads maps may be absent and default to empty.
template <>
struct json::Record<Stamp> {
  static constexpr std::string_view name = "Stamp";
  static constexpr auto fields = std::tuple{
      json::required("at", &Stamp::at),
      json::defaulted("names", &Stamp::names),
      json::defaulted("loads", &Stamp::loads),
  };
};
// A recursive record: each element of kids is read through this same specialization.
template <>
struct json::Record<Tree> {
  static constexpr std::string_view name = "Tree";
  static constexpr auto fields = std::tuple{json::required("label", &Tree::label), json::defaulted("kids", &Tree::kids)};
};

namespace {

// Reads `text` as T both from text and from its parsed value; returns the
// error messages (empty when it read) and checks the two sources agree on
// the text when the value source is asked.
template <class T>
std::string text_error(std::string_view text) {
  // Only the text is read here. A failure's message ends with its line and column, and success
  // gives the empty string, so a table can expect "" for a text that reads.
  auto r = json::read<T>(text);
  return r ? "" : r.error().message();
}

// Parses the text to a json::Value first, then reads T from that value. A parse failure gets the
// prefix "parse: ", so a table can tell a syntax error apart from a record error.
template <class T>
std::string value_error(std::string_view text) {
  auto v = json::parse(text);
  if (!v) return "parse: " + v.error().message();
  auto r = json::from_value<T>(*v);
  if (r) return "";
  // A value has no text to point into, so every record error from a parsed value must come without
  // a position.
  EXPECT_FALSE(r.error().position.has_value());
  return r.error().message();
}

// Returns the compact text written from the record read, or an "error:" or "reread error:"
// message, so a table can compare a success and a failure alike.
template <class T>
std::string round_trip(std::string_view text) {
  auto r = json::read<T>(text);
  if (!r) return "error: " + r.error().message();
  // once is the canonical form: keys in declaration order, absent optionals written as null and
  // defaults filled in.
  const std::string once = json::write_compact(json::to_value(*r));
  // Rereading once and writing again must give once back, so the written form is a fixed point of
  // read then write.
  auto again = json::read<T>(once);
  if (!again) return "reread error: " + again.error().message();
  EXPECT_EQ(json::write_compact(json::to_value(*again)), once);
  // The parse result is used without a check, so each text given to round_trip must parse. Reading
  // the parsed value must then write the same text as reading the text did.
  auto from_value = json::from_value<T>(*json::parse(text));
  EXPECT_TRUE(from_value.has_value()) << text;
  if (from_value) {
    EXPECT_EQ(json::write_compact(json::to_value(*from_value)), once);
  }
  return once;
}

// One table row: the input text, the message expected when reading the text, and the message
// expected when reading its parsed value.
struct ErrorCase {
  std::string text;
  std::string from_text;   // expected message, or what it writes back
  // An empty from_value skips the value check, for cases where reading the parsed value is not
  // compared.
  std::string from_value;  // expected message from the parsed value ("" when the same as from text without position)
};

TEST(Record, FieldsRequiredOptionalDefaultedAndUnknown) {
  // Only name is given: age writes null, done writes false and tags writes [], all in declaration
  // order.
  EXPECT_EQ(round_trip<Entry>(R"({"name":"x"})"), R"({"name":"x","age":null,"done":false,"tags":[]})");
  // Key order in the input does not matter, and the unknown "extra" key is skipped whole, nested
  // array and object included.
  EXPECT_EQ(round_trip<Entry>(R"({"tags":["a"],"age":null,"name":"x","extra":[1,{"y":[null]}],"done":true})"),
            R"({"name":"x","age":null,"done":true,"tags":["a"]})");
  EXPECT_EQ(round_trip<Entry>(R"({"name":"x","age":7})"), R"({"name":"x","age":7,"done":false,"tags":[]})");
  EXPECT_EQ(round_trip<Entry>(R"(["x",7,true,[]])"), R"({"name":"x","age":7,"done":true,"tags":[]})");
  // Two elements are enough: done and tags take their defaults. Age, though optional, must be
  // present, since the one-element array below fails with "expected struct Entry with 4 elements".
  EXPECT_EQ(round_trip<Entry>(R"(["x",null])"), R"({"name":"x","age":null,"done":false,"tags":[]})");

  // Columns point at the last byte read: for {"age":1} column 9 is the closing brace where name is
  // found missing. For the duplicate name, { is 1, "name" 2 to 7, : 8, "x" 9 to 11, the comma 12,
  // and the second "name" 13 to 18, so the error is at 18.
  const ErrorCase cases[] = {
      {R"({})", "missing field `name` at line 1 column 2", "missing field `name`"},
      {R"({"age":1})", "missing field `name` at line 1 column 9", "missing field `name`"},
      {R"({"name":"x","name":"y"})", "duplicate field `name` at line 1 column 18", ""},
      {R"({"name":null})", "invalid type: null, expected a string at line 1 column 12",
       "invalid type: null, expected a string"},
      {R"({"name":"x","done":"yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 24",
       "invalid type: string \"yes\", expected a boolean"},
      {R"({"name":"x","tags":{}})", "invalid type: map, expected a sequence at line 1 column 19",
       "invalid type: map, expected a sequence"},
      {R"("Entry")", "invalid type: string \"Entry\", expected struct Entry at line 1 column 7",
       "invalid type: string \"Entry\", expected struct Entry"},
      {R"("\u0378")", "invalid type: string \"\\u{378}\", expected struct Entry at line 1 column 8",
       "invalid type: string \"\\u{378}\", expected struct Entry"},
      {R"(5)", "invalid type: integer `5`, expected struct Entry at line 1 column 1",
       "invalid type: integer `5`, expected struct Entry"},
      {R"(["x"])", "invalid length 1, expected struct Entry with 4 elements at line 1 column 5",
       "invalid length 1, expected struct Entry with 4 elements"},
      {R"([])", "invalid length 0, expected struct Entry with 4 elements at line 1 column 2",
       "invalid length 0, expected struct Entry with 4 elements"},
      {R"(["x",1,true,[],5])", "trailing characters at line 1 column 16",
       "invalid length 5, expected fewer elements in array"},
      {R"(["x",1,true,[],])", "trailing comma at line 1 column 16", "parse: trailing comma at line 1 column 16"},
  };
  // Every row checks the text message, and the value message only where one is given.
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(text_error<Entry>(c.text), c.from_text) << c.text;
    if (!c.from_value.empty()) {
      EXPECT_EQ(value_error<Entry>(c.text), c.from_value) << c.text;
    }
  }
}

// The text is read front to back, and the first error wins even when a later one is there too.
TEST(Record, TheFirstErrorInTextOrderWins) {
  // A wrong type early is reported although the text is cut short later.
  EXPECT_EQ(text_error<Entry>(R"({"name":5,"age":)"), "invalid type: integer `5`, expected a string at line 1 column 9");
  EXPECT_EQ(text_error<Entry>("{\"name\":\"x\",\n\"age\":\"7\"}"),
            "invalid type: string \"7\", expected u32 at line 2 column 9");
  // A syntax error before a missing field.
  EXPECT_EQ(text_error<Entry>(R"({"age":1,})"), "trailing comma at line 1 column 10");
}

TEST(Record, UnknownFieldsRefusedWhereDenied) {
  // The absent optional note writes null, and a known key alone reads under deny_unknown_fields.
  EXPECT_EQ(round_trip<Strict>(R"({"id":1})"), R"({"id":1,"note":null})");
  const ErrorCase cases[] = {
      {R"({"id":1,"x":2})", "unknown field `x`, expected `id` or `note` at line 1 column 11",
       "unknown field `x`, expected `id` or `note`"},
      {R"({"id":1,"Id":2})", "unknown field `Id`, expected `id` or `note` at line 1 column 12", ""},
      {R"({"id":1,"id ":2})", "unknown field `id `, expected `id` or `note` at line 1 column 13", ""},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(text_error<Strict>(c.text), c.from_text) << c.text;
    if (!c.from_value.empty()) {
      EXPECT_EQ(value_error<Strict>(c.text), c.from_value) << c.text;
    }
  }
  // The one-key form of the message: "expected `n`".
  EXPECT_EQ(text_error<OneKey>(R"({"m":1})"), "unknown field `m`, expected `n` at line 1 column 4");
  EXPECT_EQ(text_error<NoFields>(R"({"m":1})"), "unknown field `m`, there are no fields at line 1 column 4");
  // Position 0 for a sequence: the refusal comes at the first byte, before any column is counted.
  EXPECT_EQ(text_error<OneKey>("[1]"), "invalid type: sequence, expected struct OneKey at line 1 column 0");
  EXPECT_EQ(value_error<OneKey>("[1]"), "invalid type: sequence, expected struct OneKey");
  EXPECT_EQ(round_trip<NoFields>(R"({})"), R"({})");
}

TEST(Record, KeysMatchInAnyOrderAndSpelling) {
  // Keys in declaration order, out of it, and written with escapes.
  EXPECT_EQ(round_trip<Entry>(R"({"name":"x","age":1,"done":true,"tags":["t"]})"),
            R"({"name":"x","age":1,"done":true,"tags":["t"]})");
  EXPECT_EQ(round_trip<Entry>(R"({"tags":["t"],"done":true,"age":2,"name":"x"})"),
            R"({"name":"x","age":2,"done":true,"tags":["t"]})");
  EXPECT_EQ(round_trip<Entry>(R"({"n\u0061me":"x","\u0061ge":3})"), R"({"name":"x","age":3,"done":false,"tags":[]})");
  // A key that extends or shortens a declared key is a different key; Entry does not deny unknown
  // keys, so both are skipped and age stays absent.
  EXPECT_EQ(round_trip<Entry>(R"({"name":"x","ages":4,"ag":5})"), R"({"name":"x","age":null,"done":false,"tags":[]})");
  // Blanks of every kind between the tokens, including a carriage return, change nothing.
  EXPECT_EQ(round_trip<Strict>("{\"id\"\n :\t1 ,\r\n  \"note\"  :  \"y\"}"), R"({"id":1,"note":"y"})");
  // The order of one object leaves the next free to take any other.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(round_trip<Entry>(R"({"done":true,"name":"x"})"), R"({"name":"x","age":null,"done":true,"tags":[]})");
    // The duplicate is found at the second "done", columns 14 to 19, whatever key order the read
    // before it met.
    EXPECT_EQ(text_error<Entry>(R"({"done":true,"done":false,"name":"x"})"), "duplicate field `done` at line 1 column 19");
    EXPECT_EQ(round_trip<Entry>(R"({"name":"y","extra":1,"done":true})"), R"({"name":"y","age":null,"done":true,"tags":[]})");
  }

  const ErrorCase cases[] = {
      {R"({"id":1,"notes":"y"})", "unknown field `notes`, expected `id` or `note` at line 1 column 15",
       "unknown field `notes`, expected `id` or `note`"},
      {R"({"id":1,"not":"y"})", "unknown field `not`, expected `id` or `note` at line 1 column 13",
       "unknown field `not`, expected `id` or `note`"},
      {R"({"id":1,"note\"":"y"})", "unknown field `note\"`, expected `id` or `note` at line 1 column 16",
       "unknown field `note\"`, expected `id` or `note`"},
      {R"({"id":1,"i\u0064":2})", "duplicate field `id` at line 1 column 17", ""},
      {R"({"id":1,"note":"y","id":2})", "duplicate field `id` at line 1 column 23", ""},
      {R"({"id":1,"note)", "EOF while parsing a string at line 1 column 13", ""},
      {R"({"id":1,"note")", "EOF while parsing an object at line 1 column 14", ""},
      {R"({"id":1,"note"5})", "expected `:` at line 1 column 15", ""},
      {R"({"id":1,note:2})", "key must be a string at line 1 column 9", ""},
      {R"({"id":1,})", "trailing comma at line 1 column 9", ""},
      {R"({"id":1 "note":2})", "expected `,` or `}` at line 1 column 9", ""},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(text_error<Strict>(c.text), c.from_text) << c.text;
    if (!c.from_value.empty()) {
      EXPECT_EQ(value_error<Strict>(c.text), c.from_value) << c.text;
    }
  }
}

// The key expected next is taken only when every one of its bytes is there.
TEST(Record, AnExpectedKeyWithOneByteChangedIsAnotherKey) {
  // The declared Widths keys in declaration order, each one byte longer than the one before it,
  // with a jump at 5 to 7 and 9 to 12.
  const std::string keys[] = {"a",        "ab",        "abc",          "abcd",             "abcde",            "abcdefg",
                              "abcdefgh", "abcdefghi", "abcdefghijkl", "abcdefghijklmnop", "abcdefghijklmnopq"};
  // Already in canonical order with every value set, so the written text matches the input
  // exactly.
  const std::string all = R"({"a":1,"ab":2,"abc":3,"abcd":4,"abcde":5,"abcdefg":7,"abcdefgh":8,"abcdefghi":9,)"
                          R"("abcdefghijkl":12,"abcdefghijklmnop":16,"abcdefghijklmnopq":17})";
  EXPECT_EQ(round_trip<Widths>(all), all);
  const std::string expected = "expected one of `a`, `ab`, `abc`, `abcd`, `abcde`, `abcdefg`, `abcdefgh`, `abcdefghi`, "
                               "`abcdefghijkl`, `abcdefghijklmnop`, `abcdefghijklmnopq`";
  // k starts at 1 so keys[k - 1] is there as a valid key to lead the object; the changed key then
  // comes where keys[k] is expected next.
  for (std::size_t k = 1; k < std::size(keys); ++k) {
    for (std::size_t at = 0; at < keys[k].size(); ++at) {
      std::string changed = keys[k];
      // 'Z' appears in no key, so each changed byte turns the key into an unknown one.
      changed[at] = 'Z';
      // head ends at the changed key's closing quote, so its size is the column expected. For k =
      // 1 and at = 0, head is {"a":1,"Zb" of 12 bytes, so the error is at column 12.
      const std::string head = "{\"" + keys[k - 1] + "\":1,\"" + changed + "\"";
      EXPECT_EQ(text_error<Widths>(head + ":2}"),
                "unknown field `" + changed + "`, " + expected + " at line 1 column " + std::to_string(head.size()))
          << changed;
    }
  }
  // The first key, expected at the start of an object.
  EXPECT_EQ(text_error<Widths>(R"({"b":1})"), "unknown field `b`, " + expected + " at line 1 column 4");
}

// Text laid out as Velloran writes it (the comma after a value, a line break
// and an indent before each key) reads as any other layout: the same record,
// the same error at the same place. Blanks after the value leave the reader
// room to take such keys in large steps.
template <class T>
std::string outcome(std::string_view text) {
  auto r = json::read<T>(text);
  return r ? json::write_compact(json::to_value(*r)) : r.error().message();
}

TEST(Record, LaidOutKeysReadAsAnyOthers) {
  // room adds 64 trailing spaces and deep is a 20-space indent; each case is read with and without
  // room and must give the same outcome.
  const std::string room(64, ' ');
  const std::string deep(20, ' ');
  struct Laid {
    std::string text;
    std::string expected;
  };
  const Laid strict[] = {
      {"{\n  \"id\": 1,\n  \"note\": \"y\"\n}", R"({"id":1,"note":"y"})"},
      {"{\n  \"note\": \"y\",\n  \"id\": 1\n}", R"({"id":1,"note":"y"})"},
      {"{\n" + deep + "\"id\": 1,\n" + deep + "\"note\": \"y\"\n" + deep + "}", R"({"id":1,"note":"y"})"},
      {"{\n\t\"id\": 1,\r\n  \"note\"\t: \"y\"\r\n}", R"({"id":1,"note":"y"})"},
      {"{\n  \"id\" :1 ,\n  \"note\":\n\"y\" }", R"({"id":1,"note":"y"})"},
      {"{\n  \"i\\u0064\": 1\n}", R"({"id":1,"note":null})"},
      {"{\n  \"id\": 1,\n  \"id\": 2\n}", "duplicate field `id` at line 3 column 6"},
      {"{\n  \"id\": 1,\n  \"id\" : 2\n}", "duplicate field `id` at line 3 column 7"},
      {"{\n  \"id\": 1,\n}", "trailing comma at line 3 column 1"},
      {"{\n  \"id\": 1\n  \"note\": \"y\"\n}", "expected `,` or `}` at line 3 column 3"},
      {"{\n  \"id\": 1,\n  \"notes\": \"y\"\n}", "unknown field `notes`, expected `id` or `note` at line 3 column 9"},
      {"{\n  \"id\": 1,\n  \"no\": \"y\"\n}", "unknown field `no`, expected `id` or `note` at line 3 column 6"},
      {"{\n  \"id\": 1,\n  \"note\"\n}", "expected `:` at line 4 column 1"},
      {"{\n  \"id\": 1,\n  ,\"note\": \"y\"\n}", "key must be a string at line 3 column 3"},
      {"{,\n  \"id\": 1\n}", "key must be a string at line 1 column 2"},
      {"{\n  \"note\": \"y\"\n}", "missing field `id` at line 3 column 1"},
  };
  for (const Laid& c : strict) {
    // The bare text is read as well, so every outcome is checked both at the true end of input and
    // with room after it.
    EXPECT_EQ(outcome<Strict>(c.text + room), c.expected) << c.text;
    EXPECT_EQ(outcome<Strict>(c.text), c.expected) << c.text;
  }
  // The longest key taken in one compare, one too long for it, and a
  // prefix of each.
  const std::string zero = R"({"a":0,"ab":0,"abc":0,"abcd":0,"abcde":0,"abcdefg":0,"abcdefgh":0,"abcdefghi":0,)";
  const std::string one_of = "expected one of `a`, `ab`, `abc`, `abcd`, `abcde`, `abcdefg`, `abcdefgh`, `abcdefghi`, "
                             "`abcdefghijkl`, `abcdefghijklmnop`, `abcdefghijklmnopq`";
  const Laid widths[] = {
      {"{\n  \"abcdefghijkl\": 1,\n  \"abcdefghijklmnop\": 2\n}",
       zero + R"("abcdefghijkl":1,"abcdefghijklmnop":2,"abcdefghijklmnopq":0})"},
      {"{\n  \"abcdefghijk\": 1\n}", "unknown field `abcdefghijk`, " + one_of + " at line 2 column 15"},
      {"{\n  \"abcdefghijklmno\": 1\n}", "unknown field `abcdefghijklmno`, " + one_of + " at line 2 column 19"},
  };
  for (const Laid& c : widths) {
    EXPECT_EQ(outcome<Widths>(c.text + room), c.expected) << c.text;
    EXPECT_EQ(outcome<Widths>(c.text), c.expected) << c.text;
  }
  // Arrays laid out the same way.
  const Laid arrays[] = {
      {"[\n  1,\n  2\n]", "[1,2]"},
      {"[\n]", "[]"},
      {"[]", "[]"},
      {"[\n\t1,\r\n  2 ,3\n]", "[1,2,3]"},
      {"[\n  1,\n]", "trailing comma at line 3 column 1"},
      {"[\n  1,\n\t]", "trailing comma at line 3 column 2"},
      {"[\n  1\n  2\n]", "expected `,` or `]` at line 3 column 3"},
      {"[\n  1,\n  ,2\n]", "expected value at line 3 column 3"},
      {"[,\n  1\n]", "expected value at line 1 column 2"},
      {"[\n  1,\n  \x01\n]", "expected value at line 3 column 3"},
  };
  for (const Laid& c : arrays) {
    // Arrays read as std::vector<std::uint32_t>, so the blanks and commas between elements follow
    // the same rules as in objects.
    EXPECT_EQ(outcome<std::vector<std::uint32_t>>(c.text + room), c.expected) << c.text;
    EXPECT_EQ(outcome<std::vector<std::uint32_t>>(c.text), c.expected) << c.text;
  }
  // Every one-byte change of a laid-out text reads as it does without the
  // room after it, but for where the text ends.
  const std::string texts[] = {
      "{\n  \"id\": 1,\n  \"note\": \"y\"\n}",
      "{\n    \"note\": null,\n    \"id\": 22\n  }",
  };
  // Structural bytes, blanks and bytes from the keys and values, each put in place of every byte
  // of each text.
  const char replacements[] = {'"', '\\', '{', '}', ',', ':', ' ', '\n', '\t', 'i', 'd', '1', 'x'};
  for (const std::string& text : texts) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      for (const char r : replacements) {
        std::string damaged = text;
        damaged[i] = r;
        const std::string alone = outcome<Strict>(damaged);
        // Outcomes starting with EOF or trailing characters depend on where the text ends, so the
        // spaces appended after it would change them; those are left out.
        if (alone.starts_with("EOF") || alone.starts_with("trailing characters")) continue;
        EXPECT_EQ(outcome<Strict>(damaged + room), alone) << damaged;
      }
    }
  }
}

TEST(Record, ArraysAndMapsOfRecords) {
  using Entries = std::vector<Entry>;
  using ByName = std::map<std::string, Entry>;
  // A repeated map key takes the later value whole, nothing of the earlier.
  EXPECT_EQ(round_trip<ByName>(R"({"b":{"name":"1","age":9},"a":{"name":"2"},"b":{"name":"3","done":true}})"),
            R"({"a":{"name":"2","age":null,"done":false,"tags":[]},"b":{"name":"3","age":null,"done":true,"tags":[]}})");
  EXPECT_EQ(round_trip<Tree>(R"({"label":"a","kids":[{"label":"b","kids":[{"label":"c"},{"label":"d"}]},{"label":"e"}]})"),
            R"({"label":"a","kids":[{"label":"b","kids":[{"label":"c","kids":[]},{"label":"d","kids":[]}]},)"
            R"({"label":"e","kids":[]}]})");
  // A failed array leaves nothing behind for the next read.
  EXPECT_EQ(text_error<Entries>(R"([{"name":"x"},{"age":1}])"), "missing field `name` at line 1 column 23");
  // The error inside the third level is still placed in the outer text, at column 52.
  EXPECT_EQ(text_error<Tree>(R"({"label":"a","kids":[{"label":"b","kids":[{"label":5}]}]})"),
            "invalid type: integer `5`, expected a string at line 1 column 52");
  // Fresh reads after the failures still give full records, with no element left over from the
  // failed reads.
  EXPECT_EQ(round_trip<Entries>(R"([{"name":"y"}])"), R"([{"name":"y","age":null,"done":false,"tags":[]}])");
  EXPECT_EQ(round_trip<Tree>(R"({"label":"f","kids":[{"label":"g"}]})"),
            R"({"label":"f","kids":[{"label":"g","kids":[]}]})");
  EXPECT_EQ(round_trip<Entries>("[]"), "[]");
}

TEST(Record, IntegerFieldsTakeIntegersOnly) {
  const ErrorCase cases[] = {
      {R"({"n":4294967295})", "", ""},
      {R"({"n":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 15",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"n":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 7",
       "invalid value: integer `-1`, expected u32"},
      {R"({"n":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 8",
       "invalid type: floating point `1.5`, expected u32"},
      {R"({"n":2e3})", "invalid type: floating point `2000.0`, expected u32 at line 1 column 8",
       "invalid type: floating point `2000.0`, expected u32"},
      {R"({"n":5.0})", "invalid type: floating point `5.0`, expected u32 at line 1 column 8",
       "invalid type: floating point `5.0`, expected u32"},
      {R"({"n":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u32 at line 1 column 25",
       "invalid type: floating point `18446744073709552000.0`, expected u32"},
      {R"({"n":"5"})", "invalid type: string \"5\", expected u32 at line 1 column 8",
       "invalid type: string \"5\", expected u32"},
      {R"({"n":null})", "invalid type: null, expected u32 at line 1 column 9", "invalid type: null, expected u32"},
      {R"({"n":true})", "invalid type: boolean `true`, expected u32 at line 1 column 9",
       "invalid type: boolean `true`, expected u32"},
      {R"({"n":[]})", "invalid type: sequence, expected u32 at line 1 column 5",
       "invalid type: sequence, expected u32"},
      {R"({"n":{}})", "invalid type: map, expected u32 at line 1 column 5", "invalid type: map, expected u32"},
      {R"({"n":})", "expected value at line 1 column 6", "parse: expected value at line 1 column 6"},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(text_error<OneKey>(c.text), c.from_text) << c.text;
    EXPECT_EQ(value_error<OneKey>(c.text), c.from_value) << c.text;
  }
  // With room after the text, where plain integers are taken in one step,
  // every case reads the same.
  const std::string room(32, ' ');
  // With room after each text, every message, column included, must match the bare reads above.
  for (const ErrorCase& c : cases) EXPECT_EQ(text_error<OneKey>(c.text + room), c.from_text) << c.text;
  struct Wide {
    std::string text;
    std::string u64;
    std::string i32;
  };
  // Each text is read as u64 and as i32, since the two ranges differ: 2147483648 fits only the
  // first.
  const Wide wide[] = {
      {"0", "0", "0"},
      {"7", "7", "7"},
      {"01", "invalid number at line 1 column 2", "invalid number at line 1 column 2"},
      {"2147483647", "2147483647", "2147483647"},
      {"2147483648", "2147483648", "invalid value: integer `2147483648`, expected i32 at line 1 column 10"},
      {"9999999999999999999", "9999999999999999999",
       "invalid value: integer `9999999999999999999`, expected i32 at line 1 column 19"},
      {"18446744073709551615", "18446744073709551615",
       "invalid value: integer `18446744073709551615`, expected i32 at line 1 column 20"},
      {"18446744073709551616", "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 20",
       "invalid type: floating point `18446744073709552000.0`, expected i32 at line 1 column 20"},
      {"12.5", "invalid type: floating point `12.5`, expected u64 at line 1 column 4",
       "invalid type: floating point `12.5`, expected i32 at line 1 column 4"},
      {"12e1", "invalid type: floating point `120.0`, expected u64 at line 1 column 4",
       "invalid type: floating point `120.0`, expected i32 at line 1 column 4"},
      {"12E", "EOF while parsing a value at line 1 column 3", "EOF while parsing a value at line 1 column 3"},
      {"12x", "trailing characters at line 1 column 3", "trailing characters at line 1 column 3"},
  };
  for (const Wide& w : wide) {
    for (const std::string& after : {std::string(), room}) {
      // A bare "12E" ends at the end of input; with room after it the spaces come where the
      // exponent's digits should, so the EOF rows run only bare.
      if (after.empty() || !w.u64.starts_with("EOF")) {
        EXPECT_EQ(outcome<std::uint64_t>(w.text + after), w.u64) << w.text;
        EXPECT_EQ(outcome<std::int32_t>(w.text + after), w.i32) << w.text;
      }
    }
  }
  EXPECT_EQ(text_error<std::int32_t>("-2147483649"), "invalid value: integer `-2147483649`, expected i32 at line 1 column 11");
  EXPECT_EQ(text_error<std::int64_t>("9223372036854775808"),
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19");
  // "-0" reads as the float -0.0, not the integer 0, so a u64 refuses it.
  EXPECT_EQ(text_error<std::uint64_t>("-0"), "invalid type: floating point `-0.0`, expected u64 at line 1 column 2");
  // An integer text reads into a double field as its exact value.
  EXPECT_EQ(*json::read<double>("7"), 7.0);
  EXPECT_EQ(*json::read<double>("-7"), -7.0);
  EXPECT_EQ(text_error<double>("\"7\""), "invalid type: string \"7\", expected f64 at line 1 column 3");
}

TEST(Record, FoundTexts) {
  // Whole floats get ".0", and small and large values are written out in full digits, never with
  // an exponent.
  EXPECT_EQ(json::found_float(5.0), "floating point `5.0`");
  EXPECT_EQ(json::found_float(0.00000015), "floating point `0.00000015`");
  EXPECT_EQ(json::found_float(1e21), "floating point `1000000000000000000000.0`");
  EXPECT_EQ(json::found_float(-1.5), "floating point `-1.5`");
  // The length 17 keeps the embedded NUL byte: a, ", b, \, c, the three escapes, NUL, 0x1f, 0x7f
  // and a space give 12 bytes, é adds 2 and U+200B adds 3.
  EXPECT_EQ(json::found_string(std::string("a\"b\\c\n\r\t\0\x1f\x7f é\u200b", 17)),
            "string \"a\\\"b\\\\c\\n\\r\\t\\0\\u{1f}\\u{7f} é\\u{200b}\"");
  // Spaces other than the plain one and combining marks are shown as codes.
  EXPECT_EQ(json::found_string("z\u00a0o.o. e\u0301 \u2764\ufe0f"),
            "string \"z\\u{a0}o.o. e\\u{301} \u2764\\u{fe0f}\"");
  // Unassigned, enclosing and extending marks, and format characters are
  // shown as codes too; letters and symbols of every script are not.
  struct Shown {
    const char* text;
    const char* shown;
  };
  const Shown strings[] = {
      {"\u0378", "string \"\\u{378}\""},
      {"a\u0483\u0591\u064b", "string \"a\\u{483}\\u{591}\\u{64b}\""},
      {"\u0600\u061c\u180e\u2028\u2029", "string \"\\u{600}\\u{61c}\\u{180e}\\u{2028}\\u{2029}\""},
      {"\ue000\U000f0000", "string \"\\u{e000}\\u{f0000}\""},
      {"Zażółć € \U0001f600 \u05d0 \u0628", "string \"Zażółć € \U0001f600 \u05d0 \u0628\""},
  };
  for (const Shown& c : strings) EXPECT_EQ(json::found_string(c.text), c.shown) << c.text;
  // A tie between two shortest forms goes away from zero in texts; the
  // writers keep the even digit.
  EXPECT_EQ(json::found_float(751228566296996.25), "floating point `751228566296996.3`");
  EXPECT_EQ(json::found_float(-751228566296996.25), "floating point `-751228566296996.3`");
  // Short decimals show their shortest form, with no rounding noise.
  EXPECT_EQ(json::found_float(0.3), "floating point `0.3`");
  EXPECT_EQ(json::found_float(2.5), "floating point `2.5`");
  // write_compact gives .2 for the same tie that found_float shows as .3.
  EXPECT_EQ(json::write_compact(json::Value(751228566296996.25)), "751228566296996.2");
  // A control character given as an escape reads into a std::string.
  EXPECT_EQ(text_error<std::string>(R"("\u0001")"), "");
  // The string is 10 bytes: a quote, the 6-byte escape, the 2-byte \n and a quote, so the error is
  // at column 10.
  EXPECT_EQ(text_error<bool>(R"("\u0001\n")"), "invalid type: string \"\\u{1}\\n\", expected a boolean at line 1 column 10");
}

TEST(Record, WordLists) {
  EXPECT_EQ(round_trip<Level>(R"("noPeople")"), R"("noPeople")");
  // The map form, a single word key with a null value, also reads, and writes back as the plain
  // word.
  EXPECT_EQ(round_trip<Level>(R"({"metadata":null})"), R"("metadata")");
  EXPECT_EQ(round_trip<Answer>(R"({"failed":null})"), R"("failed")");
  // Blanks around the map form and inside it are allowed.
  EXPECT_EQ(round_trip<Answer>(R"( { "failed" : null } )"), R"("failed")");
  const ErrorCase cases[] = {
      {R"("FAILED")", "unknown variant `FAILED`, expected one of `refused`, `failed`, `limited`, `key` at line 1 column 8",
       "unknown variant `FAILED`, expected one of `refused`, `failed`, `limited`, `key`"},
      {R"({"FAILED":null})",
       "unknown variant `FAILED`, expected one of `refused`, `failed`, `limited`, `key` at line 1 column 9",
       "unknown variant `FAILED`, expected one of `refused`, `failed`, `limited`, `key`"},
      {R"(5)", "expected value at line 1 column 1", "invalid type: integer `5`, expected string or map"},
      {R"(null)", "expected value at line 1 column 1", "invalid type: null, expected string or map"},
      {R"(["key"])", "expected value at line 1 column 1", "invalid type: sequence, expected string or map"},
      {R"({"key":null,"failed":null})", "expected value at line 1 column 11",
       "invalid value: map, expected map with a single key"},
      {R"({})", "expected value at line 1 column 2", ""},
      {R"({"key":1})", "invalid type: integer `1`, expected unit at line 1 column 8",
       "invalid type: integer `1`, expected unit"},
      {R"({"key":null)", "EOF while parsing an object at line 1 column 11", ""},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(text_error<Answer>(c.text), c.from_text) << c.text;
    if (!c.from_value.empty()) {
      EXPECT_EQ(value_error<Answer>(c.text), c.from_value) << c.text;
    }
  }
  // Reading {} as a parsed value gives the single-key message; its text row above leaves the value
  // check out.
  EXPECT_EQ(value_error<Answer>("{}"), "invalid value: map, expected map with a single key");
  EXPECT_EQ(text_error<Pair>(R"("up")"), "unknown variant `up`, expected `left` or `right` at line 1 column 4");
  EXPECT_EQ(text_error<Single>(R"("up")"), "unknown variant `up`, expected `only` at line 1 column 4");
  // No word can match, so every string fails the same way.
  EXPECT_EQ(text_error<Nothing>(R"("up")"), "unknown variant `up`, there are no variants at line 1 column 4");
}

TEST(Record, TaggedUnions) {
  EXPECT_EQ(round_trip<Step>(R"({"kind":"note","text":"hi"})"), R"({"kind":"note","text":"hi"})");
  // The tag may come after the fields, and unknown keys are skipped; the writing always puts kind
  // first.
  EXPECT_EQ(round_trip<Step>(R"({"text":"hi","kind":"note","other":1})"), R"({"kind":"note","text":"hi"})");
  EXPECT_EQ(round_trip<Step>(R"({"hours":1.5,"issueId":7,"kind":"logTime"})"),
            R"({"kind":"logTime","issueId":7,"hours":1.5,"comment":""})");
  // The array form puts the tag first and the fields after it in declaration order; the integer 2
  // for hours writes as 2.0.
  EXPECT_EQ(round_trip<Step>(R"(["logTime",7,2])"), R"({"kind":"logTime","issueId":7,"hours":2.0,"comment":""})");

  // For the duplicate kind, the column 21 is the second "kind"'s closing quote.
  const ErrorCase cases[] = {
      {R"({"text":"hi"})", "missing field `kind` at line 1 column 13", "missing field `kind`"},
      {R"({"kind":"nope"})", "unknown variant `nope`, expected `note` or `logTime` at line 1 column 14",
       "unknown variant `nope`, expected `note` or `logTime`"},
      {R"({"text":5,"kind":"nope"})", "unknown variant `nope`, expected `note` or `logTime` at line 1 column 23",
       "unknown variant `nope`, expected `note` or `logTime`"},
      {R"({"kind":5})", "invalid type: integer `5`, expected variant identifier at line 1 column 9",
       "invalid type: integer `5`, expected variant identifier"},
      {R"({"kind":"note","kind":"note"})", "duplicate field `kind` at line 1 column 21", ""},
      {R"({"kind":"note","text":5})", "invalid type: integer `5`, expected a string at line 1 column 23",
       "invalid type: integer `5`, expected a string"},
      {R"({"kind":"note","text":"a","text":"b"})", "duplicate field `text` at line 1 column 32", ""},
      // Tag first: the fields are read in text order, so a wrong type comes
      // before a text cut short later.
      {R"({"kind":"note","text":5,"other":[)", "invalid type: integer `5`, expected a string at line 1 column 23", ""},
      // Tag later: the fields wait until the tag is known.
      {R"({"text":5,"kind":"note"})", "invalid type: integer `5`, expected a string at line 1 column 24",
       "invalid type: integer `5`, expected a string"},
      {R"({"text":5,"kind":"note","other":[)", "EOF while parsing a list at line 1 column 33", ""},
      {R"({"text":"a","kind":"note","text":"b"})", "duplicate field `text` at line 1 column 37", ""},
      {R"({"kind":"logTime","issueId":1})", "missing field `hours` at line 1 column 30", "missing field `hours`"},
      {R"([])", "missing field `kind` at line 1 column 2", "missing field `kind`"},
      {R"(["note"])", "invalid length 0, expected struct variant Step::Note with 1 element at line 1 column 8",
       "invalid length 0, expected struct variant Step::Note with 1 element"},
      {R"(["logTime",1])",
       "invalid length 1, expected struct variant Step::LogTime with 3 elements at line 1 column 13",
       "invalid length 1, expected struct variant Step::LogTime with 3 elements"},
      {R"(["note","a","b"])", "trailing characters at line 1 column 13",
       "invalid length 2, expected fewer elements in array"},
      {R"(["note",5,[)", "invalid type: integer `5`, expected a string at line 1 column 9", ""},
      {R"("note")", "invalid type: string \"note\", expected internally tagged enum Step at line 1 column 6",
       "invalid type: string \"note\", expected internally tagged enum Step"},
      {R"(null)", "invalid type: null, expected internally tagged enum Step at line 1 column 4",
       "invalid type: null, expected internally tagged enum Step"},
      {R"({"kind":"note","text":"a",})", "trailing comma at line 1 column 27", ""},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(text_error<Step>(c.text), c.from_text) << c.text;
    if (!c.from_value.empty()) {
      EXPECT_EQ(value_error<Step>(c.text), c.from_value) << c.text;
    }
  }
}

TEST(Record, UntaggedUnionsTakeTheFirstFormThatReads) {
  // 5 reads as the u64 alternative, which is tried first.
  EXPECT_EQ(round_trip<Who>("5"), "5");
  EXPECT_EQ(round_trip<Who>(R"("right")"), R"("right")");
  EXPECT_EQ(text_error<Who>(R"("up")"), "data did not match any variant of untagged enum Who at line 1 column 4");
  // -1 fits no u64 and is no word, so no alternative reads it.
  EXPECT_EQ(value_error<Who>("-1"), "data did not match any variant of untagged enum Who");
  // A syntax error is reported as such, not as a failure to match an alternative.
  EXPECT_EQ(text_error<Who>(R"("up)"), "EOF while parsing a string at line 1 column 3");
}

// A record's own step runs once per record read whole, from text and from
// a value, in either form, as an element or a union's alternative, and
// never for a record that did not read; the sums it leaves show that it
// ran after the fields were read.
TEST(Record, ReadDoneRunsOncePerRecordRead) {
  // Selects which type the text is read as: one Tally, a std::vector of them, or the Counted
  // union.
  enum class As { One, Many, Union };
  struct ReadCase {
    std::string_view text;
    As as;
    // The expected sums, one per Tally read; finish_runs must equal their count.
    std::vector<std::uint32_t> sums;  // of the records read, in order
  };
  const ReadCase cases[] = {
      {R"({"parts":[1,2,3]})", As::One, {6}},
      {R"([[4,5]])", As::One, {9}},
      {R"({})", As::One, {0}},
      {R"([])", As::One, {0}},
      {R"([{"parts":[1]},[[2,3]],{}])", As::Many, {1, 5, 0}},
      {R"({"kind":"tally","parts":[2,2]})", As::Union, {4}},
      {R"({"parts":[2,5],"kind":"tally"})", As::Union, {7}},
      {R"(["tally",[7]])", As::Union, {7}},
      {R"({"kind":"note","text":"hi"})", As::Union, {}},
  };
  // Collects the sum of every Tally in the result; the last branch handles Counted, where a Note
  // gives no sums.
  const auto sums_of = [](const auto& read) {
    using T = std::remove_cvref_t<decltype(read)>;
    std::vector<std::uint32_t> sums;
    if constexpr (std::is_same_v<T, Tally>) {
      sums.push_back(read.sum);
    } else if constexpr (std::is_same_v<T, std::vector<Tally>>) {
      for (const Tally& one : read) sums.push_back(one.sum);
    } else if (const Tally* one = std::get_if<Tally>(&read)) {
      sums.push_back(one->sum);
    }
    return sums;
  };
  const auto check = [&]<class T>(const ReadCase& c) {
    finish_runs = 0;
    const auto from_text = json::read<T>(c.text);
    ASSERT_TRUE(from_text.has_value()) << c.text;
    EXPECT_EQ(sums_of(*from_text), c.sums) << c.text;
    EXPECT_EQ(finish_runs, static_cast<int>(c.sums.size())) << c.text;
    finish_runs = 0;
    // The case texts all parse, so the parse result is used unchecked.
    const auto from_value = json::from_value<T>(*json::parse(c.text));
    ASSERT_TRUE(from_value.has_value()) << c.text;
    EXPECT_EQ(sums_of(*from_value), c.sums) << c.text;
    EXPECT_EQ(finish_runs, static_cast<int>(c.sums.size())) << c.text;
  };
  for (const ReadCase& c : cases) {
    switch (c.as) {
      case As::One: check.operator()<Tally>(c); break;
      case As::Many: check.operator()<std::vector<Tally>>(c); break;
      case As::Union: check.operator()<Counted>(c); break;
    }
  }
  EXPECT_EQ(round_trip<Tally>(R"({"parts":[1,2]})"), R"({"parts":[1,2]})");

  // A record that does not read runs no step, even after its fields read.
  for (const std::string_view broken : {R"({"parts":[1],"parts":2})", R"([[1],2])", R"({"parts":[1,"x"]})"}) {
    finish_runs = 0;
    EXPECT_FALSE(json::read<Tally>(broken).has_value()) << broken;
    // The first text parses, its duplicate being an error only to the record, so it is also read
    // from the value; a text that does not parse is read from text alone.
    if (const auto value = json::parse(broken)) {
      EXPECT_FALSE(json::from_value<Tally>(*value).has_value()) << broken;
    }
    EXPECT_EQ(finish_runs, 0) << broken;
  }
}

TEST(Record, PositionalFormWithDefaults) {
  // Two elements fill id and requestedAt, and kind takes its default, written back as "ticket".
  EXPECT_EQ(round_trip<Request>(R"([5,"2026-01-01"])"), R"({"id":5,"requestedAt":"2026-01-01","kind":"ticket"})");
  EXPECT_EQ(round_trip<Request>(R"([5,"a","subtasks"])"), R"({"id":5,"requestedAt":"a","kind":"subtasks"})");
  const ErrorCase cases[] = {
      {R"([5])", "invalid length 1, expected struct Request with 3 elements at line 1 column 3",
       "invalid length 1, expected struct Request with 3 elements"},
      {R"([5,"a","ticket","x"])", "trailing characters at line 1 column 17",
       "invalid length 4, expected fewer elements in array"},
      {R"([5,"a","ticket" 1])", "trailing characters at line 1 column 17", ""},
      {R"([5,"a","ticket")", "EOF while parsing a list at line 1 column 15", ""},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(text_error<Request>(c.text), c.from_text) << c.text;
    if (!c.from_value.empty()) {
      EXPECT_EQ(value_error<Request>(c.text), c.from_value) << c.text;
    }
  }
}

TEST(Record, RestGathersUnknownKeysInOrder) {
  // hours appears twice: the gathered keys keep its first place, before note, with the later value
  // 3. id and reason stay in their declared places.
  EXPECT_EQ(round_trip<Revise>(R"({"hours":2,"id":1,"note":"x","reason":"r","hours":3})"),
            R"({"id":1,"hours":3,"note":"x","reason":"r"})");
  auto r = json::read<Revise>(R"({"id":1,"b":[1],"a":null})");
  ASSERT_TRUE(r.has_value());
  // The gathered object keeps text order, b before a, not sorted order.
  EXPECT_EQ(json::write_compact(r->changes), R"({"b":[1],"a":null})");
  EXPECT_EQ(text_error<Revise>("[1]"), "invalid type: sequence, expected struct Revise at line 1 column 0");
  EXPECT_EQ(value_error<Revise>("[1]"), "invalid type: sequence, expected struct Revise");
  // A declared key repeated is still a duplicate, even though the record gathers unknown keys.
  EXPECT_EQ(text_error<Revise>(R"({"id":1,"id":2})"), "duplicate field `id` at line 1 column 12");
}

TEST(Record, MapsKeyedByTextOrNumber) {
  // The repeated key 12 keeps its later value "c". The number keys sort by value, 3 before 12, and
  // the loads value 1 is written as 1.0.
  EXPECT_EQ(round_trip<Stamp>(R"({"at":"2026-03-01T10:00:00Z","names":{"12":"a","3":"b","12":"c"},"loads":{"b":1,"a":0.5}})"),
            R"({"at":"2026-03-01T10:00:00Z","names":{"3":"b","12":"c"},"loads":{"a":0.5,"b":1.0}})");
  const ErrorCase cases[] = {
      {R"({"at":"2026-03-01T10:00:00Z","names":{"x":"a"}})",
       "invalid value: expected key to be a number in quotes at line 1 column 41",
       "invalid value: expected key to be a number in quotes"},
      {R"({"at":"2026-03-01T10:00:00Z","names":{"":"a"}})",
       "invalid value: expected key to be a number in quotes at line 1 column 40", ""},
      {R"({"at":"2026-03-01T10:00:00Z","names":{"12x":"a"}})", "expected `\"` at line 1 column 43", "expected `\"`"},
      {R"({"at":"2026-03-01T10:00:00Z","names":{"1 ":"a"}})", "expected `\"` at line 1 column 42", "expected `\"`"},
      // A number cut short before the key's closing quote is malformed in the
      // text; the parsed key alone has simply ended.
      {R"({"at":"2026-03-01T10:00:00Z","names":{"-":"a"}})", "invalid number at line 1 column 41",
       "EOF while parsing a value"},
      {R"({"at":"2026-03-01T10:00:00Z","names":{"1.":"a"}})", "invalid number at line 1 column 42",
       "EOF while parsing a value"},
      {R"({"at":"2026-03-01T10:00:00Z","names":{"1e":"a"}})", "invalid number at line 1 column 42",
       "EOF while parsing a value"},
      {R"({"at":"2026-03-01T10:00:00Z","names":{"-1":"a"}})",
       "invalid value: integer `-1`, expected u32 at line 1 column 42", "invalid value: integer `-1`, expected u32"},
      {R"({"at":"2026-03-01T10:00:00Z","names":{"1.5":"a"}})",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 43",
       "invalid type: floating point `1.5`, expected u32"},
      {R"({"at":"2026-03-01T10:00:00Z","names":[]})", "invalid type: sequence, expected a map at line 1 column 37",
       "invalid type: sequence, expected a map"},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(text_error<Stamp>(c.text), c.from_text) << c.text;
    if (!c.from_value.empty()) {
      EXPECT_EQ(value_error<Stamp>(c.text), c.from_value) << c.text;
    }
  }
}

TEST(Record, Dates) {
  struct DateCase {
    std::string_view value, read;  // the day written back, or the refusal
  };
  const DateCase cases[] = {
      {R"("2026-01-05")", "2026-01-05"},
      {R"("2024-02-29")", "2024-02-29"},
      {R"("2026-03")", "premature end of input"},
      {R"("2026-3-01")", "input contains invalid characters"},
      {R"("2026-02-29")", "input is out of range"},
      {R"("2026-03-02T10:00")", "trailing input"},
      {"5", "invalid type: integer `5`, expected a formatted date string"},
  };
  for (const auto& c : cases) {
    // The date is read both from text and from the parsed value, and both must give the same day
    // or the same refusal text.
    auto text = json::read<json::Date>(c.value);
    auto value = json::from_value<json::Date>(*json::parse(c.value));
    EXPECT_EQ(value ? value->to_string() : value.error().text, c.read) << c.value;
    EXPECT_EQ(text ? text->to_string() : text.error().text, c.read) << c.value;
  }
}

TEST(Record, DateTimesWriteBackAsRead) {
  for (const char* text : {"2026-03-01T10:00:00+01:00", "2026-03-01T10:00:00Z", "2026-03-01T10:00:00.250-05:30",
                           "2026-03-01T10:00:00+00:00", "2024-02-29T23:59:59.123456789Z"}) {
    auto dt = json::DateTime::parse(text);
    ASSERT_TRUE(dt.has_value()) << text;
    EXPECT_EQ(dt->to_string(), text);
  }
  // Times with different offsets compare equal when they name the same instant.
  EXPECT_EQ(*json::DateTime::parse("2026-03-01T10:00:00+01:00"), *json::DateTime::parse("2026-03-01T09:00:00Z"));
  // A space in place of T and a lowercase z are accepted, and are written back in the canonical
  // form.
  EXPECT_EQ(json::DateTime::parse("2026-03-01 10:00:00z")->to_string(), "2026-03-01T10:00:00Z");
  using namespace std::chrono;
  const auto instant = sys_days(2026y / March / 1) + 9h + 30min + 250ms;
  // from_utc writes with Z, and the fraction only when it is nonzero.
  EXPECT_EQ(json::DateTime::from_utc(instant).to_string(), "2026-03-01T09:30:00.250Z");
  EXPECT_EQ(json::DateTime::from_utc(sys_days(2026y / March / 1)).to_string(), "2026-03-01T00:00:00Z");
  // instant() applies the offset: ten o'clock at +01:00 gives nine o'clock UTC.
  EXPECT_EQ(json::DateTime::parse("2026-03-01T10:00:00+01:00")->instant(), sys_days(2026y / March / 1) + 9h);

  // Every four-digit year reads, orders and writes back, beyond the range of
  // a nanosecond count.
  const auto far = json::DateTime::parse("9999-12-31T23:59:59.999999999+01:00");
  const auto early = json::DateTime::parse("0001-01-01T00:00:00Z");
  ASSERT_TRUE(far && early);
  EXPECT_EQ(far->to_string(), "9999-12-31T23:59:59.999999999+01:00");
  EXPECT_EQ(early->to_string(), "0001-01-01T00:00:00Z");
  EXPECT_LT(*early, *json::DateTime::parse("2026-03-01T10:00:00Z"));
  EXPECT_LT(*json::DateTime::parse("2026-03-01T10:00:00Z"), *far);
  // Order holds even where no instant exists: a half second sorts before a fraction of 999999999
  // nanoseconds.
  EXPECT_LT(*json::DateTime::parse("9999-12-31T23:59:59.5+01:00"), *far);
  // Only the instant is bounded: outside its range there is none.
  struct Edge {
    const char* text;
    std::optional<json::DateTime::Instant> instant;
  };
  // The boundary rows sit one nanosecond either side of Instant::min and Instant::max; a text
  // outside that range still parses, but instant() gives std::nullopt.
  const Edge edges[] = {
      {"9999-12-31T23:59:59.999999999+01:00", std::nullopt},
      {"0001-01-01T00:00:00Z", std::nullopt},
      {"1677-09-21T00:12:43.145224191Z", std::nullopt},
      {"1677-09-21T00:12:43.145224192Z", json::DateTime::Instant::min()},
      {"1677-09-21T01:12:43.145224192+01:00", json::DateTime::Instant::min()},
      {"1969-12-31T23:59:59.5Z", sys_days(1970y / January / 1) - 500ms},
      {"2262-04-11T23:47:16.854775807Z", json::DateTime::Instant::max()},
      {"2262-04-11T23:47:16.854775808Z", std::nullopt},
      {"2300-01-01T00:00:00+01:00", std::nullopt},
  };
  for (const Edge& e : edges) {
    const auto dt = json::DateTime::parse(e.text);
    ASSERT_TRUE(dt.has_value()) << e.text;
    EXPECT_EQ(dt->instant(), e.instant) << e.text;
  }

  struct Bad {
    const char* text;
    const char* error;
  };
  const Bad bad[] = {
      {"2026-03-01", "premature end of input"},
      {"2026-03-01T10:00:00", "premature end of input"},
      {"2026-03-01T10:00:00Zx", "trailing input"},
      {"2026-03-01X10:00:00Z", "input contains invalid characters"},
      {"2026-13-01T10:00:00Z", "input is out of range"},
      {"2026-02-29T10:00:00Z", "input is out of range"},
      {"2026-03-01T24:00:00Z", "input is out of range"},
      {"", "premature end of input"},
  };
  // Each bad text must fail with its exact message; the empty text ends too early.
  for (const Bad& b : bad) {
    auto dt = json::DateTime::parse(b.text);
    ASSERT_FALSE(dt.has_value()) << b.text;
    EXPECT_EQ(dt.error(), b.error) << b.text;
  }
  EXPECT_EQ(text_error<Stamp>(R"({"at":5})"),
            "invalid type: integer `5`, expected an RFC 3339 formatted date and time string at line 1 column 7");
  // The parse error of the date string is placed at its closing quote, column 18.
  EXPECT_EQ(text_error<Stamp>(R"({"at":"2026-03-01"})"), "premature end of input at line 1 column 18");
  EXPECT_EQ(value_error<Stamp>(R"({"at":"2026-03-01"})"), "premature end of input");
}

// A leap second is the next minute's first second, in every offset, and
// is written back with its 60, whatever offset it is then written in.
TEST(Record, LeapSecondsReadAsTheNextMinutesFirstAndWriteBackAsRead) {
  // One row per leap second text: its own writing, its UTC writing, and the text without a leap
  // second that it compares equal to.
  struct LeapCase {
    const char* text;
    const char* written;       // to_string
    const char* in_utc;        // in_utc().to_string()
    const char* same_instant;  // a text without a leap second that compares equal
  };
  const LeapCase cases[] = {
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z", "2017-01-01T00:00:00Z"},
      {"2016-12-31T23:59:60.5Z", "2016-12-31T23:59:60.5Z", "2016-12-31T23:59:60.5Z", "2017-01-01T00:00:00.5Z"},
      {"2017-01-01T00:59:60+01:00", "2017-01-01T00:59:60+01:00", "2016-12-31T23:59:60Z", "2017-01-01T00:00:00Z"},
      {"2016-12-31T18:29:60.123456789-05:30", "2016-12-31T18:29:60.123456789-05:30",
       "2016-12-31T23:59:60.123456789Z", "2017-01-01T00:00:00.123456789Z"},
      {"2025-03-01 10:14:60z", "2025-03-01T10:14:60Z", "2025-03-01T10:14:60Z", "2025-03-01T10:15:00Z"},
      {"2024-02-29T23:59:60+00:00", "2024-02-29T23:59:60+00:00", "2024-02-29T23:59:60Z", "2024-03-01T00:00:00Z"},
      {"9999-12-31T23:59:60Z", "9999-12-31T23:59:60Z", "9999-12-31T23:59:60Z", nullptr},
  };
  for (const LeapCase& c : cases) {
    const auto dt = json::DateTime::parse(c.text);
    ASSERT_TRUE(dt.has_value()) << c.text << ": " << dt.error();
    EXPECT_EQ(dt->to_string(), c.written);
    EXPECT_EQ(dt->in_utc().to_string(), c.in_utc) << c.text;
    // Parsing the written text must give a value equal to the first.
    EXPECT_EQ(json::DateTime::parse(dt->to_string()), dt) << c.text;
    if (c.same_instant != nullptr) {
      EXPECT_EQ(*dt, *json::DateTime::parse(c.same_instant)) << c.text;
    }
  }
  // The leap second orders after the last nanosecond before it, though it compares equal to the
  // next minute's first second.
  EXPECT_LT(*json::DateTime::parse("9999-12-31T23:59:59.999999999Z"), *json::DateTime::parse("9999-12-31T23:59:60Z"));
  // with_offset takes minutes: 60 gives +01:00, and the second is still written as 60.
  EXPECT_EQ(json::DateTime::parse("2016-12-31T23:59:60Z")->with_offset(60).to_string(), "2017-01-01T00:59:60+01:00");
  // Through a record, from text and from a parsed value alike.
  const auto from_text = json::read<Stamp>(R"({"at":"2016-12-31T23:59:60Z"})");
  const auto from_value = json::from_value<Stamp>(*json::parse(R"({"at":"2016-12-31T23:59:60Z"})"));
  ASSERT_TRUE(from_text && from_value);
  EXPECT_EQ(from_text->at.to_string(), "2016-12-31T23:59:60Z");
  // Read through a record from a parsed value, the leap second still equals the next minute's
  // first second.
  EXPECT_EQ(from_value->at, *json::DateTime::parse("2017-01-01T00:00:00Z"));
  // Only second 60 is allowed; second 61, minute 60 and hour 24 are out of range.
  for (const char* bad : {"2016-12-31T23:59:61Z", "2016-12-31T23:60:00Z", "2016-12-31T24:00:60Z"}) {
    const auto dt = json::DateTime::parse(bad);
    ASSERT_FALSE(dt.has_value()) << bad;
    EXPECT_EQ(dt.error(), "input is out of range") << bad;
  }
}

TEST(Record, NestingLimitAppliesToRecords) {
  using Deep = std::vector<json::Value>;
  // 127 levels read and 128 fail, at column 128, the bracket that opens the 128th level.
  EXPECT_EQ(text_error<Deep>(std::string(127, '[') + std::string(127, ']')), "");
  EXPECT_EQ(text_error<Deep>(std::string(128, '[') + std::string(128, ']')),
            "recursion limit exceeded at line 1 column 128");
  // The record's object is level 1: the 22-byte prefix plus 127 brackets puts the failing bracket
  // at column 149.
  EXPECT_EQ(text_error<Entry>(R"({"name":"x","skipped":)" + std::string(127, '[')),
            "recursion limit exceeded at line 1 column 149");

  // The record's own object counts as a level, wherever its members go:
  // skipped, gathered, waiting for a union's tag, or read as a whole value.
  const auto nested = [](std::string prefix, int levels, std::string suffix) {
    return prefix + std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']') + suffix;
  };
  // Only the start of the message is checked, since the column depends on each prefix.
  const auto limited = [](const std::string& message) {
    return message.starts_with("recursion limit exceeded at line 1 column ");
  };
  // Inside the record's object, 126 levels make 127 in all and read; 127 more make 128 and fail.
  EXPECT_EQ(text_error<Entry>(nested(R"({"name":"x","skipped":)", 126, "}")), "");
  EXPECT_TRUE(limited(text_error<Entry>(nested(R"({"name":"x","skipped":)", 127, "}"))));
  EXPECT_EQ(text_error<Revise>(nested(R"({"id":1,"gathered":)", 126, "}")), "");
  EXPECT_TRUE(limited(text_error<Revise>(nested(R"({"id":1,"gathered":)", 127, "}"))));
  // The nested value comes before the tag, so it is kept until the tag is read, and still counts
  // the object's level.
  EXPECT_EQ(text_error<Step>(nested(R"({"waiting":)", 126, R"(,"kind":"note","text":"a"})")), "");
  EXPECT_TRUE(limited(text_error<Step>(nested(R"({"waiting":)", 127, R"(,"kind":"note","text":"a"})"))));
  EXPECT_EQ(text_error<Step>(nested(R"({"kind":"note","text":"a","skipped":)", 126, "}")), "");
  EXPECT_TRUE(limited(text_error<Step>(nested(R"({"kind":"note","text":"a","skipped":)", 127, "}"))));
  // An untagged union reads the whole value, so 128 bare levels fail as they do elsewhere.
  EXPECT_TRUE(limited(text_error<Who>(nested("", 128, ""))));
}

TEST(Record, DamagedTextsNeverCrashAndAgreeWithTheParsedValue) {
  // Every one-byte change of a few valid texts: reading must fail cleanly or
  // succeed; when the text parses, reading the parsed value gives the same
  // record (or an error whenever the text gave one, positions aside).
  const std::string texts[] = {
      R"({"name":"zaż\u00f3\u0142\u0107","age":7,"done":true,"tags":["a","b"]})",
      R"({"kind":"logTime","issueId":7,"hours":1.5,"comment":"x"})",
      R"({"at":"2026-03-01T10:00:00Z","names":{"12":"a"},"loads":{"b":1e3}})",
  };
  // Structural bytes, number bytes, a blank, 0xff, which is not valid UTF-8 alone, and a control
  // byte.
  const char replacements[] = {'"', '\\', '{', '}', '[', ']', ',', ':', '0', '-', 'e', '.', 'n', ' ', '\xff', '\x01'};
  for (const std::string& text : texts) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      for (const char r : replacements) {
        std::string damaged = text;
        damaged[i] = r;
        const auto entry = json::read<Entry>(damaged);
        const auto step = json::read<Step>(damaged);
        const auto stamp = json::read<Stamp>(damaged);
        // Only Entry and Step are compared with their value reads; Stamp is checked only in the
        // failing branch below.
        if (auto v = json::parse(damaged)) {
          EXPECT_EQ(json::from_value<Entry>(*v).has_value(), entry.has_value()) << damaged;
          EXPECT_EQ(json::from_value<Step>(*v).has_value(), step.has_value()) << damaged;
        } else {
          // A text that does not parse must fail every record read.
          EXPECT_FALSE(entry.has_value() || step.has_value() || stamp.has_value()) << damaged;
        }
      }
    }
  }
}

}  // namespace

// ---- Writing a record given up ------------------------------------------------

namespace testrec {

// A reply-shaped record: an optional left out when absent, optional records,
// arrays of records, untyped values and every kind of union.
struct Shelf {
  // Written with json::omitted, so an absent label is left out of the output instead of written as
  // null.
  std::optional<std::string> label;
  std::vector<Tree> trees;
  std::optional<Entry> entry;
  // An untyped value, copied or moved as it is.
  json::Value extra;
  std::vector<Step> steps;
  std::optional<Who> who;
  std::map<std::string, Tree> named;
};

}  // namespace testrec

template <>
struct json::Record<Shelf> {
  static constexpr std::string_view name = "Shelf";
  static constexpr auto fields = std::tuple{
      json::omitted("label", &Shelf::label),       json::defaulted("trees", &Shelf::trees),
      json::optional("entry", &Shelf::entry),      json::defaulted("extra", &Shelf::extra),
      json::defaulted("steps", &Shelf::steps),     json::optional("who", &Shelf::who),
      json::defaulted("named", &Shelf::named),
  };
};

namespace {

// What `to_value` writes of a copy of the record read from `text`, and of the
// record itself handed over with std::move.
template <class T>
std::pair<std::string, std::string> copied_and_moved(std::string_view text) {
  // Reads once, then writes the record twice: first through a const reference, which copies, then
  // through std::move.
  auto r = json::read<T>(text);
  EXPECT_TRUE(r.has_value()) << text;
  // A failed read returns an empty pair, whose empty copied text the test below reports.
  if (!r) return {};
  const T& kept = *r;
  std::string copied = json::write_compact(json::to_value(kept));
  // copied is written in the statement before, so the copy is taken before the record is moved
  // from.
  return {std::move(copied), json::write_compact(json::to_value(std::move(*r)))};
}

}  // namespace

TEST(Record, AMovedRecordWritesAsACopiedOne) {
  struct Case {
    std::string_view what;
    // Each row names its own instantiation of copied_and_moved, since the rows read different
    // types.
    std::pair<std::string, std::string> (*write)(std::string_view);
    std::string_view text;
  };
  const Case cases[] = {
      {"every field present", copied_and_moved<Shelf>,
       R"({"label":"shelf","trees":[{"label":"a","kids":[{"label":"b","kids":[{"label":"c"}]}]},{"label":"d"}],)"
       R"("entry":{"name":"n","age":3,"tags":["x","y"]},"extra":{"deep":[1,"two",{"three":null}]},)"
       R"("steps":[{"kind":"note","text":"t"},{"kind":"logTime","issueId":7,"hours":1.5,"comment":"c"}],)"
       R"("who":"left","named":{"k":{"label":"m","kids":[{"label":"o"}]}}})"},
      {"optionals absent, arrays empty", copied_and_moved<Shelf>, R"({"who":12})"},
      {"an omitted field absent", copied_and_moved<Shelf>, R"({"trees":[{"label":"only"}]})"},
      {"gathered keys", copied_and_moved<Revise>, R"({"id":4,"status":"x","points":{"n":[1,2]},"reason":"r"})"},
      {"maps keyed by number and text", copied_and_moved<Stamp>,
       R"({"at":"2025-01-02T03:04:05+01:00","names":{"2":"b","1":"a"},"loads":{"x":0.5}})"},
      {"a union alone", copied_and_moved<Step>, R"({"kind":"logTime","issueId":1,"hours":2})"},
      {"an array of records alone", copied_and_moved<std::vector<Entry>>, R"([{"name":"p"},{"name":"q","age":1}])"},
  };
  for (const Case& c : cases) {
    const auto [copied, moved] = c.write(c.text);
    EXPECT_FALSE(copied.empty()) << c.what;
    // The moved record must write exactly what the copied one did.
    EXPECT_EQ(moved, copied) << c.what;
  }
}

// A record given up hands its long texts over instead of copying them, down
// through optionals, arrays, maps and unions.
TEST(Record, AMovedRecordHandsItsTextsOver) {
  // 64 bytes puts the text in its own heap buffer, beyond the small-string buffer of common
  // standard libraries, so its address shows whether it was moved.
  const std::string long_text(64, 'x');
  Shelf shelf;
  shelf.label = long_text;
  shelf.trees.push_back(Tree{.label = long_text, .kids = {Tree{.label = long_text}}});
  shelf.entry = Entry{.name = long_text};
  shelf.extra = json::Value(long_text);
  shelf.steps.emplace_back(Note{long_text});
  shelf.named.emplace("k", Tree{.label = long_text});
  // The buffer address of every long text, taken before the move, in the same order as found
  // below.
  const std::vector<const char*> buffers{shelf.label->data(),         shelf.trees[0].label.data(),
                                         shelf.trees[0].kids[0].label.data(), shelf.entry->name.data(),
                                         shelf.extra.as_string()->data(),    std::get<Note>(shelf.steps[0]).text.data(),
                                         shelf.named.at("k").label.data()};

  // The record is moved into to_value, so its texts may be handed over.
  const json::Value written = json::to_value(std::move(shelf));
  const json::Object& o = *written.as_object();
  const json::Value& tree = o.find("trees")->as_array()->front();
  const std::vector<const char*> found{
      o.find("label")->as_string()->data(),
      tree.as_object()->find("label")->as_string()->data(),
      tree.as_object()->find("kids")->as_array()->front().as_object()->find("label")->as_string()->data(),
      o.find("entry")->as_object()->find("name")->as_string()->data(),
      o.find("extra")->as_string()->data(),
      o.find("steps")->as_array()->front().as_object()->find("text")->as_string()->data(),
      o.find("named")->as_object()->find("k")->as_object()->find("label")->as_string()->data()};
  // Equal addresses mean each written string took over the record's own buffer instead of copying
  // it.
  EXPECT_EQ(found, buffers);
}

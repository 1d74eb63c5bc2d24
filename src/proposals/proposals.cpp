/*
 * Reads and writes proposals and their actions as JSON objects through specializations of the json
 * library's Codec and Record templates. Days and local times go through a small Scanner that
 * checks a fixed pattern and is then range-checked, and they are written back in one canonical
 * text. Kinds and the two field enums are matched against word arrays, and each array's order is
 * its variant or enum index order. A proposal is read in two passes: Head takes the proposal's own
 * keys and gathers the rest, then read_action_members picks the action's alternative by "kind" and
 * reads it from that rest. Writing puts the action's "kind" and fields into the proposal object
 * itself, after "why".
 */
#include "proposals/proposals.h"

#include <fmt/format.h>

#include <array>
#include <span>
#include <tuple>
#include <utility>

#include "json/error_texts.h"
#include "json/record.h"
#include "platform/clock.h"

namespace proposals {

namespace {

// ---- Texts --------------------------------------------------------------------

constexpr std::array<std::string_view, 12> kKinds{"logTime", "estimate", "points", "handOff", "comment",  "nudge",
                                                  "reminder", "note",    "quiet",  "newIssue", "set", "roadmap"};
// Index i names alternative i of RoadmapChange. Reading a kind and change_kind_name both rely on
// this order matching the variant's declaration.
constexpr std::array<std::string_view, 5> kChangeKinds{"move", "reorder", "link", "add", "edit"};
// Order must match the Field enum: NameCodec casts a found index straight to the enum, and write
// uses the enum value as an index.
constexpr std::array<std::string_view, 5> kFields{"due", "sprint", "priority", "parent", "status"};
// The same rule holds here for the RowField enum.
constexpr std::array<std::string_view, 5> kRowFields{"title", "info", "ac", "pm", "pmBackup"};

// The key that holds the kind, in an action and in a roadmap change alike. It is also handed to
// read_members along with the member list.
constexpr std::string_view kTag = "kind";
// Expected-text for a numeric kind out of range; the bound is the size of kKinds.
constexpr std::string_view kKindIndexes = "variant index 0 <= i < 12";
// The same for a change kind; the bound is the size of kChangeKinds.
constexpr std::string_view kChangeIndexes = "variant index 0 <= i < 5";
constexpr std::string_view kIdentifier = "variant identifier";
constexpr std::string_view kChangeUnion = "internally tagged enum RoadmapChange";
constexpr std::string_view kStringOrMap = "string or map";
constexpr std::string_view kSingleKey = "map with a single key";
constexpr std::string_view kUnit = "unit";
constexpr std::string_view kProposal = "struct Proposal";
constexpr std::string_view kDayExpected = "a formatted date string";
constexpr std::string_view kLocalTimeExpected = "a formatted date and time string";
// Scanner failures: input ran out, a character did not fit the pattern, or input was left over.
constexpr std::string_view kTooShort = "premature end of input";
constexpr std::string_view kBadCharacter = "input contains invalid characters";
constexpr std::string_view kOutOfRange = "input is out of range";
constexpr std::string_view kTrailing = "trailing input";

// ---- Day and local time ---------------------------------------------------------

// Walks a fixed pattern: digits and literal characters, nothing after.
class Scanner {
 public:
  // Holds a view, so the text must outlive the scanner; pos_ starts at the first character.
  explicit Scanner(std::string_view text) : text_(text) {}

  // Reads exactly `count` digits and leaves the number in `out`; for example "07" gives 7. On
  // failure `out` holds the digits read so far.
  bool digits(int count, int& out) {
    out = 0;
    for (int i = 0; i < count; ++i) {
      // Input ended before all `count` digits were read.
      if (pos_ == text_.size()) return fail(kTooShort);
      const char c = text_[pos_];
      if (c < '0' || c > '9') return fail(kBadCharacter);
      out = out * 10 + (c - '0');
      ++pos_;
    }
    return true;
  }
  // Consumes one expected character, or records why it could not.
  bool literal(char c) {
    if (pos_ == text_.size()) return fail(kTooShort);
    if (text_[pos_] != c) return fail(kBadCharacter);
    ++pos_;
    return true;
  }
  // Only peeks: nothing is consumed and no error is recorded, so callers can test for an optional
  // part.
  [[nodiscard]] bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  // One or more digits after a '.', as nanoseconds (digits past the ninth are dropped).
  bool fraction(std::int64_t& nanos) {
    // Skips the '.', which the caller has already checked with at().
    ++pos_;
    nanos = 0;
    int n = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      // Digits past the ninth are still consumed, so they do not later count as trailing input.
      if (n < 9) nanos = nanos * 10 + (text_[pos_] - '0');
      ++n;
      ++pos_;
    }
    // A '.' with no digit: at end of input it is too short, otherwise the next character is wrong.
    if (n == 0) return fail(pos_ == text_.size() ? kTooShort : kBadCharacter);
    // Scales up to nanoseconds: ".5" reads n = 1 and value 5, then becomes 500000000.
    for (; n < 9; ++n) nanos *= 10;
    return true;
  }
  // Succeeds only when every character was consumed; otherwise records trailing input.
  bool end() { return pos_ == text_.size() || fail(kTrailing); }
  // Records the text and returns false, so a check can `return fail(...)` directly. A later
  // failure overwrites an earlier one.
  bool fail(std::string_view text) {
    error_ = text;
    return false;
  }
  [[nodiscard]] std::string error() const { return std::string(error_); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  // Always points at one of the constexpr texts above; it stays empty until the first failure.
  std::string_view error_;
};

// Checks only the shape, four, two and two digits with '-' between them. A month of 13 still
// builds a year_month_day, and the caller catches it with ok().
bool scan_date(Scanner& in, std::chrono::year_month_day& out) {
  int y = 0, m = 0, d = 0;
  if (!in.digits(4, y) || !in.literal('-') || !in.digits(2, m) || !in.literal('-') || !in.digits(2, d)) return false;
  out = std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} / std::chrono::day{static_cast<unsigned>(d)};
  return true;
}

// Pattern and trailing-input failures come first, with the scanner's text; a shape that is right
// but not a real date, such as a thirtieth of February, then fails as out of range.
std::expected<Day, std::string> parse_day(std::string_view text) {
  Scanner in(text);
  Day day;
  if (!scan_date(in, day.date) || !in.end()) return std::unexpected(in.error());
  if (!day.date.ok()) return std::unexpected(std::string(kOutOfRange));
  return day;
}

// Checks the date and clock shape, then an optional fraction, then the end of input; only after
// that is the range checked. So "…T25:00:00x" reports trailing input, not out of range.
std::expected<LocalTime, std::string> parse_local_time(std::string_view text) {
  Scanner in(text);
  LocalTime out;
  int h = 0, mi = 0, s = 0;
  if (!scan_date(in, out.at.date) || !in.literal('T') || !in.digits(2, h) || !in.literal(':') || !in.digits(2, mi) ||
      !in.literal(':') || !in.digits(2, s))
    return std::unexpected(in.error());
  std::int64_t nanos = 0;
  // A fraction is read only when a '.' follows the seconds. Without one, any further character
  // fails at end().
  if (in.at('.') && !in.fraction(nanos)) return std::unexpected(in.error());
  if (!in.end()) return std::unexpected(in.error());
  // An empty result here is reported as out of range, together with an invalid date.
  const auto time = platform::clock_reading(h, mi, s);
  if (!out.at.date.ok() || !time) return std::unexpected(std::string(kOutOfRange));
  // A leap second at the end of the day carries into the next one, so the
  // time stays below 24 hours and is written back as a valid text.
  const auto moment = std::chrono::local_days{out.at.date} + *time;
  // Flooring to days carries any overflow of the clock reading into the date.
  const auto day = std::chrono::floor<std::chrono::days>(moment);
  out.at.date = std::chrono::year_month_day{day};
  // The fraction is added after the carry; whole seconds stay below 24 hours, so adding under a
  // second keeps the time within the day.
  out.at.time = moment - day + std::chrono::nanoseconds{nanos};
  // A carry past the last day of 9999 gives a five-digit year, which the four-digit pattern could
  // not read back.
  if (out.at.date.year() > std::chrono::year{9999}) return std::unexpected(std::string(kOutOfRange));
  return out;
}

// Each part is zero-padded, so year 7, month 3, day 9 gives "0007-03-09".
std::string day_text(const Day& day) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.date.year()), static_cast<unsigned>(day.date.month()),
                     static_cast<unsigned>(day.date.day()));
}

// The fraction in as few groups of three digits as it needs.
std::string local_time_text(const LocalTime& t) {
  using namespace std::chrono;
  // The count is split as nanoseconds into whole seconds and a remainder.
  const auto total = t.at.time.count();
  const auto secs = total / 1'000'000'000;
  const auto nanos = total % 1'000'000'000;
  // For example, 45296 seconds gives 12:34:56 after the date.
  std::string out = fmt::format("{}T{:02}:{:02}:{:02}", day_text(Day{t.at.date}), secs / 3600, secs / 60 % 60, secs % 60);
  if (nanos == 0) return out;
  // 500000000 ns writes ".500". 1500000 ns fails this test and writes ".001500". 1500 ns needs all
  // nine digits, ".000001500".
  if (nanos % 1'000'000 == 0) return out + fmt::format(".{:03}", nanos / 1'000'000);
  if (nanos % 1'000 == 0) return out + fmt::format(".{:06}", nanos / 1'000);
  return out + fmt::format(".{:09}", nanos);
}

// ---- Word lists ------------------------------------------------------------------

std::optional<std::size_t> index_of(std::span<const std::string_view> words, std::string_view word) {
  // Linear, case-sensitive search; the first equal word wins.
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] == word) return i;
  return std::nullopt;
}

// A name, or an object whose one key is the name with null or {}.
std::expected<std::size_t, std::string> read_string_or_map(const json::Value& v,
                                                           std::span<const std::string_view> words) {
  // The string is looked up first but used only when the value is not an object.
  const std::string* name = v.as_string();
  if (const json::Object* o = v.as_object()) {
    // Both {} and an object with two or more keys fail here, before any key is looked at.
    if (o->size() != 1) return std::unexpected(json::invalid_value("map", kSingleKey));
    const auto& [key, unit] = *o->begin();
    auto index = index_of(words, key);
    // The key must be one of `words`; any other key fails as an unknown variant.
    if (!index) return std::unexpected(json::unknown_variant(key, words));
    const json::Object* inner = unit.as_object();
    // The value under the key must be null or an empty object. {"due": null} and {"due": {}} both
    // read Due; {"due": 1} fails as a wrong type.
    if (!unit.is_null() && !(inner && inner->empty())) {
      return std::unexpected(json::invalid_type(json::found_value(unit), kUnit));
    }
    return *index;
  }
  // Neither a string nor an object, for example a number or an array.
  if (!name) return std::unexpected(json::invalid_type(json::found_value(v), kStringOrMap));
  auto index = index_of(words, *name);
  if (!index) return std::unexpected(json::unknown_variant(*name, words));
  return *index;
}

// The value of a "kind": a name, or (when `indexes` is set) its index.
std::expected<std::size_t, std::string> read_kind(const json::Value& v, std::span<const std::string_view> words,
                                                  std::string_view index_range, bool indexes) {
  // A name is always accepted; a number only when `indexes` is set. With kKinds, "estimate" and 1
  // both give 1, while 12 fails with `index_range`.
  if (const std::string* name = v.as_string()) {
    auto index = index_of(words, *name);
    if (!index) return std::unexpected(json::unknown_variant(*name, words));
    return *index;
  }
  // With `indexes` unset, a number falls through to the type failure below, just like a float or a
  // bool.
  if (const std::uint64_t* n = v.as_uint(); n && indexes) {
    if (*n < words.size()) return static_cast<std::size_t>(*n);
    return std::unexpected(json::invalid_value(json::found_integer(*n), index_range));
  }
  return std::unexpected(json::invalid_type(json::found_value(v), kIdentifier));
}

}  // namespace

}  // namespace proposals

// ---- Codecs ------------------------------------------------------------------------

namespace json {

template <>
struct Codec<proposals::Day> {
  // The streaming read goes through read_via_value into the value-based read below.
  static bool read(PullReader& in, proposals::Day& out) { return read_via_value(in, out); }
  // Only a string is accepted; its text failures are passed on as the reader's failure.
  static bool read(ValueReader& in, const Value& v, proposals::Day& out) {
    const std::string* text = v.as_string();
    if (!text) return in.fail(invalid_type(found_value(v), proposals::kDayExpected));
    auto day = proposals::parse_day(*text);
    if (!day) return in.fail(std::move(day.error()));
    out = *day;
    return true;
  }
  // Always the canonical "YYYY-MM-DD" text, so a value read from any accepted input writes back
  // the same way.
  static Value write(const proposals::Day& d) { return proposals::day_text(d); }
};

template <>
struct Codec<proposals::LocalTime> {
  static bool read(PullReader& in, proposals::LocalTime& out) { return read_via_value(in, out); }
  // Like Day: a non-string fails as a wrong type, and a bad string fails with the parser's text.
  static bool read(ValueReader& in, const Value& v, proposals::LocalTime& out) {
    const std::string* text = v.as_string();
    if (!text) return in.fail(invalid_type(found_value(v), proposals::kLocalTimeExpected));
    auto t = proposals::parse_local_time(*text);
    if (!t) return in.fail(std::move(t.error()));
    out = *t;
    return true;
  }
  // The fraction is written only when it is not zero, in groups of three digits.
  static Value write(const proposals::LocalTime& t) { return proposals::local_time_text(t); }
};

// Shared by the two enums with five names. `Words` must list the names in the enum's declaration
// order.
template <class E, const std::array<std::string_view, 5>& Words>
struct NameCodec {
  static bool read(PullReader& in, E& out) { return read_via_value(in, out); }
  static bool read(ValueReader& in, const Value& v, E& out) {
    auto index = proposals::read_string_or_map(v, Words);
    if (!index) return in.fail(std::move(index.error()));
    // The index is always below Words.size(), since it came from index_of on the same array.
    out = static_cast<E>(*index);
    return true;
  }
  // Always the plain name, never the single-key object form that reading also accepts.
  static Value write(E e) { return std::string(Words[static_cast<std::size_t>(e)]); }
};

template <>
struct Codec<proposals::Field> : NameCodec<proposals::Field, proposals::kFields> {};
template <>
struct Codec<proposals::RowField> : NameCodec<proposals::RowField, proposals::kRowFields> {};

// Expands to a json::Record specialization that gives the type's name and a tuple of its keys
// bound to member pointers. T is named inside proposals.
#define W5_RECORD(T, NAME, ...)                                    \
  template <>                                                      \
  struct Record<proposals::T> {                                    \
    static constexpr std::string_view name = NAME;                 \
    static constexpr auto fields = std::tuple{__VA_ARGS__};        \
  }

using namespace proposals;  // the member pointers below

// Every key of a move is optional.
W5_RECORD(Move, "Move", optional("from", &Move::from), optional("to", &Move::to),
          optional("wasFrom", &Move::was_from), optional("wasTo", &Move::was_to));
W5_RECORD(Reorder, "Reorder", required("team", &Reorder::team), optional("before", &Reorder::before));
W5_RECORD(Link, "Link", optional("issueId", &Link::issue_id), optional("was", &Link::was));
W5_RECORD(Add, "Add", required("team", &Add::team), required("title", &Add::title), optional("from", &Add::from),
          optional("to", &Add::to), optional("issueId", &Add::issue_id));
// `field` reads through Codec<RowField>, so it takes a name or a single-key object.
W5_RECORD(Edit, "Edit", required("field", &Edit::field), required("value", &Edit::value),
          required("was", &Edit::was));

// The roadmap change: tag by name or index, object or positional array.
template <>
struct Codec<proposals::RoadmapChange> {
  using T = proposals::RoadmapChange;
  static bool read(PullReader& in, T& out) { return read_via_value(in, out); }
  // A change comes as an object with a "kind" key or as an array whose first element is the kind.
  // Anything else fails as a wrong type.
  static bool read(ValueReader& in, const Value& v, T& out) {
    if (const Object* o = v.as_object()) {
      // The kind is taken out first, wherever it stands; a value built in
      // code may hold it twice.
      std::optional<std::size_t> index;
      // Every member is scanned, so a second "kind" anywhere fails as a duplicate.
      for (const auto& [key, member] : *o) {
        if (key != proposals::kTag) continue;
        if (index) return in.fail(duplicate_field(proposals::kTag));
        // A change kind may be a name or an index here, wherever the change is read from.
        auto kind = proposals::read_kind(member, proposals::kChangeKinds, proposals::kChangeIndexes, true);
        if (!kind) return in.fail(std::move(kind.error()));
        index = *kind;
      }
      if (!index) return in.fail(missing_field(proposals::kTag));
      // The alternative is emplaced and then read from all of the object's members, "kind"
      // included, with kTag passed along.
      return variant(*index, out, [&](auto& alt) {
        return Codec<std::remove_cvref_t<decltype(alt)>>::read_members(
            in, std::span<const Object::Member>(o->begin(), o->end()), alt, proposals::kTag);
      });
    }
    if (const Array* a = v.as_array()) {
      // An empty array has no kind to read, so it is reported as a missing "kind".
      if (a->empty()) return in.fail(missing_field(proposals::kTag));
      // For example, [1, …] selects reorder. The elements after the first are read by position
      // into that alternative.
      auto index = proposals::read_kind(a->front(), proposals::kChangeKinds, proposals::kChangeIndexes, true);
      if (!index) return in.fail(std::move(index.error()));
      return variant(*index, out, [&](auto& alt) {
        return Codec<std::remove_cvref_t<decltype(alt)>>::read_elements(in, std::span<const Value>(*a).subspan(1),
                                                                        alt, "RoadmapChange");
      });
    }
    return in.fail(invalid_type(found_value(v), proposals::kChangeUnion));
  }
  static Value write(const T& t) { return proposals::roadmap_change_to_value(t); }

  template <class F>
  static bool variant(std::size_t index, T& out, F&& read_alt) {
    bool ok = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((index == I ? (ok = read_alt(out.template emplace<I>()), true) : false) || ...);
    }(std::make_index_sequence<std::variant_size_v<T>>{});
    return ok;
  }
};

// spentOn reads through Codec<Day> and hours as a double.
W5_RECORD(LogTime, "LogTime", required("hours", &LogTime::hours), required("spentOn", &LogTime::spent_on),
          required("comment", &LogTime::comment));
W5_RECORD(Estimate, "Estimate", required("hours", &Estimate::hours), optional("current", &Estimate::current));
W5_RECORD(Points, "Points", required("points", &Points::points), optional("current", &Points::current));
W5_RECORD(HandOff, "HandOff", required("assigneeId", &HandOff::assignee_id),
          required("assignee", &HandOff::assignee), optional("statusId", &HandOff::status_id),
          optional("status", &HandOff::status), optional("note", &HandOff::note));
W5_RECORD(Comment, "Comment", required("text", &Comment::text));
W5_RECORD(Nudge, "Nudge", required("personId", &Nudge::person_id), required("person", &Nudge::person),
          required("text", &Nudge::text));
// `at` reads through Codec<LocalTime>.
W5_RECORD(Reminder, "Reminder", required("at", &Reminder::at));
W5_RECORD(Note, "Note", required("text", &Note::text));
// Quiet has no keys of its own; only its "kind" is written.
template <>
struct Record<proposals::Quiet> {
  static constexpr std::string_view name = "Quiet";
  static constexpr auto fields = std::tuple<>{};
};
W5_RECORD(NewIssue, "NewIssue", required("projectId", &NewIssue::project_id),
          required("project", &NewIssue::project), required("title", &NewIssue::title),
          required("description", &NewIssue::description), optional("assigneeId", &NewIssue::assignee_id),
          optional("assignee", &NewIssue::assignee), required("parent", &NewIssue::parent));
// `value` and `current` are held as raw JSON values, whatever the field.
W5_RECORD(Set, "Set", required("field", &Set::field), optional("value", &Set::value),
          optional("label", &Set::label), optional("current", &Set::current),
          optional("currentLabel", &Set::current_label));
// `change` reads through Codec<RoadmapChange>, either as an object or as an array.
W5_RECORD(Roadmap, "Roadmap", required("rowId", &Roadmap::row_id), required("row", &Roadmap::row),
          required("change", &Roadmap::change));

}  // namespace json

namespace proposals {

namespace {

// The proposal's own keys; every other key goes to the action.
struct Head {
  // Head is filled before the action's kind is known; its fields are moved into Proposal
  // afterwards.
  std::uint64_t id = 0;
  std::string created_at;
  std::string source;
  std::uint64_t issue_id = 0;
  std::string subject;
  std::string why;
  std::optional<std::string> revised_at;
  std::optional<json::Object> previous;
  // Defaulted: an empty object when the key is absent.
  json::Object masked;
  // Every key not listed in the record, "kind" included, goes here and feeds read_action_members.
  json::Object rest;
};

}  // namespace

}  // namespace proposals

// Head's Record binds each proposal key to its member; `rest` gathers every other key.
template <>
struct json::Record<proposals::Head> {
  using H = proposals::Head;
  static constexpr std::string_view name = "Proposal";
  static constexpr auto fields = std::tuple{
      json::required("id", &H::id),
      json::required("createdAt", &H::created_at),
      json::required("source", &H::source),
      json::required("issueId", &H::issue_id),
      json::required("subject", &H::subject),
      json::required("why", &H::why),
      json::optional("revisedAt", &H::revised_at),
      json::optional("previous", &H::previous),
      json::defaulted("masked", &H::masked),
      json::rest(&H::rest),
  };
};

namespace proposals {

namespace {

// The same index-to-alternative fold as RoadmapChange's `variant`, here over Action's twelve
// alternatives.
template <class F>
bool emplace_kind(std::size_t index, Action& out, F&& read_alt) {
  bool ok = true;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((index == I ? (ok = read_alt(out.template emplace<I>()), true) : false) || ...);
  }(std::make_index_sequence<std::variant_size_v<Action>>{});
  return ok;
}

// The action from the members that are not the proposal's own.
std::expected<Action, std::string> read_action_members(const json::Object& members, bool indexes) {
  const json::Value* tag = members.find(kTag);
  // No "kind" key among the leftover members means there is no action to read.
  if (!tag) return std::unexpected(json::missing_field(kTag));
  auto index = read_kind(*tag, kKinds, kKindIndexes, indexes);
  if (!index) return std::unexpected(std::move(index.error()));
  Action action;
  // A fresh reader for each call; its failure text is taken out when the read fails.
  json::ValueReader in;
  const bool ok = emplace_kind(*index, action, [&](auto& alt) {
    // The alternative gets every leftover member, "kind" included, with kTag passed along.
    return json::Codec<std::remove_cvref_t<decltype(alt)>>::read_members(
        in, std::span<const json::Object::Member>(members.begin(), members.end()), alt, kTag);
  });
  if (!ok) return std::unexpected(in.take_error().text);
  return action;
}

}  // namespace

// action.index() indexes kKinds directly, which relies on the two orders matching.
std::string_view kind_name(const Action& action) { return kKinds[action.index()]; }

std::string_view change_kind_name(const RoadmapChange& change) { return kChangeKinds[change.index()]; }

// Appends to `out` rather than starting a new object, so the kind can follow keys that are already
// there.
void action_to_map(const Action& action, json::Object& out) {
  out.push_back(std::string(kTag), std::string(kind_name(action)));
  std::visit([&](const auto& alt) { json::Codec<std::remove_cvref_t<decltype(alt)>>::write_fields(out, alt); },
             action);
}

json::Object action_to_value(const Action& action) {
  json::Object out;
  action_to_map(action, out);
  return out;
}

// Written in the same way as an action: "kind" first, then the alternative's fields.
json::Object roadmap_change_to_value(const RoadmapChange& change) {
  json::Object out;
  out.push_back(std::string(kTag), std::string(change_kind_name(change)));
  std::visit([&](const auto& alt) { json::Codec<std::remove_cvref_t<decltype(alt)>>::write_fields(out, alt); },
             change);
  return out;
}

json::Value row_field_to_value(RowField field) { return json::Codec<RowField>::write(field); }

json::Value field_to_value(Field field) { return json::Codec<Field>::write(field); }

json::Value day_to_value(const Day& day) { return json::Codec<Day>::write(day); }

// Keys go in this order: the proposal's own keys, then "kind" and the action's fields, then the
// optional keys. "masked" is left out when it is empty.
json::Object proposal_to_map(const Proposal& p) {
  json::Object out;
  out.push_back("id", p.id);
  out.push_back("createdAt", p.created_at);
  out.push_back("source", p.source);
  out.push_back("issueId", p.issue_id);
  out.push_back("subject", p.subject);
  out.push_back("why", p.why);
  action_to_map(p.action, out);
  if (p.revised_at) out.push_back("revisedAt", *p.revised_at);
  if (p.previous) out.push_back("previous", *p.previous);
  if (!p.masked.empty()) out.push_back("masked", p.masked);
  return out;
}

json::Object proposal_to_value(const Proposal& proposal) { return proposal_to_map(proposal); }

// First the proposal's own keys, with no tag to pass on (nullopt), then the action from the
// leftover keys.
std::expected<Proposal, std::string> read_proposal(const json::Object& entry) {
  Head head;
  json::ValueReader in;
  if (!json::Codec<Head>::read_members(in, std::span<const json::Object::Member>(entry.begin(), entry.end()), head,
                                       std::nullopt)) {
    // A missing or ill-typed proposal key fails before the kind is looked at.
    return std::unexpected(in.take_error().text);
  }
  // A file entry may give its kind as a number.
  auto action = read_action_members(head.rest, true);
  if (!action) return std::unexpected(std::move(action.error()));
  // The values follow Proposal's member order, with the action placed after "why".
  return Proposal{head.id,
                  std::move(head.created_at),
                  std::move(head.source),
                  head.issue_id,
                  std::move(head.subject),
                  std::move(head.why),
                  std::move(*action),
                  std::move(head.revised_at),
                  std::move(head.previous),
                  std::move(head.masked)};
}

// Only an object can hold an action; its kind is read by name only.
std::expected<Action, std::string> read_action_from_value(const json::Value& value) {
  const json::Object* members = value.as_object();
  if (!members) return std::unexpected(json::invalid_type(json::found_value(value), "internally tagged enum Action"));
  return read_action_members(*members, false);
}

std::expected<RoadmapChange, std::string> read_roadmap_change(const json::Value& value) {
  // Read as a value of its own, not inside a proposal of the file: an array
  // with elements left over is counted against the kind's own length.
  json::ValueReader in;
  in.buffered = true;
  RoadmapChange change;
  // An array or an object is accepted, just as for a change inside a roadmap action.
  if (!json::Codec<RoadmapChange>::read(in, value, change)) return std::unexpected(in.take_error().text);
  return change;
}

// Same rules as Codec<RowField>: a name, or a single-key object whose value is null or {}.
std::expected<RowField, std::string> read_row_field_from_value(const json::Value& value) {
  auto index = read_string_or_map(value, kRowFields);
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<RowField>(*index);
}

// Same rules as Codec<Field>.
std::expected<Field, std::string> read_set_field_from_value(const json::Value& value) {
  auto index = read_string_or_map(value, kFields);
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<Field>(*index);
}

// Copying the variant copies the alternative it holds.
Action clone_action(const Action& action) { return action; }

}  // namespace proposals

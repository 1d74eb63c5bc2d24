/*
 * Reads and writes the argument types that need their own codec, and gives each tool argument
 * record a parse function. Count accepts only non-negative integers. RowField is mapped to and
 * from proposals::RowField through kRowFieldPairs. ChangeArgs is a tagged variant, read either
 * from an object with a "kind" member or from an array whose first element is the kind, then
 * dispatched by kind index to that alternative's codec. Each parse_* turns a from_value error into
 * invalid_params.
 */
#include "mcp/call/arguments.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <utility>

namespace json {

bool Codec<mcp::Count>::read(ValueReader& in, const Value& v, mcp::Count& out) {
  constexpr std::string_view kName = "usize";
  // Only a UInt is a count. A negative integer has the right type but a bad value, so it gets
  // invalid_value; a float or any other kind gets invalid_type. Each failure is passed to in.fail,
  // whose result is returned, and the messages name the type "usize".
  if (const auto* u = v.as_uint()) {
    out.n = *u;
    return true;
  }
  if (const auto* i = v.as_int()) return in.fail(invalid_value(found_integer(*i), kName));
  if (const auto* f = v.as_float()) return in.fail(invalid_type(found_float(*f), kName));
  return in.fail(invalid_type(found_value(v), kName));
}

namespace {

// A kind's position is its variant alternative index. Reading emplaces the alternative at the
// found position, and writing names a change by kChangeKinds[change.index()], so this order must
// match ChangeArgs.
constexpr std::array<std::string_view, 5> kChangeKinds{"move", "reorder", "link", "add", "edit"};
constexpr std::string_view kTag = "kind";

// Position of the first equal word, or nullopt.
std::optional<std::size_t> index_of(std::span<const std::string_view> words, std::string_view word) {
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] == word) return i;
  return std::nullopt;
}

// A tag that is not a string is a type error against "variant identifier"; an unknown word is
// reported with all five kinds listed.
bool change_kind(ValueReader& in, const Value& tag, std::size_t& index) {
  const std::string* word = tag.as_string();
  if (word == nullptr) return in.fail(invalid_type(found_value(tag), "variant identifier"));
  const auto found = index_of(kChangeKinds, *word);
  if (!found) return in.fail(unknown_variant(*word, kChangeKinds));
  index = *found;
  return true;
}

template <std::size_t I>
bool change_members(ValueReader& in, const Object& object, mcp::ChangeArgs& out) {
  using C = Codec<std::variant_alternative_t<I, mcp::ChangeArgs>>;
  return C::read_members(in, std::span<const Object::Member>(object.begin(), object.end()), out.template emplace<I>(),
                         kTag);
}

// The members after the tag; unlike a plain record, too many elements are
// counted against the variant's own length.
template <std::size_t I>
bool change_elements(ValueReader& in, std::span<const Value> items, mcp::ChangeArgs& out) {
  using C = Codec<std::variant_alternative_t<I, mcp::ChangeArgs>>;
  const std::size_t count = C::N;
  // With N = 2 and 4 items, the first 2 are read, then invalid_length(4, "2 elements in sequence")
  // is raised. Errors in the elements that were read come first, and N = 1 reads "1 element".
  if (!C::read_elements(in, items.first(std::min(items.size(), count)), out.template emplace<I>(), "ChangeArgs"))
    return false;
  if (items.size() > count)
    return in.fail(
        invalid_length(items.size(), fmt::format("{} element{} in sequence", count, count == 1 ? "" : "s")));
  return true;
}

template <class Run>
bool by_kind(std::size_t index, Run run) {
  // Turns the runtime kind index into a template argument. change_kind only yields 0 to 4, so
  // default stands for 4.
  switch (index) {
    case 0: return run.template operator()<0>();
    case 1: return run.template operator()<1>();
    case 2: return run.template operator()<2>();
    case 3: return run.template operator()<3>();
    default: return run.template operator()<4>();
  }
}

}  // namespace

bool Codec<mcp::RowField>::read(ValueReader& in, const Value& v, mcp::RowField& out) {
  // The reader's error is passed on unchanged.
  auto field = proposals::read_row_field_from_value(v);
  if (!field) return in.fail(std::move(field.error()));
  out = mcp::tool_row_field(*field);
  return true;
}

Value Codec<mcp::RowField>::write(mcp::RowField field) {
  return proposals::row_field_to_value(mcp::stored_row_field(field));
}

bool Codec<mcp::ChangeArgs>::read(ValueReader& in, const Value& v, mcp::ChangeArgs& out) {
  std::size_t index = 0;
  if (const Object* o = v.as_object()) {
    // The tag may sit anywhere among the members.
    const Value* tag = o->find(kTag);
    if (tag == nullptr) return in.fail(missing_field(kTag));
    if (!change_kind(in, *tag, index)) return false;
    return by_kind(index, [&]<std::size_t I>() { return change_members<I>(in, *o, out); });
  }
  if (const Array* a = v.as_array()) {
    // An empty array has no tag; the variant's elements are everything after the first.
    if (a->empty()) return in.fail(missing_field(kTag));
    if (!change_kind(in, a->front(), index)) return false;
    const auto items = std::span<const Value>(*a).subspan(1);
    return by_kind(index, [&]<std::size_t I>() { return change_elements<I>(in, items, out); });
  }
  return in.fail(invalid_type(found_value(v), "internally tagged enum ChangeArgs"));
}

Value Codec<mcp::ChangeArgs>::write(const mcp::ChangeArgs& change) {
  Object out;
  // The tag always comes first. The object is empty here, so push_back needs no lookup, and the
  // alternative's fields are appended after it.
  out.push_back(std::string(kTag), Value(std::string(kChangeKinds[change.index()])));
  std::visit([&](const auto& alt) { Codec<std::remove_cvref_t<decltype(alt)>>::write_fields(out, alt); }, change);
  return out;
}

}  // namespace json

namespace mcp {

namespace {

// Both lookups dereference the found entry without an end check, so each enumerator of both enums
// must appear here once.
constexpr std::array<std::pair<RowField, proposals::RowField>, 5> kRowFieldPairs{{
    {RowField::Title, proposals::RowField::Title},
    {RowField::Info, proposals::RowField::Info},
    {RowField::Ac, proposals::RowField::Ac},
    {RowField::Pm, proposals::RowField::Pm},
    {RowField::PmBackup, proposals::RowField::PmBackup},
}};

template <class T>
Parsed<T> parse(const json::Value& arguments) {
  // On failure, the from_value error becomes an invalid_params error inside std::unexpected.
  auto record = json::from_value<T>(arguments);
  if (!record) return std::unexpected(invalid_params(record.error()));
  return std::move(*record);
}

}  // namespace

proposals::RowField stored_row_field(RowField field) {
  return std::ranges::find(kRowFieldPairs, field, &std::pair<RowField, proposals::RowField>::first)->second;
}

RowField tool_row_field(proposals::RowField field) {
  return std::ranges::find(kRowFieldPairs, field, &std::pair<RowField, proposals::RowField>::second)->first;
}

// Each wrapper instantiates parse for one argument record, so the generic reading stays in this
// file.
Parsed<NoArgs> parse_no_args(const json::Value& arguments) { return parse<NoArgs>(arguments); }
Parsed<IdArgs> parse_id_args(const json::Value& arguments) { return parse<IdArgs>(arguments); }
Parsed<RememberArgs> parse_remember_args(const json::Value& arguments) { return parse<RememberArgs>(arguments); }
Parsed<ForgetArgs> parse_forget_args(const json::Value& arguments) { return parse<ForgetArgs>(arguments); }
Parsed<DayArgs> parse_day_args(const json::Value& arguments) { return parse<DayArgs>(arguments); }
Parsed<StuckArgs> parse_stuck_args(const json::Value& arguments) { return parse<StuckArgs>(arguments); }
Parsed<MovedArgs> parse_moved_args(const json::Value& arguments) { return parse<MovedArgs>(arguments); }
Parsed<PersonArgs> parse_person_args(const json::Value& arguments) { return parse<PersonArgs>(arguments); }
Parsed<LoadArgs> parse_load_args(const json::Value& arguments) { return parse<LoadArgs>(arguments); }
Parsed<SearchArgs> parse_search_args(const json::Value& arguments) { return parse<SearchArgs>(arguments); }
Parsed<LogTimeArgs> parse_log_time_args(const json::Value& arguments) { return parse<LogTimeArgs>(arguments); }
Parsed<EstimateArgs> parse_estimate_args(const json::Value& arguments) { return parse<EstimateArgs>(arguments); }
Parsed<PointsArgs> parse_points_args(const json::Value& arguments) { return parse<PointsArgs>(arguments); }
Parsed<ReminderArgs> parse_reminder_args(const json::Value& arguments) { return parse<ReminderArgs>(arguments); }
Parsed<NoteArgs> parse_note_args(const json::Value& arguments) { return parse<NoteArgs>(arguments); }
Parsed<QuietArgs> parse_quiet_args(const json::Value& arguments) { return parse<QuietArgs>(arguments); }
Parsed<IssueArgs> parse_issue_args(const json::Value& arguments) { return parse<IssueArgs>(arguments); }
Parsed<FieldArgs> parse_field_args(const json::Value& arguments) { return parse<FieldArgs>(arguments); }
Parsed<RoadmapArgs> parse_roadmap_args(const json::Value& arguments) { return parse<RoadmapArgs>(arguments); }
Parsed<HandOffArgs> parse_hand_off_args(const json::Value& arguments) { return parse<HandOffArgs>(arguments); }
Parsed<NudgeArgs> parse_nudge_args(const json::Value& arguments) { return parse<NudgeArgs>(arguments); }
Parsed<ScreenArgs> parse_screen_args(const json::Value& arguments) { return parse<ScreenArgs>(arguments); }
Parsed<ReviseArgs> parse_revise_args(const json::Value& arguments) { return parse<ReviseArgs>(arguments); }

}  // namespace mcp

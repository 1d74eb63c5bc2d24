/*
 * Turns the `view` argument of `on_screen` into a typed View in two steps. First, person tokens at
 * three fixed places in the JSON are replaced by numeric ids. Then the whole value is read by the
 * tagged-variant reader, whose words array follows the order of View's alternatives.
 */
#include "mcp/call/screen_view.h"

#include <array>

#include "privacy/labels.h"

namespace screen {
namespace {

constexpr std::string_view kNotShown = "The view is not one Velloran shows: ";
constexpr std::string_view kPersonPrefix = "Person-";

// The places where a person may be written as a token, in the order they
// are resolved.
constexpr std::array<std::array<std::string_view, 2>, 3> kPersonPlaces{
    {{"personId", ""}, {"cell", "personId"}, {"who", ""}}};

// place[0] is a top-level key, and place[1], when not empty, is a key inside that value's object.
// A view that is not an object, or a first step that is absent or not an object, gives null.
json::Value* find_place(json::Value& view, const std::array<std::string_view, 2>& place) {
  json::Object* object = view.as_object();
  if (object == nullptr) return nullptr;
  json::Value* at = object->find(place[0]);
  if (at == nullptr || place[1].empty()) return at;
  json::Object* inner = at->as_object();
  return inner == nullptr ? nullptr : inner->find(place[1]);
}

}  // namespace

std::string_view kind_name(const View& view) { return json::Tagged<View>::words[view.index()]; }

std::expected<View, std::string> resolve_view(const mask::MaskState& mask, json::Value view) {
  for (const auto& place : kPersonPlaces) {
    json::Value* at = find_place(view, place);
    if (at == nullptr) continue;
    const std::string* text = at->as_string();
    // Only strings starting with "Person-" are resolved; a number, or a group word such as "free"
    // at `who`, reaches the reader unchanged.
    if (text == nullptr || !text->starts_with(kPersonPrefix)) continue;
    // The first unknown token ends the whole call with the resolver's own sentence; a known one is
    // overwritten in place by its id, so the reader sees a number.
    auto id = mask::resolve_person_arg(mask, *at);
    if (!id) return std::unexpected(std::move(id.error()));
    *at = json::Value(static_cast<unsigned long long>(*id));
  }
  auto read = json::from_value<View>(view);
  // The reader's text follows the fixed prefix, giving the one-sentence refusals the header lists.
  if (!read) return std::unexpected(std::string(kNotShown) + read.error().text);
  return std::move(*read);
}

}  // namespace screen

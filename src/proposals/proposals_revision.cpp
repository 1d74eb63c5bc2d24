/*
 * Revises one pending proposal inside the locked update of the proposals file. `apply_revision`
 * checks that every sent key belongs to the proposal's kind. It then reads the keys into a
 * `Revision` through the JSON record below and rebuilds a clone of the action with `Builder`, one
 * overload per kind. Finally it diffs old against new to fill `previous` and the old wording under
 * "previous" in `masked`. `revise_pending_proposal` runs it as the change of `update_proposals`,
 * then the optional before-write step. The proposal is only modified after every check has passed.
 */
#include "proposals/proposals_revision.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <span>
#include <tuple>
#include <utility>

#include "json/record.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "privacy/labels.h"
#include "proposals/checks.h"

// Reading marks the field given whatever its value; a null empties `value` but keeps `given`, so a
// sent null and an unsent key stay apart.
template <class T>
struct json::Codec<proposals::Given<T>> {
  static bool read(PullReader& in, proposals::Given<T>& out) { return read_via_value(in, out); }
  static bool read(ValueReader& in, const Value& v, proposals::Given<T>& out) {
    out.given = true;
    if (v.is_null()) {
      out.value.reset();
      return true;
    }
    return Codec<T>::read(in, v, out.value.emplace());
  }
  // A given null and a never-given field both write as null.
  static Value write(const proposals::Given<T>& g) { return g.value ? Codec<T>::write(*g.value) : Value(); }
};

// The JSON names of the thirteen revisable fields; the four `Given` members are those where a sent
// null means something other than leaving the field alone.
template <>
struct json::Record<proposals::Revision> {
  using R = proposals::Revision;
  static constexpr std::string_view name = "Revision";
  static constexpr auto fields = std::tuple{
      json::optional("hours", &R::hours),
      json::optional("comment", &R::comment),
      json::optional("spentOn", &R::spent_on),
      json::optional("points", &R::points),
      json::defaulted("assigneeId", &R::assignee_id),
      json::defaulted("statusId", &R::status_id),
      json::defaulted("note", &R::note),
      json::optional("personId", &R::person_id),
      json::optional("text", &R::text),
      json::optional("at", &R::at),
      json::optional("title", &R::title),
      json::optional("description", &R::description),
      json::defaulted("value", &R::value),
  };
};

namespace proposals {

namespace {

// Filled with id, kind label and key, e.g. "Proposal 7 is a quiet; it has no text."
constexpr std::string_view kNoSuchKey = "Proposal {} is {}; it has no {}.";
constexpr std::string_view kInvalidParams = "Invalid params: {}";
constexpr std::string_view kEmpty = "{} must not be empty";
// A `spentOn` of this text asks the world for the first free day instead of parsing a date.
constexpr std::string_view kNextFree = "next-free";
constexpr std::string_view kPrevious = "previous";

// `label` names the kind in refusals; `keys` are the only revision keys that kind accepts.
struct KindRule {
  std::string_view label;
  std::span<const std::string_view> keys;
};

// kRules is indexed by the Action variant's index, so its entries must follow the variant's order.
// Quiet and roadmap have no keys, so any field sent for them is refused.
constexpr std::array<std::string_view, 3> kLogTimeKeys{"hours", "comment", "spentOn"};
constexpr std::array<std::string_view, 1> kHoursKeys{"hours"};
constexpr std::array<std::string_view, 1> kPointsKeys{"points"};
constexpr std::array<std::string_view, 3> kHandOffKeys{"assigneeId", "statusId", "note"};
constexpr std::array<std::string_view, 1> kTextKeys{"text"};
constexpr std::array<std::string_view, 2> kNudgeKeys{"personId", "text"};
constexpr std::array<std::string_view, 1> kAtKeys{"at"};
constexpr std::array<std::string_view, 3> kNewIssueKeys{"title", "description", "assigneeId"};
constexpr std::array<std::string_view, 1> kValueKeys{"value"};

// By kind index, logTime first.
constexpr std::array<KindRule, 12> kRules{{
    {"a logTime", kLogTimeKeys},
    {"an estimate", kHoursKeys},
    {"a points", kPointsKeys},
    {"a handOff", kHandOffKeys},
    {"a comment", kTextKeys},
    {"a nudge", kNudgeKeys},
    {"a reminder", kAtKeys},
    {"a note", kTextKeys},
    {"a quiet", {}},
    {"a newIssue", kNewIssueKeys},
    {"a set", kValueKeys},
    {"a roadmap", {}},
}};

template <class T>
using Checked = std::expected<T, std::string>;

// A required text: none keeps `current`; a sent text has its names restored,
// is trimmed and measured, and may not be blank.
Checked<std::string> revise_required_text(const RevisionWorld& world, std::string_view key,
                                          const std::optional<std::string>& sent, const std::string& current,
                                          std::uint64_t limit) {
  // An unsent text keeps the current one and is never unmasked or rechecked.
  if (!sent) return current;
  auto resolved = world.unmask_text(*sent);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  auto text = mcp::optional_text(key, *resolved, limit);
  if (!text) return std::unexpected(std::move(text.error()));
  // A text that comes back as none from the check was blank after trimming, e.g. "   " gives "text
  // must not be empty".
  if (!*text) return std::unexpected(fmt::format(fmt::runtime(kEmpty), key));
  return std::move(**text);
}

// An optional text with names restored: none when blank.
Checked<std::optional<std::string>> revise_optional_text(const RevisionWorld& world, std::string_view key,
                                                         const std::string& sent, std::uint64_t limit) {
  // Unlike the required form, blank is allowed and gives none.
  auto resolved = world.unmask_text(sent);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  return mcp::optional_text(key, *resolved, limit);
}

// The revised action, or the first refusal. `cleared` collects the text keys
// whose text is now empty but still a text: the assistant's old wording would
// be shown in its place. A cleared note is null and shows nothing, so its
// wording stays in `masked`, as every kept wording does.
struct Builder {
  // All references: the Builder lives only for one visit, and `cleared` belongs to
  // `apply_revision`.
  const Proposal& proposal;
  const Revision& r;
  const RevisionWorld& world;
  std::vector<std::string_view>& cleared;

  Checked<Action> operator()(LogTime a) const {
    // The check gets both the sent hours and the current ones, so an unsent `hours` yields the
    // current value.
    auto hours = check_log_hours(r.hours, a.hours);
    if (!hours) return std::unexpected(std::move(hours.error()));
    a.hours = *hours;
    if (r.spent_on) {
      // Runs after `a.hours` is set, so the free day is sought for the revised hours. The
      // proposal's own id is left out so its old hours do not count against it.
      auto day = *r.spent_on == kNextFree ? world.free_day(a.hours, proposal.id) : world.spent_on(*r.spent_on);
      if (!day) return std::unexpected(std::move(day.error()));
      a.spent_on = *day;
    }
    // With comments off, a sent comment is accepted by the key check but ignored here.
    if (world.log_comment_on()) {
      auto comment = revise_required_text(world, "comment", r.comment, a.comment, 255);
      if (!comment) return std::unexpected(std::move(comment.error()));
      a.comment = std::move(*comment);
    }
    return a;
  }
  Checked<Action> operator()(Estimate a) const {
    auto hours = check_estimate_hours(r.hours, a.hours);
    if (!hours) return std::unexpected(std::move(hours.error()));
    a.hours = *hours;
    return a;
  }
  Checked<Action> operator()(Points a) const {
    // No points sent keeps the action as it is, without asking the ticket cache.
    if (!r.points) return a;
    auto points = world.story_points(proposal.issue_id, *r.points);
    if (!points) return std::unexpected(std::move(points.error()));
    a.points = *points;
    return a;
  }
  Checked<Action> operator()(HandOff a) const {
    // A null assigneeId keeps the current assignee here, whereas for a newIssue it clears it.
    if (r.assignee_id.given && r.assignee_id.value) {
      auto person = world.person(*r.assignee_id.value);
      if (!person) return std::unexpected(std::move(person.error()));
      a.assignee_id = person->id;
      a.assignee = std::move(person->name);
    }
    if (r.status_id.given) {
      // A null statusId clears both the id and its name.
      if (!r.status_id.value) {
        a.status_id.reset();
        a.status.reset();
      } else {
        auto name = world.status_name(*r.status_id.value);
        if (!name) return std::unexpected(std::move(name.error()));
        a.status_id = *r.status_id.value;
        a.status = std::move(*name);
      }
    }
    if (r.note.given) {
      std::optional<std::string> note;
      // A null note and a blank note both leave the note empty.
      if (r.note.value) {
        auto text = revise_optional_text(world, "note", *r.note.value, 2000);
        if (!text) return std::unexpected(std::move(text.error()));
        note = std::move(*text);
      }
      a.note = std::move(note);
    }
    return a;
  }
  Checked<Action> operator()(Comment a) const {
    auto text = revise_required_text(world, "text", r.text, a.text, 2000);
    if (!text) return std::unexpected(std::move(text.error()));
    a.text = std::move(*text);
    return a;
  }
  Checked<Action> operator()(Nudge a) const {
    if (r.person_id) {
      auto person = world.person(*r.person_id);
      if (!person) return std::unexpected(std::move(person.error()));
      a.person_id = person->id;
      a.person = std::move(person->name);
    }
    auto text = revise_required_text(world, "text", r.text, a.text, 1000);
    if (!text) return std::unexpected(std::move(text.error()));
    a.text = std::move(*text);
    return a;
  }
  Checked<Action> operator()(Reminder a) const {
    if (!r.at) return a;
    // Relative forms of `at` are read against the current local time.
    auto at = mcp::parse_reminder_at(*r.at, platform::to_local(platform::now()));
    if (!at) return std::unexpected(std::move(at.error()));
    a.at = LocalTime{*at};
    return a;
  }
  Checked<Action> operator()(Note a) const {
    auto text = revise_required_text(world, "text", r.text, a.text, 2000);
    if (!text) return std::unexpected(std::move(text.error()));
    a.text = std::move(*text);
    return a;
  }
  Checked<Action> operator()(Quiet a) const { return a; }
  Checked<Action> operator()(NewIssue a) const {
    if (r.assignee_id.given) {
      // A null assigneeId removes the assignee and its name.
      if (!r.assignee_id.value) {
        a.assignee_id.reset();
        a.assignee.reset();
      } else {
        auto person = world.person(*r.assignee_id.value);
        if (!person) return std::unexpected(std::move(person.error()));
        a.assignee_id = person->id;
        a.assignee = std::move(person->name);
      }
    }
    auto title = revise_required_text(world, "title", r.title, a.title, 255);
    if (!title) return std::unexpected(std::move(title.error()));
    a.title = std::move(*title);
    if (r.description) {
      auto text = revise_optional_text(world, "description", *r.description, 8000);
      if (!text) return std::unexpected(std::move(text.error()));
      // A blank description is stored as "" and its key recorded, so its old masked wording is
      // removed later.
      if (!*text) cleared.push_back("description");
      a.description = text->value_or("");
    }
    return a;
  }
  Checked<Action> operator()(Set a) const {
    // An unsent value keeps the set. A sent null reaches the field check as a JSON null, and a
    // null result clears `value`.
    if (!r.value.given) return a;
    auto change = world.field_change(proposal.issue_id, a.field, r.value.value.value_or(json::Value()));
    if (!change) return std::unexpected(std::move(change.error()));
    a.value = change->value.is_null() ? std::nullopt : std::optional<json::Value>(std::move(change->value));
    a.label = std::move(change->label);
    return a;
  }
  Checked<Action> operator()(Roadmap a) const { return a; }
};

// Removes `key`, the members after it keeping their order.
void remove_in_order(json::Object& object, std::string_view key) {
  // Returning on an absent key also keeps `size() - 1` from running on an object that lacks it.
  if (!object.contains(key)) return;
  json::Object kept;
  kept.reserve(object.size() - 1);
  for (const auto& [k, v] : object)
    if (k != key) kept.push_back(k, v);
  object = std::move(kept);
}

}  // namespace

// Reads over the object's members as a span, so keys outside the record are skipped rather than
// refused.
std::expected<Revision, std::string> read_revision_map(const json::Object& fields) {
  Revision revision;
  json::ValueReader in;
  if (!json::Codec<Revision>::read_members(in, std::span<const json::Object::Member>(fields.begin(), fields.end()),
                                           revision, std::nullopt)) {
    return std::unexpected(in.take_error().text);
  }
  return revision;
}

// Only keys of the old action are compared; a key new to the action is not reported. Old
// {"hours":2,"comment":"a"} against new {"hours":3,"comment":"a"} gives {"hours":2}.
json::Object diff_fields(const json::Object& old_action, const json::Object& new_action) {
  json::Object changed;
  for (const auto& [key, old_value] : old_action) {
    const json::Value* now = new_action.find(key);
    if (!now || *now != old_value) changed.push_back(key, old_value);
  }
  return changed;
}

std::expected<std::string, std::string> MaskedRevisionWorld::unmask_text(std::string_view text) const {
  return mask::unmask_text(*mask_, text);
}

RevisionOutcome apply_revision(Wire& wire, const RevisionRequest& request, const RevisionWorld& world) {
  // Only readable proposals are searched; an entry kept for a newer Velloran is never revised
  // here.
  auto found = std::find_if(wire.list.begin(), wire.list.end(), [&](const Proposal& p) { return p.id == request.id; });
  if (found == wire.list.end()) {
    // An id that was handed out (1 up to next-1) but is not in the list is NotPending. With next
    // 10, id 4 missing gives NotPending, while id 0 or 12 gives DoesNotExist.
    if (request.id > 0 && request.id < wire.next) return NotPending{};
    return DoesNotExist{};
  }
  Proposal& proposal = *found;

  // Keys are checked before reading so a key foreign to the kind is refused by name, where
  // `read_revision_map` alone would skip it.
  const KindRule& rule = kRules[proposal.action.index()];
  for (const auto& [key, value] : request.fields) {
    if (std::find(rule.keys.begin(), rule.keys.end(), key) == rule.keys.end()) {
      return Refused{fmt::format(fmt::runtime(kNoSuchKey), proposal.id, rule.label, key)};
    }
  }
  auto revision = read_revision_map(request.fields);
  if (!revision) return Refused{fmt::format(fmt::runtime(kInvalidParams), revision.error())};

  std::vector<std::string_view> cleared;
  // The visit works on a clone, so a refusal leaves the proposal in the wire exactly as read.
  auto action = std::visit(Builder{proposal, *revision, world, cleared}, clone_action(proposal.action));
  if (!action) return Refused{std::move(action.error())};

  // Both actions are compared in their JSON form. Old wording is taken only for changed keys,
  // before the sent wording overwrites `masked`.
  const json::Object changed = diff_fields(action_to_value(proposal.action), action_to_value(*action));
  json::Object old_masked;
  for (const auto& [key, value] : changed)
    if (const json::Value* text = proposal.masked.find(key)) old_masked.push_back(key, *text);

  // From here on nothing can refuse. `why` and `revisedAt` change even when no field does.
  proposal.why = request.why;
  proposal.action = std::move(*action);
  proposal.revised_at = utc_millis_text(platform::now());
  // With no change the earlier `previous` and its wording stay. Otherwise both are replaced, and
  // "previous" in `masked` is dropped when no changed key had wording.
  if (!changed.empty()) {
    proposal.previous = changed;
    proposal.masked.erase(kPrevious);
    if (!old_masked.empty()) proposal.masked.push_back(std::string(kPrevious), std::move(old_masked));
  }
  for (const auto& [key, value] : request.masked_texts) proposal.masked.set(key, value);
  // An emptied description keeps no wording that would stand in for it.
  for (std::string_view key : cleared) remove_in_order(proposal.masked, key);
  // The outcome carries a copy of the revised proposal, taken before the file is written.
  return Revised{proposal};
}

}  // namespace proposals

namespace store {

proposals::RevisionOutcome revise_pending_proposal(const std::filesystem::path& shared,
                                                   const proposals::RevisionRequest& request,
                                                   const proposals::RevisionWorld& world,
                                                   const proposals::BeforeWrite& before_write) {
  // Stays DoesNotExist if the change never runs. `step_refused` tells the empty error used to stop
  // the write from a real store failure.
  proposals::RevisionOutcome outcome = proposals::DoesNotExist{};
  bool step_refused = false;
  auto written = update_proposals(shared, proposals::kStoreName,
                                  [&](proposals::Wire& wire) -> std::expected<void, store::Error> {
                                    outcome = proposals::apply_revision(wire, request, world);
                                    // The step runs only on a real revision; other outcomes let
                                    // the update finish without it.
                                    if (!before_write || !std::holds_alternative<proposals::Revised>(outcome)) return {};
                                    // The step sees the whole list with the revision in place, as
                                    // the write would leave it.
                                    auto step = before_write(std::as_const(wire), request.id);
                                    if (step) return {};
                                    outcome = proposals::Refused{std::move(step.error())};
                                    step_refused = true;
                                    return std::unexpected(store::Error{});
                                  });
  // A store error raised by the step's refusal is dropped so the step's text remains the outcome.
  if (!written && !step_refused) return proposals::StoreFailed{std::move(written.error())};
  return outcome;
}

}  // namespace store

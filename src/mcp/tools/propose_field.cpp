/*
 * Checks and writes field-change proposals for a ticket's due date, sprint, priority, parent or
 * status. propose_field opens the ticket frame, maps the tool's field to the stored one and runs
 * check_field_change. That check reads the value's form in read_change, checks what an id names in
 * check_id, then refuses a change equal to the value from current_field_value. Refusals that list
 * options mask names through the call's MaskState, while stored labels keep the names as cached.
 * status_name is also used by the hand-off tool.
 */
#include "mcp/tools/propose_field.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <set>

#include "mcp/call/propose_frame.h"
#include "platform/zone.h"
#include "privacy/shown.h"

namespace mcp {
namespace {

constexpr std::string_view kDueForm = "A due date is a day as YYYY-MM-DD, or null to clear it.";
// These templates are filled at run time through fmt::runtime, so their placeholder counts are not
// checked when compiling; kCannotClear takes the field word twice.
constexpr std::string_view kCannotClear = "A {} cannot be cleared; pass the id of the {} to set.";
constexpr std::string_view kById = "A {} is given by its id number.";
constexpr std::string_view kNoSprints = "This ticket's project does not use sprints.";
constexpr std::string_view kUnknownSprint = "Sprint #{} is not one of the sprints of this ticket's project. Use one of: {}.";
constexpr std::string_view kUnknownPriority = "Priority #{} is not known to Velloran. Use one of: {}.";
constexpr std::string_view kUnknownStatus = "Status #{} is not known to Velloran.";
constexpr std::string_view kOwnParent = "#{} cannot be its own parent.";
constexpr std::string_view kSubtaskParent = "#{} is a subtask of #{} or of one of its subtasks, so it cannot be its parent.";
constexpr std::string_view kParentNotOpen = "#{} isn't one of your team's open tickets, so it cannot be the parent.";
constexpr std::string_view kAlreadyNone = "#{} already has no {}.";
constexpr std::string_view kAlready = "#{} already has {} {}.";

// By field, due first.
constexpr std::array<std::string_view, 5> kWords{"due date", "sprint", "priority", "parent", "status"};

// Indexes kWords by the enum's numeric value, so the enumerators must be numbered in kWords'
// order; Priority must be 2 to read "priority".
std::string_view word(proposals::Field field) { return kWords[static_cast<std::size_t>(field)]; }

// Used both for a proposed parent and for the current one, so the two compare in the same form;
// for example, 42 gives "#42".
std::string parent_label(std::uint64_t id) { return "#" + std::to_string(id); }

// Joins the formatted entries with ", ", and an empty list gives an empty string.
template <class Entry, class Format>
std::string options(const std::vector<Entry>& entries, Format format) {
  std::string list;
  for (const Entry& entry : entries) {
    if (!list.empty()) list += ", ";
    list += format(entry);
  }
  return list;
}

// The tickets below `ticket` among the cached ones; a chain through a
// ticket that is not cached ends there.
std::set<std::uint64_t> descendants(const std::map<std::uint64_t, cache::Issue>& tickets, std::uint64_t ticket) {
  // The seed ticket starts in the set so that its direct children match on the first pass; it is
  // erased before returning.
  std::set<std::uint64_t> found{ticket};
  // Passes repeat until one adds nothing, so the map's id order need not follow the tree. For
  // example, if 2's parent is 7 and 7's parent is 1, then from 1 the first pass adds 7 and the
  // second adds 2. A cycle also ends, since insert reports growth only for new ids.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [id, t] : tickets)
      if (t.parent && found.contains(t.parent->id) && found.insert(id).second) grew = true;
  }
  found.erase(ticket);
  return found;
}

using Checked = std::expected<proposals::FieldChange, std::string>;

// Stage 2: the id names something the field may take.
Checked check_id(mask::MaskState& mask, const cache::LoadedData& loaded, const cache::Issue& ticket,
                 proposals::Field field, std::uint64_t id) {
  switch (field) {
    case proposals::Field::Sprint: {
      // The candidates come from the cached tickets of the ticket's own project. nullopt means no
      // cached ticket uses sprints at all.
      const auto candidates = collect_field_candidates(loaded.issues, ticket.project.id, platform::today());
      if (!candidates) return std::unexpected(std::string(kNoSprints));
      for (const SprintCandidate& c : *candidates)
        if (c.id == id) return proposals::FieldChange{json::Value(id), c.name};
      return std::unexpected(fmt::format(
          fmt::runtime(kUnknownSprint), id,
          options(*candidates, [&](const SprintCandidate& c) { return format_field_option(mask, c); })));
    }
    case proposals::Field::Priority: {
      const auto found = loaded.lookups.priorities.find(id);
      if (found != loaded.lookups.priorities.end()) return proposals::FieldChange{json::Value(id), found->second};
      // Priorities are listed in the map's id order, each as "<id> <masked name>".
      std::string list;
      for (const auto& entry : loaded.lookups.priorities) {
        if (!list.empty()) list += ", ";
        list += format_field_options_map(mask, entry);
      }
      return std::unexpected(fmt::format(fmt::runtime(kUnknownPriority), id, list));
    }
    case proposals::Field::Parent:
      // Being its own parent is refused first, with the plainer message.
      if (id == ticket.id) return std::unexpected(fmt::format(fmt::runtime(kOwnParent), id));
      // A cached ticket below this one would close a loop if it became the parent.
      if (descendants(loaded.issues, ticket.id).contains(id))
        return std::unexpected(fmt::format(fmt::runtime(kSubtaskParent), id, ticket.id));
      if (!loaded.issues.contains(id)) return std::unexpected(fmt::format(fmt::runtime(kParentNotOpen), id));
      return proposals::FieldChange{json::Value(id), parent_label(id)};
    case proposals::Field::Status: {
      // Any status the lookups know is accepted; no other rule is checked here.
      auto name = status_name(loaded.lookups.statuses, id);
      if (!name) return std::unexpected(std::move(name.error()));
      return proposals::FieldChange{json::Value(id), std::move(*name)};
    }
    // read_change returns before calling here for Due, so this case only keeps the switch
    // complete.
    case proposals::Field::Due: break;
  }
  // A due date is a day, never an id.
  return std::unexpected(std::string(kDueForm));
}

// Stages 1 and 2: the form of the value, then what it names.
Checked read_change(mask::MaskState& mask, const cache::LoadedData& loaded, const cache::Issue& ticket,
                    proposals::Field field, const json::Value& value) {
  // A due date is checked as text: null clears it, and any other value must parse as a day.
  if (field == proposals::Field::Due) {
    if (value.is_null()) return proposals::FieldChange{};
    const std::string* text = value.as_string();
    const auto day = text ? calendar::parse_ymd(*text) : std::nullopt;
    if (!day) return std::unexpected(std::string(kDueForm));
    // The day is stored reformatted by format_ymd, so the stored value and the label share one
    // form whatever text parse_ymd accepted.
    std::string canonical = calendar::format_ymd(*day);
    return proposals::FieldChange{json::Value(canonical), canonical};
  }
  // Null clears only a sprint or a parent; priority and status must always hold a value.
  if (value.is_null()) {
    if (field == proposals::Field::Sprint || field == proposals::Field::Parent) return proposals::FieldChange{};
    return std::unexpected(fmt::format(fmt::runtime(kCannotClear), word(field), word(field)));
  }
  const std::uint64_t* id = value.as_uint();
  // Anything that as_uint does not read as an unsigned id is refused with kById, naming the field.
  if (!id) return std::unexpected(fmt::format(fmt::runtime(kById), word(field)));
  return check_id(mask, loaded, ticket, field, *id);
}

}  // namespace

// Maps each tool field to the stored field with the same name. The final return is reached only
// for a value outside the listed enumerators.
proposals::Field stored_field(Field field) {
  switch (field) {
    case Field::Due: return proposals::Field::Due;
    case Field::Sprint: return proposals::Field::Sprint;
    case Field::Priority: return proposals::Field::Priority;
    case Field::Parent: return proposals::Field::Parent;
    case Field::Status: return proposals::Field::Status;
  }
  return proposals::Field::Due;
}

// Builds the value in the same JSON shape read_change produces, so stage 3 can compare them with
// ==. The due date, sprint and parent return both parts empty when unset.
CurrentField current_field_value(const cache::Issue& ticket, proposals::Field field) {
  switch (field) {
    case proposals::Field::Due:
      if (!ticket.due_date) return {};
      return {json::Value(*ticket.due_date), *ticket.due_date};
    case proposals::Field::Sprint:
      if (!ticket.easy_sprint) return {};
      return {json::Value(ticket.easy_sprint->id), ticket.easy_sprint->name};
    case proposals::Field::Priority: return {json::Value(ticket.priority.id), ticket.priority.name};
    case proposals::Field::Parent:
      if (!ticket.parent) return {};
      return {json::Value(ticket.parent->id), parent_label(ticket.parent->id)};
    case proposals::Field::Status: return {json::Value(ticket.status.id), ticket.status.name};
  }
  return {};
}

std::optional<std::vector<SprintCandidate>> collect_field_candidates(
    const std::map<std::uint64_t, cache::Issue>& tickets, std::uint64_t project_id, calendar::Date today) {
  // sprint points into the tickets map and is used only during this call. due is the sprint's
  // parsed due date, none when it is missing or does not parse.
  struct Taken {
    const cache::Sprint* sprint;
    std::optional<calendar::Date> due;
  };
  // used records whether a cached ticket of any project has a sprint. A project with no sprints of
  // its own then gets an empty list rather than nullopt.
  bool used = false;
  std::vector<Taken> taken;
  for (const auto& [id, ticket] : tickets) {
    if (!ticket.easy_sprint) continue;
    used = true;
    if (ticket.project.id != project_id) continue;
    const cache::Sprint& sprint = *ticket.easy_sprint;
    // Each sprint is kept once, at the first ticket seen with it, in the map's id order.
    if (std::ranges::any_of(taken, [&](const Taken& t) { return t.sprint->id == sprint.id; })) continue;
    taken.push_back({&sprint, sprint.due_date ? calendar::parse_ymd(*sprint.due_date) : std::nullopt});
  }
  if (!used) return std::nullopt;

  std::vector<Taken> open;
  std::vector<Taken> over;
  // A sprint has ended only once its due date is before today; one due today, or without a date,
  // counts as open.
  for (const Taken& t : taken) (t.due && *t.due < today ? over : open).push_back(t);
  // Open sprints sort dated before undated, the earlier due date first, then by sprint id; for
  // example due day 3, due day 10, then the undated ones.
  std::ranges::stable_sort(open, [](const Taken& a, const Taken& b) {
    if (a.due.has_value() != b.due.has_value()) return a.due.has_value();
    if (a.due && *a.due != *b.due) return *a.due < *b.due;
    return a.sprint->id < b.sprint->id;
  });
  // Ended sprints always have a due date here, so due is read without a check, and the latest to
  // end comes first.
  std::ranges::stable_sort(over, [](const Taken& a, const Taken& b) {
    if (*a.due != *b.due) return *a.due > *b.due;
    return a.sprint->id < b.sprint->id;
  });
  std::vector<SprintCandidate> out;
  out.reserve(taken.size());
  // Open sprints come first, then the ended ones, each given as its name and id.
  for (const auto* list : {&open, &over})
    for (const Taken& t : *list) out.push_back({t.sprint->name, t.sprint->id});
  return out;
}

std::expected<std::string, std::string> status_name(const std::map<std::uint64_t, std::string>& statuses,
                                                    std::uint64_t status_id) {
  const auto found = statuses.find(status_id);
  if (found == statuses.end()) return std::unexpected(fmt::format(fmt::runtime(kUnknownStatus), status_id));
  return found->second;
}

std::string format_field_option(mask::MaskState& mask, const SprintCandidate& sprint) {
  return fmt::format("{} {}", sprint.id, shown_name(mask, sprint.name));
}

std::string format_field_options_map(mask::MaskState& mask,
                                     const std::pair<const std::uint64_t, std::string>& priority) {
  return fmt::format("{} {}", priority.first, shown_name(mask, priority.second));
}

std::expected<proposals::FieldChange, std::string> check_field_change(mask::MaskState& mask,
                                                                      const cache::LoadedData& loaded,
                                                                      const cache::Issue& ticket,
                                                                      proposals::Field field,
                                                                      const json::Value& value) {
  // Stage 3 runs only on a change that passed stages 1 and 2.
  auto change = read_change(mask, loaded, ticket, field, value);
  if (!change) return change;
  // Stage 3: the change must change something.
  const CurrentField current = current_field_value(ticket, field);
  // A clear counts as the same when the field is already empty, and a set when the current value
  // equals the new one. For example, priority 2 proposed on a ticket at priority 2 is refused with
  // kAlready.
  const bool same = change->value.is_null() ? !current.value : current.value && *current.value == change->value;
  if (!same) return change;
  // A current value always comes with a label, so a missing label here means clearing an empty
  // field.
  if (!current.label) return std::unexpected(fmt::format(fmt::runtime(kAlreadyNone), ticket.id, word(field)));
  return std::unexpected(
      fmt::format(fmt::runtime(kAlready), ticket.id, word(field), shown_name(mask, *current.label)));
}

ToolOutcome propose_field(CallContext& context, const FieldArgs& args) {
  W5_TRY(frame, open_ticket_frame(context, args.issue_id, kFieldChangeLabel, args.why));
  const proposals::Field field = stored_field(args.field);
  auto change = check_field_change(*frame.mask, *frame.loaded, *frame.ticket, field, args.value);
  if (!change) return ToolError{std::move(change.error())};
  // The current value and label are recorded with the action as the state before the change.
  CurrentField current = current_field_value(*frame.ticket, field);
  // A null change value is stored as nullopt, marking a clear rather than a value.
  proposals::Set action{field,
                        change->value.is_null() ? std::nullopt : std::optional<json::Value>(std::move(change->value)),
                        std::move(change->label), std::move(current.value), std::move(current.label)};
  return write_frame_proposal(context, frame, masked_one("why", args.why), std::move(action));
}

}  // namespace mcp

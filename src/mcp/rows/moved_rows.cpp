/*
 * Turns the Moved view into the rows the assistant sees. moved_view builds the team's view once
 * and keeps it in the cache memo, keyed by range, step, local day and team. moved_window reads the
 * view's bounds back, moved_ticket_row masks a ticket's events and adds in-window activity, and
 * MovedPersonGroups walks person groups in order, spending one shared row budget. Every masking
 * call receives the same non-const mask state, so the order of the calls below is the order in
 * which people are labelled.
 */
#include "mcp/rows/moved_rows.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "cache/cache.h"
#include "cache/ticket_view.h"
#include "calendar/calendar.h"
#include "json/record.h"
#include "mcp/call/state.h"
#include "platform/zone.h"
#include "privacy/labels.h"
#include "privacy/shown.h"

namespace mcp {
namespace {

// A journal changes a field when one of its details is an attribute ("attr") change with that
// name.
bool changes(const cache::Journal& journal, std::string_view field) {
  return std::ranges::any_of(journal.details, [field](const cache::Detail& detail) {
    return detail.property == "attr" && detail.name == field;
  });
}

std::string_view journal_kind(const cache::Journal& journal) {
  // Status is tested first, so a journal changing both status and assignee counts as "status".
  if (changes(journal, "status_id")) return "status";
  if (changes(journal, "assigned_to_id")) return "assign";
  return has_text(journal) ? "comment" : "other";
}

// at, by, byId, kind and `bot` for an outsider on the ticket's project.
ActivityItem activity_item(mask::MaskState& mask, const cache::Issue& ticket, std::string_view at,
                           const cache::Named& author, std::string_view kind) {
  ActivityItem item{.at = std::string(at),
                    .by = mask::show_person(mask, author.id, author.name),
                    .byId = mask::person_id_json(mask, author.id),
                    .kind = std::string(kind)};
  // `bot` stays unset rather than false for everyone else.
  if (mask::contains_id_pair(mask, author.id, ticket.project.id)) item.bot = true;
  return item;
}

}  // namespace

bool MovedWindow::contains(std::string_view text) const {
  const auto moment = calendar::parse_date(text);
  return moment && contains(*moment);
}

const view::MovedView& moved_view(CallContext& context, ReadFrame& frame, moved::Range range, std::uint32_t step,
                                  calendar::Timestamp now) {
  // The memo is keyed on the local day, so a kept view is rebuilt once the local date changes even
  // with the same range and step.
  const calendar::Date today =
      platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(now));
  // The view walks every journal of every cached ticket.
  auto& kept = cache_memo(context.state(), frame.loaded).moved_view;
  // Only range, step, day and team are compared; `now` is not, so within one day the view keeps
  // the `now` of its first build.
  if (!kept || kept->range != range || kept->step != step || kept->today != today || kept->team != *frame.team) {
    kept = CacheMemo::Moved{*frame.team, range, step, today,
                            view::build_moved_view(*frame.team, *frame.loaded, range, step, {}, now)};
  }
  return kept->view;
}

MovedWindow moved_window(const view::MovedView& view) {
  // A bound that doesn't parse leaves the window empty, since contains needs both bounds.
  return MovedWindow{.start = calendar::parse_date(view.from), .end = calendar::parse_date(view.to)};
}

std::vector<ActivityItem> journal_summary(mask::MaskState& mask, const cache::Issue& ticket,
                                          std::span<const cache::Journal* const> journals) {
  std::vector<ActivityItem> out;
  out.reserve(journals.size());
  for (const cache::Journal* journal : journals) {
    ActivityItem item = activity_item(mask, ticket, journal->created_on, journal->user, journal_kind(*journal));
    // Only journals whose notes carry text ask for an excerpt; mask::show may give none, which
    // leaves `text` unset.
    if (has_text(*journal)) item.text = mask::show(mask, mask::TextKind::Excerpt, journal->notes.value_or(""));
    out.push_back(std::move(item));
  }
  return out;
}

ShownEvent pseudonymize_entry(mask::MaskState& mask, const view::Event& event) {
  // People here are bare names without ids, labelled as the views name them; statuses go through
  // as vocabulary.
  const auto label = [&mask](std::string_view name) { return mask::show_person_named(mask, name); };
  const auto status = [&mask](std::string_view name) { return mask::show(mask, mask::TextKind::Vocabulary, name); };
  return std::visit(
      [&](const auto& e) -> ShownEvent {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, view::CreatedEvent>) {
          return ShownCreated{label(e.by), e.at};
        } else if constexpr (std::is_same_v<T, view::DueMovedEvent>) {
          return ShownDueMoved{e.from, e.to, label(e.by), e.at};
        } else if constexpr (std::is_same_v<T, view::StatusEvent>) {
          ShownStatus out{status(e.from), status(e.to), label(e.by), e.finished, {}};
          out.steps.reserve(e.steps.size());
          for (const view::StatusStep& step : e.steps)
            out.steps.push_back({status(step.from), status(step.to), label(step.by), step.at});
          return out;
        } else if constexpr (std::is_same_v<T, view::HandoffEvent>) {
          // A hand-off to nobody keeps `to` empty instead of labelling an empty name.
          return ShownHandoff{label(e.from), e.to ? std::optional(label(*e.to)) : std::nullopt, label(e.by), e.at};
        } else {
          // Any other kind is returned unchanged; ShownEvent accepts it only as
          // view::CommentsEvent.
          return e;
        }
      },
      event);
}

MovedTicketRow moved_ticket_row(mask::MaskState& mask, const cache::LoadedData& loaded, const view::MovedRow& ticket,
                                const MovedWindow& window, std::string_view base_url) {
  MovedTicketRow row{.id = ticket.id,
                     .subject = mask::show(mask, mask::TextKind::Name, ticket.subject),
                     .url = issue_link(base_url, ticket.id),
                     .status = mask::show(mask, mask::TextKind::Vocabulary, ticket.status),
                     .lastAt = ticket.last,
                     .events = {},
                     .stay = ticket.stay,
                     .activity = {}};
  row.events.reserve(ticket.events.size());
  for (const view::Event& event : ticket.events) row.events.push_back(pseudonymize_entry(mask, event));

  // Activity comes from the cached ticket alone; a ticket missing from the cache gets an empty
  // activity list.
  if (const auto cached = loaded.issues.find(ticket.id); cached != loaded.issues.end()) {
    const cache::Issue& issue = cached->second;
    // The creation comes first, with kind "other", and only when it falls within the window.
    if (window.contains(issue.created_on)) {
      row.activity.push_back(activity_item(mask, issue, issue.created_on, issue.author, "other"));
    }
    std::vector<const cache::Journal*> within;
    for (const cache::Journal& journal : issue.journals) {
      if (window.contains(journal.created_on)) within.push_back(&journal);
    }
    // Sorting by journal id puts activity in id order whatever the created_on times; the stable
    // sort keeps cache order among equal ids.
    std::ranges::stable_sort(within, {}, &cache::Journal::id);
    for (ActivityItem& item : journal_summary(mask, issue, within)) row.activity.push_back(std::move(item));
  }
  return row;
}

std::string_view moved_ticket_kind(const view::MovedRow& ticket, const std::optional<std::string>& resolved_status) {
  // Only the first status event decides; later status events are never looked at.
  for (const view::Event& event : ticket.events) {
    const auto* status = std::get_if<view::StatusEvent>(&event);
    if (status == nullptr) continue;
    // Resolved is matched by name against the event's `to`, so it wins over `finished` when both
    // hold.
    if (resolved_status && *resolved_status == status->to) return "resolved";
    return status->finished ? "closed" : "moved";
  }
  return "moved";
}

std::optional<std::string> resolved_status_name(const cache::LoadedData& loaded) {
  // None when no resolved status is found, or when its id is missing from the cache's status
  // names.
  const auto id = cache::resolved_status(loaded.lookups);
  if (!id) return std::nullopt;
  const auto found = loaded.lookups.statuses.find(*id);
  if (found == loaded.lookups.statuses.end()) return std::nullopt;
  return found->second;
}

// The budget is the total of ticket rows across all groups of the call. mask and loaded are held
// by reference and must outlive this object.
MovedPersonGroups::MovedPersonGroups(std::uint64_t budget, mask::MaskState& mask, const cache::LoadedData& loaded,
                                     MovedWindow window, std::string base_url,
                                     std::optional<std::string> resolved_status)
    : left_(budget),
      mask_(mask),
      loaded_(loaded),
      window_(window),
      base_url_(std::move(base_url)),
      resolved_status_(std::move(resolved_status)) {}

json::Object MovedPersonGroups::counts(std::span<const view::MovedRow> tickets) const {
  // An empty group span, so only `tickets` are counted.
  return counts(std::span<const view::MovedPerson* const>(), tickets);
}

json::Object MovedPersonGroups::counts(std::span<const view::MovedPerson* const> groups) const {
  return counts(groups, {});
}

json::Object MovedPersonGroups::counts(std::span<const view::MovedPerson* const> groups,
                                       std::span<const view::MovedRow> tickets) const {
  std::uint64_t closed = 0, moved = 0, resolved = 0;
  // Each ticket adds one to exactly one counter; any kind other than "closed" or "resolved" counts
  // as moved.
  const auto tally = [&](const view::MovedRow& ticket) {
    const std::string_view kind = moved_ticket_kind(ticket, resolved_status_);
    (kind == "closed" ? closed : kind == "resolved" ? resolved : moved) += 1;
  };
  for (const view::MovedPerson* group : groups) std::ranges::for_each(group->rows, tally);
  std::ranges::for_each(tickets, tally);
  // Keys in ascending byte order.
  json::Object out;
  // Zero counts are left out, so no tickets give an empty object.
  if (closed > 0) out.push_back("closed", closed);
  if (moved > 0) out.push_back("moved", moved);
  if (resolved > 0) out.push_back("resolved", resolved);
  return out;
}

std::optional<MovedGroup> MovedPersonGroups::operator()(const view::MovedPerson& group) {
  // With 5 rows left and groups of 3 and 4 rows, the first takes 3 (2 left), the second 2 (0
  // left), and every later group returns none.
  const std::uint64_t taken = std::min<std::uint64_t>(left_, group.rows.size());
  left_ -= taken;
  // A group that gets no rows yields nothing, even though it has tickets.
  if (taken == 0) return std::nullopt;
  MovedGroup out{.personId = mask::person_id_json(mask_, group.personId),
                 .person = mask::show_person(mask_, group.personId, group.name),
                 .counts = counts(group.rows),
                 .tickets = {}};
  out.tickets.reserve(taken);
  for (std::uint64_t i = 0; i < taken; ++i) {
    out.tickets.push_back(moved_ticket_row(mask_, loaded_, group.rows[i], window_, base_url_));
  }
  return out;
}

}  // namespace mcp

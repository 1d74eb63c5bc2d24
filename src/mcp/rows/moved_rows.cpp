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
#include "privacy/excerpt.h"
#include "privacy/labels.h"
#include "privacy/mask_text.h"

namespace mcp {
namespace {

bool changes(const cache::Journal& journal, std::string_view field) {
  return std::ranges::any_of(journal.details, [field](const cache::Detail& detail) {
    return detail.property == "attr" && detail.name == field;
  });
}

std::string_view journal_kind(const cache::Journal& journal) {
  if (changes(journal, "status_id")) return "status";
  if (changes(journal, "assigned_to_id")) return "assign";
  return has_text(journal) ? "comment" : "other";
}

// at, by, byId, kind and `bot` for an outsider on the ticket's project.
json::Object activity_item(mask::MaskState& mask, const cache::Issue& ticket, std::string_view at,
                           const cache::Named& author, std::string_view kind) {
  json::Object item;
  item.push_back("at", at);
  item.push_back("by", mask::person_label(mask, author.id, author.name));
  item.push_back("byId", mask::person_id_json(mask, author.id));
  item.push_back("kind", kind);
  if (mask::contains_id_pair(mask, author.id, ticket.project.id)) item.push_back("bot", true);
  return item;
}

}  // namespace

bool MovedWindow::contains(std::string_view text) const {
  const auto moment = calendar::parse_date(text);
  return moment && contains(*moment);
}

const view::MovedView& moved_view(CallContext& context, ReadFrame& frame, moved::Range range, std::uint32_t step,
                                  calendar::Timestamp now) {
  const calendar::Date today =
      platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(now));
  // The view walks every journal of every cached ticket.
  auto& kept = cache_memo(context.state(), frame.loaded).moved_view;
  if (!kept || kept->range != range || kept->step != step || kept->today != today || kept->team != *frame.team) {
    kept = CacheMemo::Moved{*frame.team, range, step, today,
                            view::build_moved_view(*frame.team, *frame.loaded, range, step, {}, now)};
  }
  return kept->view;
}

MovedWindow moved_window(const view::MovedView& view) {
  return MovedWindow{.start = calendar::parse_date(view.from), .end = calendar::parse_date(view.to)};
}

json::Array journal_summary(mask::MaskState& mask, const cache::Issue& ticket,
                            std::span<const cache::Journal* const> journals) {
  json::Array out;
  out.reserve(journals.size());
  for (const cache::Journal* journal : journals) {
    json::Object item = activity_item(mask, ticket, journal->created_on, journal->user, journal_kind(*journal));
    if (mask.level != files::Level::Metadata && has_text(*journal)) {
      item.push_back("text", mask_excerpt(mask, journal->notes.value_or("")));
    }
    out.push_back(std::move(item));
  }
  return out;
}

std::vector<view::StatusStep> label_status_steps(mask::MaskState& mask, const std::vector<view::StatusStep>& steps) {
  std::vector<view::StatusStep> out;
  out.reserve(steps.size());
  for (const view::StatusStep& step : steps) {
    out.push_back({.from = step.from, .to = step.to, .by = mask::person_label_by_name(mask, step.by), .at = step.at});
  }
  return out;
}

view::Event pseudonymize_entry(mask::MaskState& mask, const view::Event& event) {
  const auto label = [&mask](std::string_view name) { return mask::person_label_by_name(mask, name); };
  return std::visit(
      [&](const auto& e) -> view::Event {
        using T = std::decay_t<decltype(e)>;
        T out = e;
        if constexpr (std::is_same_v<T, view::CreatedEvent> || std::is_same_v<T, view::DueMovedEvent>) {
          out.by = label(e.by);
        } else if constexpr (std::is_same_v<T, view::StatusEvent>) {
          out.by = label(e.by);
          out.steps = label_status_steps(mask, e.steps);
        } else if constexpr (std::is_same_v<T, view::HandoffEvent>) {
          out.from = label(e.from);
          if (e.to) out.to = label(*e.to);
          out.by = label(e.by);
        }
        return out;
      },
      event);
}

json::Value write_stay_value(const view::Stay& stay) { return json::to_value(stay); }

json::Object moved_ticket_row(mask::MaskState& mask, const cache::LoadedData& loaded, const view::MovedRow& ticket,
                              const MovedWindow& window, std::string_view base_url) {
  json::Object row;
  row.push_back("id", ticket.id);
  row.push_back("subject", mask::mask_text_own_table(mask, ticket.subject));
  row.push_back("url", issue_link(base_url, ticket.id));
  row.push_back("status", ticket.status);
  row.push_back("lastAt", ticket.last);
  json::Array events;
  events.reserve(ticket.events.size());
  for (const view::Event& event : ticket.events) events.push_back(json::to_value(pseudonymize_entry(mask, event)));
  row.push_back("events", std::move(events));
  row.push_back("stay", ticket.stay ? write_stay_value(*ticket.stay) : json::Value());

  json::Array activity;
  if (const auto cached = loaded.issues.find(ticket.id); cached != loaded.issues.end()) {
    const cache::Issue& issue = cached->second;
    if (window.contains(issue.created_on)) {
      activity.push_back(activity_item(mask, issue, issue.created_on, issue.author, "other"));
    }
    std::vector<const cache::Journal*> within;
    for (const cache::Journal& journal : issue.journals) {
      if (window.contains(journal.created_on)) within.push_back(&journal);
    }
    std::ranges::stable_sort(within, {}, &cache::Journal::id);
    for (json::Value& item : journal_summary(mask, issue, within)) activity.push_back(std::move(item));
  }
  row.push_back("activity", std::move(activity));
  return row;
}

std::string_view moved_ticket_kind(const view::MovedRow& ticket, const std::optional<std::string>& resolved_status) {
  for (const view::Event& event : ticket.events) {
    const auto* status = std::get_if<view::StatusEvent>(&event);
    if (status == nullptr) continue;
    if (resolved_status && *resolved_status == status->to) return "resolved";
    return status->finished ? "closed" : "moved";
  }
  return "moved";
}

std::optional<std::string> resolved_status_name(const cache::LoadedData& loaded) {
  const auto id = cache::resolved_status(loaded.lookups);
  if (!id) return std::nullopt;
  const auto found = loaded.lookups.statuses.find(*id);
  if (found == loaded.lookups.statuses.end()) return std::nullopt;
  return found->second;
}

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
  return counts(std::span<const view::MovedPerson* const>(), tickets);
}

json::Object MovedPersonGroups::counts(std::span<const view::MovedPerson* const> groups) const {
  return counts(groups, {});
}

json::Object MovedPersonGroups::counts(std::span<const view::MovedPerson* const> groups,
                                       std::span<const view::MovedRow> tickets) const {
  std::uint64_t closed = 0, moved = 0, resolved = 0;
  const auto tally = [&](const view::MovedRow& ticket) {
    const std::string_view kind = moved_ticket_kind(ticket, resolved_status_);
    (kind == "closed" ? closed : kind == "resolved" ? resolved : moved) += 1;
  };
  for (const view::MovedPerson* group : groups) std::ranges::for_each(group->rows, tally);
  std::ranges::for_each(tickets, tally);
  // Keys in ascending byte order.
  json::Object out;
  if (closed > 0) out.push_back("closed", closed);
  if (moved > 0) out.push_back("moved", moved);
  if (resolved > 0) out.push_back("resolved", resolved);
  return out;
}

std::optional<json::Object> MovedPersonGroups::operator()(const view::MovedPerson& group) {
  const std::uint64_t taken = std::min<std::uint64_t>(left_, group.rows.size());
  left_ -= taken;
  if (taken == 0) return std::nullopt;
  json::Object out;
  out.push_back("personId", mask::person_id_json(mask_, group.personId));
  out.push_back("person", mask::person_label(mask_, group.personId, group.name));
  out.push_back("counts", counts(group.rows));
  json::Array tickets;
  tickets.reserve(taken);
  for (std::uint64_t i = 0; i < taken; ++i) {
    tickets.push_back(moved_ticket_row(mask_, loaded_, group.rows[i], window_, base_url_));
  }
  out.push_back("tickets", std::move(tickets));
  return out;
}

}  // namespace mcp

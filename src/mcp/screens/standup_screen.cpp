/*
 * Assembles the Daily reply from the Stuck and Moved computations. show_standup computes the Stuck
 * rows once, then either lists the marks with no person or, for a teammate, fits their moved
 * tickets and then their Stuck rows into the shared budget, labels the person, and adds their load
 * from load_of.
 */
#include "mcp/screens/standup_screen.h"

#include <algorithm>
#include <chrono>

#include "analytics/team_people.h"
#include "analytics/view.h"
#include "mcp/rows/daily_counts.h"
#include "mcp/rows/moved_rows.h"
#include "mcp/screens/budget.h"
#include "mcp/screens/stuck_screen.h"
#include "mcp/rows/team_sprint.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "json/record.h"
#include "privacy/shown.h"

namespace screen {
namespace {

constexpr std::string_view kNoDailyPage = "This person is not on the team, so Daily has no page for them.";

// Looks the person up in the stand-up table built from the load history; a person absent from it
// yields no load, which leaves the page's load unset.
std::optional<StandupLoad> load_of(mcp::CallContext& context, const cache::LoadedData& loaded, std::uint64_t person,
                                   calendar::Date today) {
  const files::LoadFile loads = mcp::load_history_and_loads(context, loaded, today);
  const auto people = plan::team_people_for_standup(loaded, loads, person);
  auto found = people.find(person);
  if (found == people.end()) return std::nullopt;
  return StandupLoad{.now = found->second.now, .usual = found->second.usual};
}

}  // namespace

std::expected<StandupReply, mcp::ToolError> show_standup(mcp::CallContext& context,
                                                         const std::shared_ptr<const cache::LoadedData>& loaded,
                                                         mask::MaskState& mask, std::size_t& budget,
                                                         std::span<const std::uint64_t> projects,
                                                         std::optional<std::uint64_t> person,
                                                         std::string_view base_url) {
  const calendar::Timestamp now = std::chrono::time_point_cast<std::chrono::nanoseconds>(platform::now());
  const calendar::Date today = platform::local_date(now);
  const files::TeamSettings team = mcp::team_with_sprint(mcp::load_team_settings(context), *loaded, today);
  auto items = screen_stuck_rows(context, loaded, team, base_url);
  // A failure computing the Stuck rows ends the call before the person is checked, in both
  // branches.
  if (!items) return std::unexpected(std::move(items.error()));
  const auto as_row = [&](const mcp::StuckRowMarks* item) { return items->write(mask, *item); };

  // Without a person only marks whose person id is 0 and whose ticket lies in the given projects
  // are listed.
  if (!person) {
    std::vector<const mcp::StuckRowMarks*> unowned;
    for (const auto& item : items->marks)
      if (item.person == 0 && ticket_in_projects(projects, *loaded, item.row->ticket)) unowned.push_back(&item);
    Fitted fitted = fit_each(unowned, budget, as_row);
    return StandupUnowned{.unowned = std::move(fitted.rows), .unownedMore = fitted.more};
  }
  const auto mate = std::ranges::find(team.people, *person, &files::Teammate::id);
  // A person who is not among team.json's people gets this error message instead of a page.
  if (mate == team.people.end()) return std::unexpected(mcp::ToolError{std::string(kNoDailyPage)});

  // Moves are gathered since the last workday up to the same timestamp used for today, limited to
  // the given projects.
  const view::MovedView moved =
      view::build_moved_view(team, *loaded, moved::Range::SinceLastWorkday, 0, projects, now);
  const mcp::MovedWindow window = mcp::moved_window(moved);
  const auto group = std::ranges::find(moved.people, *person, &view::MovedPerson::personId);
  const std::span<const view::MovedRow> moved_rows =
      group == moved.people.end() ? std::span<const view::MovedRow>() : std::span(group->rows);
  // Tickets are fitted before the stuck rows from the same budget, so on a tight budget stuck rows
  // are the ones cut first.
  Fitted tickets = fit_each(moved_rows, budget, [&](const view::MovedRow& ticket) {
    return mcp::moved_ticket_row(mask, *loaded, ticket, window, base_url);
  });
  Fitted stuck = fit_each(standup_stuck_filter(items->marks, *person, projects, *loaded), budget, as_row);
  // Labelled after the rows: placeholders are numbered in the order they are made.
  StandupWho who{.personId = mask::show_person_id(mask, *person),
                 .person = mask::show_person(mask, *person, mate->name)};
  return StandupPage{.person = std::move(who),
                     .from = moved.from,
                     .to = moved.to,
                     .tickets = std::move(tickets.rows),
                     .ticketsMore = tickets.more,
                     .stuck = std::move(stuck.rows),
                     .stuckMore = stuck.more,
                     .load = load_of(context, *loaded, *person, today)};
}

}  // namespace screen

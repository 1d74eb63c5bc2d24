/*
 * Answers moved_this_week. The call checks the server, loads the read frame, resolves an optional
 * person and refuses a period outside its bounds. It then keeps the moved view's groups for that
 * person, or all of them, and hands them to MovedPersonGroups, which shapes the rows under one
 * limit. The reply is finished through the frame.
 */
#include "mcp/tools/moved_this_week.h"

#include <algorithm>
#include <vector>

#include "analytics/moved_range.h"
#include "analytics/view.h"
#include "mcp/rows/moved_rows.h"
#include "mcp/call/read_frame.h"
#include "platform/clock.h"
#include "privacy/labels.h"

namespace mcp {
namespace {

constexpr std::uint64_t kDefaultMovedLimit = 30;

}  // namespace

ToolOutcome moved_this_week(CallContext& context, const MovedArgs& args) {
  W5_TRY(base_url, check_server(context));
  W5_TRY(frame, load_read_frame(context, std::move(base_url)));
  std::optional<std::uint64_t> person;
  if (args.person_id) {
    // The person arrives as the masked form the mask handed out. One that does not resolve is
    // refused.
    auto resolved = mask::resolve_person_arg(*frame.mask, *args.person_id);
    if (!resolved) return ToolError{std::move(resolved.error())};
    person = *resolved;
  }
  // Without arguments, the period is this week, zero periods back.
  const Range range = args.range.value_or(Range::ThisWeek);
  const std::uint32_t step = args.step.value_or(0);
  const calendar::Timestamp now = platform::now();
  if (auto refusal = moved_range_bounds(*frame.team, range, step, now)) return ToolError{std::move(*refusal)};

  const cache::LoadedData& loaded = *frame.loaded;
  const view::MovedView& moved = moved_view(context, frame, range, step, now);
  std::vector<const view::MovedPerson*> kept;
  for (const view::MovedPerson& group : moved.people) {
    if (!person || group.personId == *person) kept.push_back(&group);
  }
  std::uint64_t count = 0;
  // `count` covers every kept row before the limit. With 40 rows and a limit of 30, `more` is 10.
  for (const view::MovedPerson* group : kept) count += group->rows.size();
  const std::uint64_t limit = args.limit ? args.limit->n : kDefaultMovedLimit;

  MovedPersonGroups groups(limit, *frame.mask, loaded, moved_window(moved), frame.base_url,
                           resolved_status_name(loaded));
  MovedReply reply{.fetchedAt = loaded.fetchedAt,
                   .from = moved.from,
                   .to = moved.to,
                   .count = count,
                   .counts = groups.counts(kept),
                   .people = {},
                   .more = count > limit ? count - limit : 0};
  for (const view::MovedPerson* group : kept) {
    // A group for which `groups` yields nothing is left out of `people`, though it still counts in
    // `count`.
    if (auto row = groups(*group)) reply.people.push_back(std::move(*row));
  }
  return finish_reply(frame, std::move(reply));
}

}  // namespace mcp

/*
 * Answers `team_stuck`. It checks the server and the kind word, resolves the optional person, and
 * reads the accepted file. It then marks the Stuck report's rows and filters them. `total`,
 * `byReason` and `more` come from every kept row, while only the first `limit` rows go through
 * masking and are written.
 */
#include "mcp/tools/team_stuck.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/clock.h"
#include "privacy/labels.h"

namespace mcp {
namespace {

constexpr std::uint64_t kDefaultLimit = 30;
constexpr std::string_view kKindRefusal = "kind must be one of: {}.";

std::string kind_refusal() {
  std::string words;
  // The refusal lists every kind word in `kStuckKinds` order, comma-separated, in place of the
  // single {}.
  for (const std::string_view word : kStuckKinds) {
    if (!words.empty()) words += ", ";
    words += word;
  }
  std::string text(kKindRefusal);
  text.replace(text.find("{}"), 2, words);
  return text;
}

}  // namespace

FilteredStuckRows filter_stuck_rows(const std::vector<StuckRowMarks>& rows, std::optional<std::uint64_t> person,
                                    std::optional<std::string_view> kind) {
  FilteredStuckRows out;
  for (const StuckRowMarks& row : rows) {
    // Person 0 marks an unowned row, so a given person never matches it.
    if (person && (row.person == 0 || row.person != *person)) continue;
    if (kind && row.kind != *kind) continue;
    // Noted rows have already passed both filters, so `noted` counts only the asked person's and
    // kind's accepted rows.
    if (row.noted) {
      ++out.noted;
    } else {
      out.kept.push_back(&row);
    }
  }
  return out;
}

ToolOutcome team_stuck(CallContext& context, const StuckArgs& args) {
  W5_TRY(base_url, check_server(context));
  W5_TRY(frame, load_read_frame(context, std::move(base_url)));
  if (args.kind && std::ranges::find(kStuckKinds, *args.kind) == kStuckKinds.end()) return ToolError{kind_refusal()};
  std::optional<std::uint64_t> person;
  if (args.person_id) {
    auto resolved = mask::resolve_person_arg(*frame.mask, *args.person_id);
    if (!resolved) return ToolError{std::move(resolved.error())};
    person = *resolved;
  }
  auto accepted = read_accepted(context.state().shared);
  if (!accepted) return ToolError{std::move(accepted.error())};

  const StuckRowsWorld world = stuck_rows_world(context, frame, platform::now());
  const auto report = stuck_report(world, frame.base_url);
  const std::vector<StuckRowMarks> marks = mark_stuck_rows(world, *report, *accepted);
  const FilteredStuckRows filtered = filter_stuck_rows(
      marks, person, args.kind ? std::optional<std::string_view>(*args.kind) : std::nullopt);

  const std::uint64_t total = filtered.kept.size();
  const std::uint64_t limit = args.limit ? args.limit->n : kDefaultLimit;
  // `more` is what the limit cuts off: 33 kept with limit 30 gives 3; a limit at or above the
  // total gives 0, never an underflow.
  TeamStuckReply reply{.fetchedAt = frame.loaded->fetchedAt, .more = total > limit ? total - limit : 0, .total = total};
  for (const StuckRowMarks* row : filtered.kept) ++reply.byReason[std::string(row->kind)];
  // Left null at zero so the key is omitted.
  if (filtered.noted != 0) reply.noted = filtered.noted;
  // Only the rows listed are written: masking is most of a row's cost.
  for (std::uint64_t i = 0; i < std::min(total, limit); ++i) {
    reply.rows.push_back(write_stuck_row(world, *frame.mask, *filtered.kept[i], frame.base_url, true).row);
  }
  return finish_reply(frame, std::move(reply));
}

}  // namespace mcp

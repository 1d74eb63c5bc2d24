// The My time screen: one saved week of the user's hours, as Velloran keeps
// it in `timesheets.json`, with the changes still queued in
// `time-queue.json` for that week applied to a copy. Nothing is written back.
// A week Velloran keeps no copy of is refused; the entries are fitted into
// the reply budget. The selected `day` is only said back.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "core/outcome.h"
#include "json/datetime.h"
#include "json/value.h"
#include "privacy/mask_state.h"
#include "velloran/offline.h"
#include "velloran/timesheets.h"

namespace screen {

// {"issueId", "subject", "project", "activity", "day", "hours"[, "comment"]};
// the subject from the week's ticket names, the comment only when texts are
// shown and it is not empty.
[[nodiscard]] json::Object time_entry_row(const files::Entry& entry, const files::Timesheet& week,
                                          mask::MaskState& mask, bool show_texts);

// {"monday", "day", "entries", "entriesMore", "pending", "failed", "asOf",
// "usualDay"}, or the refusal for a week with no saved copy.
[[nodiscard]] std::expected<json::Object, mcp::ToolError> show_time(const offline::OfflineTime& offline,
                                                                    mask::MaskState& mask, std::size_t& budget,
                                                                    const json::Date& monday,
                                                                    const std::optional<json::Date>& day);

}  // namespace screen

// The offline time data of the Time screen: the saved weeks of
// `timesheets.json` and the queue of `time-queue.json`, loaded for one call,
// and one week with the queued changes of that week applied to a copy.
//
// Only reads: nothing is written, sent or kept between calls. Everything
// handed out is a copy; the loaded lists never change.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/calendar_types.h"
#include "velloran/time_queue.h"
#include "velloran/timesheets.h"

namespace offline {

struct OfflineTime {
  std::vector<Saved> saved;  // timesheets.json, in file order
  Queue queue;
  // True when time-queue.json exists but cannot be read or parsed, so that a
  // broken queue is not shown as an empty one.
  bool queue_unreadable = false;
  bool queue_save_failed = false;  // nothing in this program sets it
};

// Reads time-queue.json, then timesheets.json, from the data folder. Never
// fails: a missing or broken file gives the empty queue or list.
[[nodiscard]] OfflineTime load_offline_time(const std::filesystem::path& data_folder);

// The first saved week whose `monday` text is `monday` written "%Y-%m-%d",
// with its `savedAt`; none when no week matches.
[[nodiscard]] std::optional<std::pair<files::Timesheet, std::string>> find_offline_entry(const OfflineTime& data,
                                                                                     calendar::Date monday);

// `week` with the queued changes of its Monday applied in queue order: their
// entries added, changed or removed, their tickets added where missing, a
// pending or failed row for each; `offline`, `asOf` and the two queue flags
// set from the arguments and the loaded data.
[[nodiscard]] files::Timesheet apply_time_queue(const OfflineTime& data, files::Timesheet week, bool offline,
                                                std::string saved_at);

}  // namespace offline

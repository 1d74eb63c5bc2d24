// The server's state: what start-up settles once and every request reads.
//
// `ServerState` is built once at start-up and lives until the process ends;
// the message loop hands it by reference to `handle_message`, and from there
// to every tool through the call's context (mcp/call/context.h). Every
// message is handled on the main thread, one at a time; the helper threads a
// call starts (the name tables, the pseudonym write) end before its reply. Of what is read from the
// data and shared folders only the loaded cache is kept here, with what the
// tools derive from it (`CacheMemo`), and only while `cache.json` stays the
// same file.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "analytics/stuck.h"
#include "analytics/week_plan.h"
#include "cache/cache.h"
#include "analytics/view.h"
#include "cache/reaction.h"
#include "mcp/call/screen_view.h"
#include "platform/files.h"
#include "privacy/mask_state.h"
#include "privacy/secrets.h"
#include "velloran/history.h"
#include "velloran/settings.h"
#include "velloran/memory.h"

namespace mcp {

// The running program file as it was at start: its canonical path and its
// last-write time at full resolution.
struct ProgramStamp {
  std::filesystem::path path;
  platform::FileTime written;
};

// What the tools derive from the kept cache alone, reused while the keeper
// hands out that same cache and dropped with it.
struct CacheMemo {
  std::shared_ptr<const cache::LoadedData> loaded;
  // The people the cache names, for the mask state, and what the mask
  // state derives from them and the people list (the name tables).
  std::optional<mask::CachePeople> people;
  std::optional<mask::PeopleMemo> mask_people;
  // The texts the calls on this cache masked, while the mask state they
  // were masked under stays the same.
  std::shared_ptr<mask::MaskedTexts> masked_texts;
  // The forms of an open ticket's masked subject that `search_tickets`
  // compares the words of a query with, by ticket, for the masked texts
  // they were made from: lower-cased, then folded, and its terms joined,
  // worked out for the first word the folded form does not find.
  struct SubjectForms {
    std::string lower;
    std::string folded;
    std::optional<std::string> joined;
  };
  struct SearchForms {
    std::shared_ptr<const mask::MaskedTexts> masked;
    std::unordered_map<std::uint64_t, SubjectForms> subjects;
  };
  SearchForms search_forms;
  // The open tickets that wait for a viewer's move before the user's
  // accepted marks, with the viewer they were worked out for.
  struct Reactions {
    std::optional<cache::Me> me;
    std::vector<files::RoleRule> roles;
    std::vector<std::uint64_t> ids;
  };
  std::optional<Reactions> reactions;
  // The reactions the user's week plan waits for (the Plan screen).
  plan::PlanMemo plan;
  // The notes of the cache's tickets as the Stuck rows read them, and the
  // last Stuck report with what it was built for.
  reaction::NotesMemo notes;
  std::optional<stuck::KeptReport> stuck;
  // The daily counts with the files and the day they were worked out from.
  struct DailyCounts {
    files::LoadFile loads;
    files::HistoryFile history;
    calendar::Date today;
    files::LoadFile counts;
  };
  std::optional<DailyCounts> daily_counts;
  // The Moved view with what it was built for; a view depends on now
  // through the local date alone.
  struct Moved {
    files::TeamSettings team;
    moved::Range range = moved::Range::ThisWeek;
    std::uint32_t step = 0;
    calendar::Date today;
    view::MovedView view;
  };
  std::optional<Moved> moved_view;
};

// Loaded from `ask-memory.json` at the process's first `remember` or
// `forget`, then changed only by them and never written back: Velloran owns
// the file. Each tool holds the mutex from loading the list to its answer.
struct MemoryList {
  std::mutex mutex;
  std::optional<memory::Memory> memory;
};

struct ServerState {
  std::filesystem::path data;
  std::filesystem::path shared;
  // Written into every proposal's `source`; "agent", W5_MCP_CLIENT, or the
  // name a client's `initialize` gives.
  std::string client_name = "agent";
  std::optional<ProgramStamp> stamp;
  std::chrono::milliseconds fetch_wait_limit{8000};
  // Gates the memory tools and the memory paragraph; nothing sets it yet.
  bool memory_mark = false;
  // The working copy of the assistant's memory that `remember` and
  // `forget` change; shared by copies of the state.
  std::shared_ptr<MemoryList> memory_list = std::make_shared<MemoryList>();
  // Shared by every tool of the process, so placeholders keep their numbers
  // from call to call.
  std::shared_ptr<secrets::PlaceholderTable> placeholders;
  // The loaded cache of the last call, reused while `cache.json`, the
  // calendar and the zone are unchanged.
  std::shared_ptr<cache::CacheKeeper> cache_keeper = std::make_shared<cache::CacheKeeper>();
  std::shared_ptr<CacheMemo> cache_memo;
  // The screen `on_screen` shows when a call passes no view; nothing sets it.
  std::optional<screen::View> fallback_view;
};

// The memo of this loaded cache: the kept one while it is the same cache,
// else a new, empty one in its place.
[[nodiscard]] CacheMemo& cache_memo(ServerState& state, const std::shared_ptr<const cache::LoadedData>& loaded);

// A new, empty placeholder table for the server state.
[[nodiscard]] std::shared_ptr<secrets::PlaceholderTable> make_placeholder_table();

}  // namespace mcp

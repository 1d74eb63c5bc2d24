/*
 * Makes the call's cache hold one ticket or subtasks list. A held one answers at once, after a
 * refresh request if its fetch is old. A missing one gets a fetch request, then the loop
 * alternates sleeps with two checks until the deadline: the cache file's stamp, and Velloran's
 * answers. `with_fresh_cache` builds on the wait so that callers can look the ticket up among
 * `issues` directly.
 */
#include "mcp/call/fresh_cache.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "cache/cache.h"
#include "core/log.h"
#include "core/texts.h"
#include "platform/clock.h"

namespace mcp {
namespace {

constexpr std::string_view kLogTarget = "qm_team_lib::mcp";

// The texts of the wait; {server} is the ticket server's word.
constexpr std::string_view kRefused = "Ticket #{} doesn't exist in {server} or you have no access to it.";
constexpr std::string_view kFailed = "{server} didn't answer for #{}. Try again in {} minutes.";
constexpr std::string_view kLimited = "Too many tickets loaded in the last hour; try later.";
constexpr std::string_view kKey =
    "Velloran can't sign in to {server}, so #{} can't be loaded. Ask the user to check the {server} API key in "
    "Velloran.";
constexpr std::string_view kNotRunning =
    "Velloran isn't running, so #{} can't be loaded. Ask the user to open Velloran.";
constexpr std::string_view kNoAnswer = "{server} didn't answer for #{}. Try again in a minute.";
constexpr std::string_view kRequestsNotSaved = "The fetch requests file can't be saved: {}";
constexpr std::string_view kFilesNotRead = "The on-demand fetch files can't be read: {}";
constexpr std::string_view kRefreshFailed = "queueing a refresh of #{} failed: {}";
// The minutes that the `failed` answer asks the assistant to wait.
constexpr int kFailedRetryMinutes = 5;

std::string answer_text(CallContext& context, on_demand::Answer answer, std::uint64_t id) {
  switch (answer) {
    case on_demand::Answer::Refused: return texts::format(kRefused, context.words(), id);
    // For #42 this reads "{server} didn't answer for #42. Try again in 5 minutes." with the
    // server's word filled in.
    case on_demand::Answer::Failed: return texts::format(kFailed, context.words(), id, kFailedRetryMinutes);
    case on_demand::Answer::Limited: return std::string(kLimited);
    case on_demand::Answer::Key: return texts::format(kKey, context.words(), id);
  }
  // Reached only by a value outside the four named answers.
  return {};
}

on_demand::Instant utc_now() { return on_demand::Instant{platform::now()}; }

bool holds(const cache::LoadedData& loaded, std::uint64_t id, on_demand::Kind kind) {
  // Kind `Subtasks` asks whether the subtasks list is held; any other kind asks for the ticket
  // itself.
  return cache::contains_ticket(loaded, id, kind == on_demand::Kind::Subtasks);
}

// A fetch time after now never counts as old.
void refresh_when_stale(CallContext& context, const cache::LoadedData& loaded, std::uint64_t id,
                        on_demand::Kind kind, on_demand::Instant now) {
  const auto fetched = cache::fetched_at_of(loaded, id, kind == on_demand::Kind::Subtasks);
  // Without a fetch time there is nothing to refresh.
  if (!fetched) return;
  const auto at = fetched->instant();
  // An unreadable time also skips the refresh. Fetched 301 seconds before `now`, the ticket gets a
  // request; at exactly 300 seconds it does not.
  if (!at || platform::distance(*at, now) <= kRefreshAge) return;
  // A refresh that cannot be queued is only logged, and the call still answers from the ticket it
  // holds.
  if (auto queued = on_demand::request_fetch(context.state().shared, id, kind, now); !queued) {
    logging::warn(kLogTarget, texts::format(kRefreshFailed, context.words(), id, queued.error().message));
  }
}

}  // namespace

FileStamp file_stamp(const std::filesystem::path& path) {
  auto identity = platform::file_identity(path);
  // Every metadata error becomes none, so a missing file and an unreadable one look alike; a file
  // that appears later gives a stamp, which counts as a change.
  if (!identity) return std::nullopt;
  return *identity;
}

std::optional<on_demand::Answer> find_fetch_answer(std::span<const on_demand::Answered> answers, std::uint64_t id,
                                                   on_demand::Kind kind, const json::DateTime& requested) {
  const auto found = std::ranges::find_if(answers, [&](const on_demand::Answered& a) {
    // An answer older than the request belongs to an earlier request and is skipped; one at the
    // same instant counts.
    return a.id == id && a.kind == kind && a.at >= requested;
  });
  if (found == answers.end()) return std::nullopt;
  return found->answer;
}

std::expected<std::shared_ptr<const cache::LoadedData>, ToolError> await_fresh_ticket(CallContext& context,
                                                                                      std::uint64_t id,
                                                                                      on_demand::Kind kind) {
  ServerState& state = context.state();
  const std::filesystem::path cache_path = state.data / cache::kCacheFileName;
  // The stamp is taken before the call's cache is asked for, so the file cannot change unseen
  // between the two.
  FileStamp stamp = file_stamp(cache_path);
  W5_TRY(loaded, context.loaded_cache());

  // One instant serves both the staleness test and the request.
  const on_demand::Instant now = utc_now();
  refresh_when_stale(context, *loaded, id, kind, now);
  if (holds(*loaded, id, kind)) return loaded;

  auto requested = on_demand::request_fetch(state.shared, id, kind, now);
  if (!requested) return std::unexpected(ToolError{texts::format(kRequestsNotSaved, context.words(), requested.error().message)});
  // A request that yields no time is answered as refused at once, with no wait.
  if (!*requested) return std::unexpected(ToolError{answer_text(context, on_demand::Answer::Refused, id)});
  // Answers must be given at or after this time to count for this request.
  const json::DateTime request_time = json::DateTime::from_utc(**requested);

  // The deadline runs on the monotonic clock, so a change of the wall clock neither stretches nor
  // cuts the wait.
  const platform::Monotonic deadline = platform::monotonic_now() + state.fetch_wait_limit;
  for (;;) {
    // A limit of one second gives four sleeps of 250 ms, each followed by a poll, and then the
    // loop breaks.
    const auto remaining = std::max(deadline - platform::monotonic_now(), platform::Monotonic::duration::zero());
    if (remaining == platform::Monotonic::duration::zero()) break;
    platform::sleep_for(std::min<std::chrono::nanoseconds>(remaining, kSleepSlice));

    FileStamp seen = file_stamp(cache_path);
    if (seen != stamp) {
      // The new stamp is kept before reloading, so a cache that changed but still lacks the ticket
      // is reloaded only after the next change.
      stamp = std::move(seen);
      W5_TRY(reloaded, context.load_cache_again());
      if (holds(*reloaded, id, kind)) {
        // Only a reload that holds the ticket replaces the call's cache.
        context.use_cache(reloaded);
        return reloaded;
      }
    }
    // The results are read on every slice, even when the cache did not change, so a failure answer
    // ends the wait early.
    auto results = on_demand::load_results(state.shared);
    if (!results) return std::unexpected(ToolError{texts::format(kFilesNotRead, context.words(), results.error().message)});
    if (auto answer = find_fetch_answer(results->answers, id, kind, request_time)) {
      return std::unexpected(ToolError{answer_text(context, *answer, id)});
    }
  }

  auto pending = on_demand::is_request_pending(state.shared, id, kind, utc_now());
  if (!pending) return std::unexpected(ToolError{texts::format(kFilesNotRead, context.words(), pending.error().message)});
  // A request still pending after the deadline was never taken up, hence the not-running text;
  // otherwise it was taken and left unanswered.
  if (*pending) return std::unexpected(ToolError{texts::format(kNotRunning, context.words(), id)});
  return std::unexpected(ToolError{texts::format(kNoAnswer, context.words(), id)});
}

std::expected<std::shared_ptr<const cache::LoadedData>, ToolError> with_fresh_cache(CallContext& context,
                                                                                   std::uint64_t id) {
  W5_TRY(loaded, await_fresh_ticket(context, id, on_demand::Kind::Ticket));
  // A ticket already among `issues` needs no copy.
  if (loaded->issues.contains(id)) return loaded;
  // The copy becomes the call's cache, so later lookups in the same call find the ticket.
  auto merged = std::make_shared<const cache::LoadedData>(cache::merge_fetched_ticket(*loaded, id));
  context.use_cache(merged);
  return merged;
}

}  // namespace mcp

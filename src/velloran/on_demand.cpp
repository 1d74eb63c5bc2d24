/*
 * Keeps the queue of fetch requests in the shared folder and reads back the answers. request_fetch
 * first checks the results for a recent refusal, then deletes an oversized requests file, then
 * hands off to queue_request. queue_request locks the store, drops requests outside the live
 * window, adds (id, kind) when it is absent and writes only when the list changed.
 * pending_requests and is_request_pending read the same file without the lock and filter it with
 * the same live_request test, so writer and readers agree on what is live.
 */
#include "velloran/on_demand.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "store/store.h"

namespace on_demand {
namespace {

// Yields a Request only when the element parses, has a nonzero id, and its requestedAt gives an
// instant from kLivePast before now to kLiveFuture after it, both ends included. With now at
// 12:00:00, a request at 11:59:30 is kept, one at 11:59:29 is dropped, and one at 12:00:06 is
// dropped.
std::optional<Request> live_request(const json::Value& element, Instant now) {
  auto request = json::from_value<Request>(element);
  if (!request || request->id == 0) return std::nullopt;
  auto at = request->requestedAt.instant();
  if (!at) return std::nullopt;
  if (platform::distance(now, *at) > kLiveFuture || platform::distance(*at, now) > kLivePast) return std::nullopt;
  return std::move(*request);
}

// Keys are written in the order id, requestedAt, kind, with the time in UTC and the kind as its
// word.
json::Value new_request(std::uint64_t id, Kind kind, Instant now) {
  json::Object element;
  element.push_back("id", id);
  element.push_back("requestedAt", json::DateTime::from_utc(now).to_string());
  element.push_back("kind", json::to_value(kind));
  return element;
}

// Any Refused answer for the id counts, whatever its kind; an answer whose date gives no instant
// never counts. With kRefusalWindow at one hour, a refusal 59 minutes old blocks the fetch and one
// 61 minutes old does not.
bool refused_lately(const Results& results, std::uint64_t id, Instant now) {
  return std::ranges::any_of(results.answers, [&](const Answered& answered) {
    if (answered.id != id || answered.answer != Answer::Refused) return false;
    auto at = answered.at.instant();
    // An answer dated ahead of our clock counts as young.
    return at && platform::distance(*at, now) < kRefusalWindow;
  });
}

}  // namespace

std::map<std::uint64_t, std::string> load_people(const std::filesystem::path& shared) {
  using Logins = std::map<std::uint64_t, std::string>;
  auto logins = store::load<Logins>(shared, kLoginsStore, store::OnMalformed::Error);
  // A logins store that fails to load, missing or malformed, leaves the map empty instead of
  // failing the call.
  Logins out = logins ? std::move(*logins) : Logins{};
  // A person's own login wins over the logins file; a later person over an
  // earlier one.
  if (auto people = store::load<std::vector<Me>>(shared, kPeopleStore, store::OnMalformed::Error)) {
    // Example: logins {7: "x"} and people [{7, "a"}, {7, "b"}] end as {7: "b"}.
    for (Me& person : *people) out.insert_or_assign(person.id, std::move(person.login));
  }
  return out;
}

// Each step's error is passed on and stops the rest. A recent refusal returns an empty optional
// before the size check, so nothing is deleted or written in that case.
std::expected<std::optional<Instant>, store::Error> request_fetch(const std::filesystem::path& shared,
                                                                  std::uint64_t id, Kind kind, Instant now) {
  auto results = load_results(shared);
  if (!results) return std::unexpected(std::move(results.error()));
  if (refused_lately(*results, id, now)) return std::optional<Instant>();
  auto oversized = is_queue_oversized(shared);
  if (!oversized) return std::unexpected(std::move(oversized.error()));
  // Deleting here means queue_request never parses an oversized file.
  if (*oversized) {
    if (auto deleted = store::delete_store(shared, kRequestsStore); !deleted) {
      return std::unexpected(std::move(deleted.error()));
    }
  }
  auto queued = queue_request(shared, kRequestsStore, now, id, kind);
  if (!queued) return std::unexpected(std::move(queued.error()));
  return std::optional<Instant>(*queued);
}

std::expected<Results, store::Error> load_results(const std::filesystem::path& shared) {
  return store::load<Results>(shared, kResultsStore, store::OnMalformed::Default);
}

std::expected<bool, store::Error> is_request_pending(const std::filesystem::path& shared, std::uint64_t id, Kind kind,
                                                     Instant now) {
  auto pending = pending_requests(shared, now);
  if (!pending) return std::unexpected(std::move(pending.error()));
  // Id and kind must both match, so a pending Subtasks request for the id gives false when asked
  // about Ticket.
  return std::ranges::any_of(*pending, [&](const Request& r) { return r.id == id && r.kind == kind; });
}

std::expected<std::vector<Request>, store::Error> pending_requests(const std::filesystem::path& shared,
                                                                   Instant now) {
  auto oversized = is_queue_oversized(shared);
  if (!oversized) return std::unexpected(std::move(oversized.error()));
  // An oversized file is reported as empty and is neither parsed nor deleted here. Only
  // request_fetch deletes it.
  if (*oversized) return std::vector<Request>{};
  auto queue = store::load<Queue>(shared, kRequestsStore, store::OnMalformed::Default);
  if (!queue) return std::unexpected(std::move(queue.error()));
  std::vector<Request> out;
  // Elements that fail live_request are skipped, not reported.
  for (const json::Value& element : queue->requests) {
    if (auto request = live_request(element, now)) out.push_back(std::move(*request));
  }
  return out;
}

std::expected<bool, store::Error> is_queue_oversized(const std::filesystem::path& shared) {
  std::error_code code;
  // The error_code overload does not throw; a missing file is not oversized, and any other error
  // becomes an Io error.
  const std::uintmax_t size = std::filesystem::file_size(store::data_path(shared, kRequestsStore), code);
  if (code == std::errc::no_such_file_or_directory) return false;
  if (code) return std::unexpected(store::Error{store::Error::Kind::Io, platform::error_text(code.value())});
  // The limit is strict: 65536 bytes is not oversized, 65537 is.
  return size > kQueueSizeLimit;
}

std::expected<Instant, store::Error> queue_request(const std::filesystem::path& shared, std::string_view store_name,
                                                   Instant now, std::uint64_t id, Kind kind) {
  // The lock object lives until return, so it covers the read, the rebuild and the write.
  auto lock = store::lock_store(shared, store_name);
  if (!lock) return std::unexpected(std::move(lock.error()));
  const auto path = store::data_path(shared, store_name);
  auto queue = store::read_file<Queue>(path, store::OnMalformed::Quarantine);
  if (!queue) return std::unexpected(std::move(queue.error()));

  std::vector<json::Value> kept;
  std::optional<Instant> found;
  // The original JSON values are kept, not re-encoded Requests. Duplicates of the match stay, and
  // only the first sets found.
  for (const json::Value& element : queue->requests) {
    auto request = live_request(element, now);
    if (!request) continue;
    if (!found && request->id == id && request->kind == kind) found = request->requestedAt.instant();
    kept.push_back(element);
  }
  // Example: with an empty or fully stale queue, one element stamped now is added and now is
  // returned.
  if (!found) {
    kept.push_back(new_request(id, kind, now));
    found = now;
  }
  // A file that would come out the same is left alone.
  if (kept == queue->requests) return *found;

  auto bytes = store::to_pretty_json(Queue{std::move(kept)});
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (auto written = store::write_store_bytes(shared, store_name, *bytes); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return *found;
}

}  // namespace on_demand

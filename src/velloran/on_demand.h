// The on-demand exchange with Velloran through the shared folder.
//
// Fetching: a tool that needs a ticket (or its subtasks) the cache lacks adds
// a request to `fetch-requests.json`; Velloran fetches it and writes its
// answer into `fetch-results.json`. This program writes only the requests
// file, always under `fetch-requests.lock`, through a temporary file and a
// rename, so a reader without the lock sees a whole file. A request counts
// ("live") from 30 seconds before now to 5 seconds after it; every rewrite
// keeps only live requests. The lock is waited for without a time limit. A
// requests file over 64 KiB is never parsed and is deleted by the next
// request. The results file is only read.
//
// People:
// Velloran saves two files there that tie people to their logins on the
// ticket server: `people.json`, a list of people, and `logins.json`, a map
// from person id to login. `load_people` merges both into one map; the
// ticket-cache loader keeps it with every loaded cache. Both files are only
// read, without their locks.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/datetime.h"
#include "json/record.h"
#include "json/value.h"
#include "store/store_files.h"

namespace on_demand {

// One person of `people.json`; the signed-in user of `cache.json` has the
// same shape.
struct Me {
  std::uint64_t id = 0;
  std::string login;
  std::string name;
  friend bool operator==(const Me&, const Me&) = default;
};

inline constexpr std::string_view kPeopleStore = "people";
inline constexpr std::string_view kLoginsStore = "logins";

// Person id to login: the logins of `logins.json`, then each person of
// `people.json` in file order replacing the entry of its id. A missing or
// broken file counts as empty, each file on its own. Never fails.
[[nodiscard]] std::map<std::uint64_t, std::string> load_people(const std::filesystem::path& shared);

// --- Fetch requests and Velloran's answers ---

using Instant = std::chrono::sys_time<std::chrono::nanoseconds>;

enum class Kind { Ticket, Subtasks };

// Velloran's outcome of a request.
enum class Answer {
  Refused,  // the ticket does not exist there or the user may not see it
  Failed,   // the ticket server did not answer
  Limited,  // too many tickets loaded in the last hour
  Key,      // the user's API key is not accepted
};

// One element of the requests file, when it reads as a request.
struct Request {
  std::uint64_t id = 0;
  json::DateTime requestedAt;
  Kind kind = Kind::Ticket;
  friend bool operator==(const Request&, const Request&) = default;
};

// `fetch-requests.json`. Elements stay the JSON values read, so keys this
// program does not know survive a rewrite.
struct Queue {
  std::vector<json::Value> requests;
};

struct Answered {
  std::uint64_t id = 0;
  json::DateTime at;
  Kind kind = Kind::Ticket;
  Answer answer = Answer::Refused;
  friend bool operator==(const Answered&, const Answered&) = default;
};

// `fetch-results.json`.
struct Results {
  std::vector<Answered> answers;
};

inline constexpr std::string_view kRequestsStore = "fetch-requests";
inline constexpr std::string_view kResultsStore = "fetch-results";
inline constexpr std::uintmax_t kQueueSizeLimit = 65536;
inline constexpr std::chrono::seconds kRefusalWindow{3600};
inline constexpr std::chrono::seconds kLivePast{30};
inline constexpr std::chrono::seconds kLiveFuture{5};

// Asks Velloran for the ticket, or its subtasks. None when a "refused"
// answer for this id (of either kind) is younger than an hour: nothing is
// written. Otherwise the `requestedAt` of the live request for (id, kind),
// the one found or `now` for the one added; an answer to wait for is one at
// or after it. An oversized requests file is deleted first.
[[nodiscard]] std::expected<std::optional<Instant>, store::Error> request_fetch(const std::filesystem::path& shared,
                                                                                std::uint64_t id, Kind kind,
                                                                                Instant now);

// Velloran's answers; a missing or malformed file gives none.
[[nodiscard]] std::expected<Results, store::Error> load_results(const std::filesystem::path& shared);

// Whether a live request for (id, kind) waits in the requests file.
[[nodiscard]] std::expected<bool, store::Error> is_request_pending(const std::filesystem::path& shared,
                                                                   std::uint64_t id, Kind kind, Instant now);

// The live requests, in file order. Read without the lock; a malformed or
// oversized file counts as empty and is left alone.
[[nodiscard]] std::expected<std::vector<Request>, store::Error> pending_requests(const std::filesystem::path& shared,
                                                                                 Instant now);

// Whether `fetch-requests.json` is larger than the size limit; missing is not.
[[nodiscard]] std::expected<bool, store::Error> is_queue_oversized(const std::filesystem::path& shared);

// Under the lock: drops every element that is not live, adds (id, kind) at
// `now` unless a live one is there, and rewrites the file only when its list
// changed. A malformed file is moved to `fetch-requests.json.bad` first.
// Returns the `requestedAt` of the live request for (id, kind).
[[nodiscard]] std::expected<Instant, store::Error> queue_request(const std::filesystem::path& shared,
                                                                 std::string_view store_name, Instant now,
                                                                 std::uint64_t id, Kind kind);

}  // namespace on_demand

template <>
struct json::Words<on_demand::Kind> {
  static constexpr std::array<std::string_view, 2> words{"ticket", "subtasks"};
};

template <>
struct json::Words<on_demand::Answer> {
  static constexpr std::array<std::string_view, 4> words{"refused", "failed", "limited", "key"};
};

template <>
struct json::Record<on_demand::Request> {
  static constexpr std::string_view name = "Request";
  static constexpr bool object_only = true;
  static constexpr auto fields = std::tuple{
      json::required("id", &on_demand::Request::id),
      json::required("requestedAt", &on_demand::Request::requestedAt),
      json::defaulted("kind", &on_demand::Request::kind),
  };
};

template <>
struct json::Record<on_demand::Queue> {
  static constexpr std::string_view name = "Queue";
  static constexpr bool object_only = true;
  static constexpr auto fields = std::tuple{
      json::defaulted("requests", &on_demand::Queue::requests),
  };
};

template <>
struct json::Record<on_demand::Answered> {
  static constexpr std::string_view name = "Answered";
  static constexpr bool object_only = true;
  static constexpr auto fields = std::tuple{
      json::required("id", &on_demand::Answered::id),
      json::required("at", &on_demand::Answered::at),
      json::defaulted("kind", &on_demand::Answered::kind),
      json::required("answer", &on_demand::Answered::answer),
  };
};

template <>
struct json::Record<on_demand::Results> {
  static constexpr std::string_view name = "Results";
  static constexpr bool object_only = true;
  static constexpr auto fields = std::tuple{
      json::defaulted("answers", &on_demand::Results::answers),
  };
};

template <>
struct json::Record<on_demand::Me> {
  static constexpr std::string_view name = "Me";
  static constexpr auto fields = std::tuple{
      json::required("id", &on_demand::Me::id),
      json::required("login", &on_demand::Me::login),
      json::required("name", &on_demand::Me::name),
  };
};

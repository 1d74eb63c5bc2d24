// `proposals.json` in the shared folder, and the operations that change it.
//
// The file holds {"next": N, "list": [...]}: the readable proposals first, in
// list order, then the entries this program cannot read because a newer
// Velloran wrote a kind (or a set field, roadmap change or row field) it does
// not know. Those are kept as the JSON values read and written back unchanged
// by every rewrite. Any other bad entry makes the whole file unreadable, and
// no change is then written.
//
// Every change (add, withdraw, revise) holds `proposals.lock` from before its
// read until after its write, as Velloran does, and writes the whole file back
// through a temporary file and a rename, also when it changed nothing. Plain
// reads take no lock and always see a whole file.
//
// Ids: a new proposal gets `next` (1 when 0), and `next` moves past it. The id
// is also kept above every id already in the file, so a file whose `next` fell
// behind its entries never gets an id twice; when no id is left below the
// largest 64-bit value, the add is refused and nothing is written.
//
// An add (or a revision) may carry a step that runs under the lock once the
// list holds the change and before the file is written. It sees the pending
// proposals exactly as the write leaves them, so what a tool answers about
// them (the hours of a day, for one) needs no second read after the write,
// which could fail once the proposal is already written. A step that refuses
// stops the write: the file stays as it was and its text is the answer.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.h"
#include "json/value.h"
#include "proposals/proposals.h"
#include "store/store.h"

namespace proposals {

// The file in memory.
struct Wire {
  std::uint64_t next = 0;
  std::vector<Proposal> list;
  std::vector<json::Value> kept;  // entries of a newer Velloran, as read
};

// A proposal as the writer hands it to the store, before its id and time.
struct NewProposal {
  std::string source;
  std::string subject;
  std::string why;
  json::Object masked;
  Action action;
  std::uint64_t issue_id = 0;
};

struct Added {
  std::uint64_t id = 0;
  bool replaced = false;
};

// The step run before the write: the file as it will be written and the id of
// the proposal added or revised; a text refuses the write.
using BeforeWrite = std::function<std::expected<void, std::string>(const Wire& wire, std::uint64_t id)>;

inline constexpr std::string_view kStoreName = "proposals";
inline constexpr std::size_t kPendingLimit = 50;

// The raw list split into readable proposals and kept entries; the text of
// the first entry that is neither.
[[nodiscard]] std::expected<Wire, std::string> split_entries(std::vector<json::Value> raw, std::uint64_t next);
// The object written to the file.
[[nodiscard]] json::Value write_wire(const Wire& wire);
// The file's text.
[[nodiscard]] std::expected<std::string, store::Error> write_wire_for_update(const Wire& wire);

// Whether two proposals have the same target, so the new one takes the
// pending one's place.
[[nodiscard]] bool replaces(const Proposal& pending, const NewProposal& added);

// Adds to the file in `folder`; refuses a new target once 50 entries wait.
// `before_write`, when given, runs once the proposal has its id and place.
[[nodiscard]] std::expected<Added, std::string> add(const std::filesystem::path& shared, NewProposal proposal,
                                                    const BeforeWrite& before_write = {});
// The same for any store name. The limit refusal comes back as its own text.
[[nodiscard]] std::expected<Added, std::string> add_locked(const std::filesystem::path& folder,
                                                           std::string_view name, NewProposal proposal,
                                                           const BeforeWrite& before_write = {});

// Takes the readable proposal with `id` out; none when there is none.
[[nodiscard]] std::expected<std::optional<Proposal>, std::string> withdraw(const std::filesystem::path& shared,
                                                                           std::uint64_t id);
[[nodiscard]] std::expected<std::optional<Proposal>, std::string> withdraw_locked(const std::filesystem::path& folder,
                                                                                  std::string_view name,
                                                                                  std::uint64_t id);

// The readable pending proposals in file order (no lock).
[[nodiscard]] std::expected<std::vector<Proposal>, std::string> load_pending(const std::filesystem::path& shared);
// Whether an entry kept for a newer Velloran has `id` (no lock).
[[nodiscard]] std::expected<bool, std::string> is_newer_entry(const std::filesystem::path& shared, std::uint64_t id);

// For tests: while one lives, every read of an existing proposals file, plain
// or under the lock, first asks `fault` with the number of that read in the
// hook's life (from 1); a text it gives fails the read as a broken file
// would. One at a time, on the thread that reads.
class ScopedReadFault {
 public:
  explicit ScopedReadFault(std::function<std::optional<std::string>(int read)> fault);
  ~ScopedReadFault();
  ScopedReadFault(const ScopedReadFault&) = delete;
  ScopedReadFault& operator=(const ScopedReadFault&) = delete;
};
// The failure the live `ScopedReadFault` gives the next read; none without one.
[[nodiscard]] std::optional<std::string> injected_read_fault();

// "2026-03-02T09:15:00Z" and "2026-03-02T09:15:00.250Z".
[[nodiscard]] std::string utc_seconds_text(platform::Instant t);
[[nodiscard]] std::string utc_millis_text(platform::Instant t);

}  // namespace proposals

namespace files {

// The file's bytes to its record: the top-level object (or its positional
// array), the entries split, only white space after the value.
[[nodiscard]] std::expected<proposals::Wire, json::Error> parse_proposals_json(std::string_view bytes);

}  // namespace files

namespace store {

// `<name>.json` of `folder` without a lock; a missing file is the empty file.
[[nodiscard]] std::expected<proposals::Wire, Error> load_proposals(const std::filesystem::path& folder,
                                                                   std::string_view name);

// The locked read-change-write of the proposals file. `change(Wire&)` may
// return std::expected<void, Error> to refuse, and then nothing is written;
// otherwise the whole file is written back.
template <class Change>
[[nodiscard]] std::expected<proposals::Wire, Error> update_proposals(const std::filesystem::path& folder,
                                                                     std::string_view name, Change&& change) {
  return update_with<proposals::Wire>(
      folder, name, OnMalformed::Error,
      [](std::string_view text) -> std::expected<proposals::Wire, json::Error> {
        if (auto fault = proposals::injected_read_fault()) return std::unexpected(json::Error{std::move(*fault), {}});
        return files::parse_proposals_json(text);
      },
      [](const proposals::Wire& wire) { return proposals::write_wire_for_update(wire); },
      std::forward<Change>(change));
}

}  // namespace store

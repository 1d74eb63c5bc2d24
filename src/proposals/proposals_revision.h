// Revising a pending proposal in place.
//
// `revise_proposal` names a pending proposal by id and sends the fields to
// change beside a new why. The revision keeps what identifies the proposal
// (id, creation time, source, ticket, subject, kind, place in the list),
// checks every new value as the propose_ tools check it, keeps the old values
// of the fields it changed in `previous` (and the assistant's old wording of
// them under "previous" in `masked`) and stamps `revisedAt` to the
// millisecond. All of it happens inside one locked read-change-write of
// `proposals.json`; a refusal leaves the proposal exactly as read.
//
// The checks that need the call's world (names behind Person-<number>, the
// ticket cache, the hour files, the user's settings) come through
// `RevisionWorld`, which the tool provides.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "json/value.h"
#include "privacy/mask_state.h"
#include "proposals/proposals.h"
#include "proposals/proposals_file.h"

namespace proposals {

// A field that tells a key sent as null from a key not sent.
template <class T>
struct Given {
  bool given = false;
  std::optional<T> value;  // none: sent as null
  friend bool operator==(const Given&, const Given&) = default;
};

// The fields a revision may change; a kind takes only a few of them.
struct Revision {
  std::optional<double> hours;
  std::optional<std::string> comment;
  std::optional<std::string> spent_on;
  std::optional<double> points;
  Given<json::Value> assignee_id;
  Given<std::uint64_t> status_id;
  Given<std::string> note;
  std::optional<json::Value> person_id;
  std::optional<std::string> text;
  std::optional<std::string> at;
  std::optional<std::string> title;
  std::optional<std::string> description;
  Given<json::Value> value;
  friend bool operator==(const Revision&, const Revision&) = default;
};

// Keys outside the thirteen are skipped; a value of the wrong type fails with
// the reader's text.
[[nodiscard]] std::expected<Revision, std::string> read_revision_map(const json::Object& fields);

struct Person {
  std::uint64_t id = 0;
  std::string name;
};

// A field change as the field check gives it: the value to store (null to
// clear) and how the user reads it.
struct FieldChange {
  json::Value value;
  std::optional<std::string> label;
};

// What the checks of a revision ask of the call: each answer is the value or
// the refusal text for the assistant.
class RevisionWorld {
 public:
  virtual ~RevisionWorld() = default;
  // Person-<number> tokens become names declined by case, markers numbers.
  [[nodiscard]] virtual std::expected<std::string, std::string> unmask_text(std::string_view text) const = 0;
  // A person argument as sent (a token, "the user" or an id).
  [[nodiscard]] virtual std::expected<Person, std::string> person(const json::Value& sent) const = 0;
  [[nodiscard]] virtual std::expected<std::string, std::string> status_name(std::uint64_t status_id) const = 0;
  // Story points for a ticket that must still be an open team ticket.
  [[nodiscard]] virtual std::expected<double, std::string> story_points(std::uint64_t issue_id,
                                                                        double points) const = 0;
  // A new value (null included) of a field of a ticket that must still be an
  // open team ticket.
  [[nodiscard]] virtual std::expected<FieldChange, std::string> field_change(std::uint64_t issue_id, Field field,
                                                                             const json::Value& value) const = 0;
  // The first working day from today with room for `hours`, leaving out the
  // proposal `leave_out` from the hours already proposed.
  [[nodiscard]] virtual std::expected<Day, std::string> free_day(double hours, std::uint64_t leave_out) const = 0;
  // A day given as text, checked against today.
  [[nodiscard]] virtual std::expected<Day, std::string> spent_on(std::string_view day) const = 0;
  // Whether time entries carry a comment.
  [[nodiscard]] virtual bool log_comment_on() const = 0;
};

// A world whose texts come back through the call's mask state: the
// assistant's Person-<number> tokens and numbered markers restored here, so
// the tool that provides the rest never handles them.
class MaskedRevisionWorld : public RevisionWorld {
 public:
  explicit MaskedRevisionWorld(const mask::MaskState& mask) : mask_(&mask) {}
  [[nodiscard]] std::expected<std::string, std::string> unmask_text(std::string_view text) const final;

 private:
  const mask::MaskState* mask_;
};

struct RevisionRequest {
  std::uint64_t id = 0;
  json::Object fields;  // every argument but id and why, in the order sent
  std::string why;      // names restored, trimmed, checked by the caller
  json::Object masked_texts;  // the assistant's wording of the texts sent, "why" last
};

struct Revised {
  Proposal proposal;
};
struct DoesNotExist {};
struct NotPending {};
struct Refused {
  std::string text;
};
struct StoreFailed {
  store::Error error;
};
using RevisionOutcome = std::variant<Revised, DoesNotExist, NotPending, Refused, StoreFailed>;

// The change inside the locked update: touches only the proposal revised.
[[nodiscard]] RevisionOutcome apply_revision(Wire& wire, const RevisionRequest& request, const RevisionWorld& world);

// For each key of `old_action`, in its order, whose value `new_action` lacks
// or holds differently: the key with its old value.
[[nodiscard]] json::Object diff_fields(const json::Object& old_action, const json::Object& new_action);

}  // namespace proposals

namespace store {

// The locked read-change-write of `proposals.json` in the shared folder
// around `proposals::apply_revision`. `before_write`, when given, runs on a
// revised proposal before the file is written; its refusal is the outcome
// and leaves the file as it was.
[[nodiscard]] proposals::RevisionOutcome revise_pending_proposal(const std::filesystem::path& shared,
                                                                 const proposals::RevisionRequest& request,
                                                                 const proposals::RevisionWorld& world,
                                                                 const proposals::BeforeWrite& before_write = {});

}  // namespace store

// Person labels and the way back.
//
// While masking is on the assistant sees people only as "the user" or
// `Person-<number>`, and writes them back the same way. This module gives
// the labels (handing out a number to a person met for the first time in a
// call), writes the labels of a person reference that the mention finder
// found, resolves person arguments of tools, and turns `Person-<number>`
// tokens of a text the assistant wrote back into names, declined in Polish
// by a case suffix (":gen"), by the preposition before the token or by a
// conjunction that joins it to the previous one ("dla Person-1 i Person-2").
//
// Everything works on one call's mask state. Only `pseudonym_of` (and what
// builds on it) changes the state; `save_new_pseudonyms` writes the numbers
// handed out during the call when the call ends. The way back never hands
// out a number: a token it cannot resolve stays as written and
// `unmask_text` refuses the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/outcome.h"
#include "json/value.h"
#include "privacy/mask_state.h"
#include "privacy/people/mentions.h"
#include "privacy/people/name_forms.h"

namespace mask {

// 0 for the signed-in user; else the person's number, handed out now when
// the person has none.
[[nodiscard]] std::uint64_t pseudonym_of(MaskState& state, std::uint64_t id);

// "the user", "Person-<number>", or with masking off the name as given.
[[nodiscard]] std::string person_label(MaskState& state, std::uint64_t id, std::string_view name);
// "Person-<number>" of each id, numbers ascending, joined by "/"; the
// signed-in user is "Person-0" here.
[[nodiscard]] std::string labels_for_ids(MaskState& state, std::span<const std::uint64_t> ids);
// The label of a person known only by the name the cache writes; "user #12"
// names the id; a name nobody bears gives the state's word for someone.
[[nodiscard]] std::string person_label_by_name(MaskState& state, std::string_view name);
// A person id in a reply: the number with masking off, "Person-<number>" with it on.
[[nodiscard]] json::Value person_id_json(MaskState& state, std::uint64_t id);

// The person id that a tool argument names, or the refusal for the assistant.
[[nodiscard]] std::expected<std::uint64_t, std::string> resolve_person_arg(const MaskState& state,
                                                                           const json::Value& arg);
// With masking on and a string argument: "<argument> is not known to
// Velloran."; otherwise `error` as it is.
[[nodiscard]] std::string unknown_person_error(const MaskState& state, const json::Value& arg, std::string error);

struct PseudonymToken {
  std::uint64_t number = 0;
  std::size_t length = 0;  // "Person-" and the digits
};
// "Person-" and digits at `position`, not followed by a letter or digit; the
// number must fit 64 bits. The character before `position` is not looked at.
[[nodiscard]] std::optional<PseudonymToken> find_pseudonym_tokens(std::span<const char32_t> chars,
                                                                  std::size_t position);
// ":gen", ":dat", ... at `position`, not followed by a letter or digit.
[[nodiscard]] std::optional<NameCase> parse_case_suffix(std::span<const char32_t> chars, std::size_t position);

// One piece of what replaces a person reference: a copy of the reference's
// own characters [from, to) (offsets from its start), or a text.
struct Piece {
  bool copy = false;
  std::size_t from = 0;
  std::size_t to = 0;
  std::string text;
  friend bool operator==(const Piece&, const Piece&) = default;
};

struct Replacement {
  std::vector<Piece> pieces;
  std::size_t length = 0;  // characters of the reference
};

// More people bear the name that a mention holds than a label lists
// ("Piotrem" with five Piotrs known): the text does not tell who is meant,
// so no one's label is written for it.
inline constexpr std::size_t kMostListed = 3;
[[nodiscard]] bool names_a_crowd(const PeopleMention& people);

// The labels of a reference found by the mention finder: "[email]",
// "Person-4/Person-9" (with "@" for a login mention), the state's word for
// someone for a crowd, or the user ids of a run replaced one by one and the
// text between them kept.
[[nodiscard]] Replacement replace_people(MaskState& state, const PersonMatch& match);

// `Person-<number>` tokens become names, declined in Polish; what cannot be
// resolved stays as written.
[[nodiscard]] std::string replace_pseudonyms(const MaskState& state, std::string_view text);
// `replace_pseudonyms`, refusing a text that still names a person, then the
// numbered placeholders of the state's table back to their values.
[[nodiscard]] std::expected<std::string, std::string> unmask_text(const MaskState& state, std::string_view text);

// Saves the numbers handed out during the call; a failure or a table that
// another process changed meanwhile replaces the outcome by its error text.
[[nodiscard]] mcp::ToolOutcome save_new_pseudonyms(MaskState& state, mcp::ToolOutcome outcome);

}  // namespace mask

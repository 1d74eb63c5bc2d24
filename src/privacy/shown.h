// The texts a reply may carry: a text of the data folders as the assistant
// may see it, made only here, and the level rule that says which kinds of
// text each privacy level shows.
//
// A reply record declares each field that carries text from the data
// folders as `mask::Shown`. Nothing outside this layer can make one: its
// constructor is private and only `show` builds it, after the masking of its
// kind. So a raw text of the cache cannot be put into such a field; the
// compiler refuses it:
//
//   struct NoteRow { mask::Shown text; std::string updatedAt; };
//   NoteRow{note.text, note.updatedAt};                         // does not compile
//   NoteRow{*mask::show(state, mask::TextKind::Note, note.text), note.updatedAt};
//
// The level rule, one table: at `full` and `noPeople` every kind is shown
// (people named at `full`, as labels at `noPeople`: the masking's business);
// at `metadata` free texts written by people (notes, comments,
// descriptions) are withheld, while names of things (projects, subjects)
// are shown masked and the ticket server's own words as they are. People
// are shown by their labels at every level. Secrets are masked at every level.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "json/codec.h"
#include "json/value.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace mask {

// The kinds of text a reply carries, as the level rule and the masking tell
// them apart.
enum class TextKind {
  Name,        // the name of a thing: a project, a subject
  Note,        // a note the user keeps: white space outside ASCII reads as blanks
  Text,        // another free text people write (a time entry's comment, a roadmap row's
               // description): masked as a name is
  Vocabulary,  // the ticket server's own words (statuses, priorities): shown as they are
  Excerpt,     // a comment's text as a short excerpt (excerpt.h)
  Compared,    // a name a tool compares as shown, not shows: masked with a table of its
               // own, so the numbers of the call's reply stay as they are
};

// Whether `level` shows texts of `kind` at all.
[[nodiscard]] bool level_shows(files::Level level, TextKind kind);

// What a reply says where its level withholds a text.
inline constexpr std::string_view kWithheldText = "Hidden by the user's privacy setting.";

class Shown {
 public:
  [[nodiscard]] const std::string& text() const { return text_; }
  // The text given up, for a reply written once.
  [[nodiscard]] std::string take_text() && { return std::move(text_); }
  friend bool operator==(const Shown&, const Shown&) = default;

 private:
  explicit Shown(std::string text) : text_(std::move(text)) {}
  friend std::optional<Shown> show(MaskState& state, TextKind kind, std::string_view text);
  friend Shown show_person(MaskState& state, std::uint64_t id, std::string_view name);
  friend Shown show_person_named(MaskState& state, std::string_view name);
  friend std::optional<Shown> show_known_person(MaskState& state, std::string_view name);
  friend std::optional<Shown> show_ticket_html(MaskState& state, std::string_view html,
                                               std::optional<std::span<const cache::Attachment>> files,
                                               std::string_view base_url);
  friend std::optional<Shown> show_ticket_markdown(MaskState& state, std::string_view html);

  std::string text_;
};

// The text masked as its kind is, with the state's own placeholder table;
// nothing when the state's level withholds the kind.
[[nodiscard]] std::optional<Shown> show(MaskState& state, TextKind kind, std::string_view text);

// A person as the reply names them: "the user", "Person-<number>", or with
// masking off the name as given (labels.h, `person_label`).
[[nodiscard]] Shown show_person(MaskState& state, std::uint64_t id, std::string_view name);

// A person known by the name alone, as the views name people (labels.h,
// `person_label_by_name`): "user #12" names the id, and a name nobody bears
// gives the state's word for someone.
[[nodiscard]] Shown show_person_named(MaskState& state, std::string_view name);

// A person typed into a free field (a roadmap row's PM): as
// `show_person_named`, but below the full level only a name the call's
// tables know, so that free text in the field never shows as the word for
// someone; nothing for an empty name or an unknown one.
[[nodiscard]] std::optional<Shown> show_known_person(MaskState& state, std::string_view name);

// A ticket's HTML text as cached (its description, a comment's notes) as a
// free text of the `ticket` reply: its HTML view (excerpt.h), with its
// references to the ticket's `files` linked when given; an empty text stays
// empty. Nothing where the level withholds free texts.
[[nodiscard]] std::optional<Shown> show_ticket_html(MaskState& state, std::string_view html,
                                                    std::optional<std::span<const cache::Attachment>> files,
                                                    std::string_view base_url);

// The user's own comment as Markdown, written from the same masking as its
// HTML view (excerpt.h); nothing where the level withholds free texts.
[[nodiscard]] std::optional<Shown> show_ticket_markdown(MaskState& state, std::string_view html);

// A free text of a stored proposal (its why, a comment, a note, a new
// ticket's title and description) on its way into a reply, in two steps
// that keep the order the call numbers people and values in. Drafted when the
// proposal is read: masked as a name is. Worded once every text of the
// proposal is drafted: the assistant's own wording put back where the store
// kept one (its sealed values numbered in the call's table), otherwise the
// personal numbers left in the drafted text numbered.
class ProposalText {
 public:
  [[nodiscard]] const std::string& text() const { return text_; }
  // The text given up, for a reply written once.
  [[nodiscard]] std::string take_text() && { return std::move(text_); }
  friend bool operator==(const ProposalText&, const ProposalText&) = default;

 private:
  explicit ProposalText(std::string text) : text_(std::move(text)) {}
  friend ProposalText draft_proposal_text(MaskState& state, std::string_view text);
  friend void word_proposal_text(MaskState& state, ProposalText& text, const std::string* kept);

  std::string text_;
};

[[nodiscard]] ProposalText draft_proposal_text(MaskState& state, std::string_view text);
// `kept`: the assistant's stored wording of this text, with sealed values.
void word_proposal_text(MaskState& state, ProposalText& text, const std::string* kept);

// Where the state's level withholds free texts, `keys` leave the written
// reply in the order given, each taking its value with it and moving the
// reply's last key into its place (as these replies have always read). The
// texts are drafted and worded all the same before, so that the call numbers
// people and values as at the other levels.
void withhold_free_texts(const MaskState& state, json::Object& reply, std::span<const std::string_view> keys);

// A person's id as a reply carries it: the number with masking off,
// "Person-<number>" with it on (labels.h, `person_id_json`).
class ShownId {
 public:
  [[nodiscard]] const json::Value& value() const { return value_; }

 private:
  explicit ShownId(json::Value value) : value_(std::move(value)) {}
  friend ShownId show_person_id(MaskState& state, std::uint64_t id);

  json::Value value_;
};

[[nodiscard]] ShownId show_person_id(MaskState& state, std::uint64_t id);

}  // namespace mask

// Written as the number or label it holds; never read.
template <>
struct json::Codec<mask::ShownId> {
  static Value write(const mask::ShownId& id) { return id.value(); }
};

// Written as the string it holds; never read.
template <>
struct json::Codec<mask::Shown> {
  static Value write(const mask::Shown& shown) { return Value(shown.text()); }
  static Value write(mask::Shown&& shown) { return Value(std::move(shown).take_text()); }
};

template <>
struct json::Codec<mask::ProposalText> {
  static Value write(const mask::ProposalText& text) { return Value(text.text()); }
  static Value write(mask::ProposalText&& text) { return Value(std::move(text).take_text()); }
};

// Attachment references in ticket texts, and the few entity operations the
// ticket texts need.
//
// A ticket text names one of its files as `attachment:"name.png"`. Before the
// text is cleaned, each reference becomes `<img data-att="<id>" alt="name">`
// when the ticket has an image of that name (one with a thumbnail), and the
// plain, escaped name otherwise; no download address reaches the assistant.
//
// The attachment functions take the ticket's attachment records as they are
// cached: any record with `id`, `filename`, `created_on` and an optional
// `thumbnail_url`. All functions are pure, never fail and copy text that fits
// no rule as written.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace attachments {

// "&nbsp;", "&ensp;", "&emsp;", "&thinsp;" and every numeric reference to a
// white-space character become one blank each (the ";" must stand within 12
// bytes of the "&"); other entities stay as written. Then every white-space
// character outside ASCII (the no-break space, U+2000 to U+200A, ...) becomes
// one blank; tab and line feed stay.
[[nodiscard]] std::string blank_space_entities(std::string_view text);
// Only the second half of `blank_space_entities`: every white-space character
// outside ASCII becomes one blank; entities stay as written. For plain texts,
// where "&nbsp;" is what the user typed.
[[nodiscard]] std::string blank_space_characters(std::string_view text);

// `blank_space_entities`, then "&lt;", "&gt;", "&quot;", "&#39;" and last
// "&amp;" decoded, each over the whole text: "&amp;lt;" gives "&lt;".
[[nodiscard]] std::string decode_text_entities(std::string_view text);

// "&", "<", ">" and the double quote escaped; the apostrophe is not.
[[nodiscard]] std::string escape_html(std::string_view text);

template <class A>
concept AttachmentRecord = requires(const A& a) {
  { a.id } -> std::convertible_to<std::uint64_t>;
  { a.filename } -> std::convertible_to<std::string_view>;
  { a.created_on } -> std::convertible_to<std::string_view>;
  { a.thumbnail_url.has_value() } -> std::same_as<bool>;
};

namespace detail {
// The comparison key of a file name: space entities blanked, lower-cased.
[[nodiscard]] std::string name_key(std::string_view name);
// The reference rewriting, with `image_of(name)` telling the id of the image
// attachment that a name refers to.
[[nodiscard]] std::string link_refs(std::string_view html,
                                    const std::function<std::optional<std::uint64_t>(std::string_view)>& image_of);
}  // namespace detail

// The attachment whose file name equals `name` (space entities blanked and
// letter case ignored on both sides); of several, the one with the greatest
// `created_on` (compared as text), and on a tie the later in the list.
template <AttachmentRecord A>
[[nodiscard]] const A* find_attachment(std::string_view name, std::span<const A> list) {
  std::string key = detail::name_key(name);
  const A* found = nullptr;
  for (const A& a : list) {
    if (detail::name_key(a.filename) != key) continue;
    if (found == nullptr || std::string_view(a.created_on) >= std::string_view(found->created_on)) found = &a;
  }
  return found;
}

// The text with every `attachment:"name"` replaced by the image tag of the
// named image attachment, or by the escaped name. A reference without its
// closing quote leaves the rest of the text as written.
template <AttachmentRecord A>
[[nodiscard]] std::string link_attachment_refs(std::string_view html, std::span<const A> list) {
  return detail::link_refs(html, [&](std::string_view name) -> std::optional<std::uint64_t> {
    const A* a = find_attachment(name, list);
    if (a == nullptr || !a->thumbnail_url.has_value()) return std::nullopt;
    return a->id;
  });
}

}  // namespace attachments

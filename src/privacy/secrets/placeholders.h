// The numbering of personal numbers and the markers in texts: the kinds'
// names, `PlaceholderTable` and the passes that read numbered placeholders
// back (`restore_markers`, `restore_markers_in_text`,
// `strip_placeholder_numbers`, `is_marker_kind`) of privacy/secrets.h are
// defined here. A marker already in a text ("[password]", "[phone 2]") is
// never masked again, and no rule reads a key or a value out of one.
// Internal to the secrets module; a `PlaceholderTable` takes its own lock.
//
// Here too the allow-list of values that stand in a secret's place without
// being one: what a template, a shell or a manual writes there, and what a
// person types to hide a token ("ghp_xxxxxxxx...").
//
//   placeholder_for(table, Phone, "601 234 567")   // "[phone 1]"
//   placeholder_for(table, Phone, "+48601234567")  // "[phone 1]": the same key
//   restore_markers(table, "call [phone 1]")       // "call \x1fphone\x1f601 234 567\x1f"
//   restore_markers_in_text(table, "[phone 9]")    // "[phone 9] is not known to Velloran."
#pragma once

#include <string_view>

namespace secrets {

// A marker of the masking: a label, or a personal number's placeholder.
inline constexpr std::string_view kMarker =
    R"(\[(?:secret(?:: [A-Za-z ]+)?|password|credentials|(?:phone|pesel|nip|iban|card)(?: [0-9]+)?)\])";

// Whether a value found where a secret stands is none: "true", "null"; one
// character repeated; a variable or a template's field ("$VAR", "${var}",
// "$(cmd)", "%VAR%", "%s", "@VAR@", "{{ var }}", "{0}", "<name>", "[NAME]");
// a path of the system's folders; the alphabet in order.
[[nodiscard]] bool allowed_value(std::string_view value);

// Whether a token is written over: a run of five "x", "*", "#" or ".", a
// letter or a sign seven times in a row past its start, or one character in
// most of its places ("ghp_xxxx...", "sntryu_aaaa...", "00000...0TUVWXYZ").
[[nodiscard]] bool written_over_token(std::string_view token);

}  // namespace secrets

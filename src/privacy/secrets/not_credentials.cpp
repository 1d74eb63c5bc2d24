#include "privacy/secrets/not_credentials.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "privacy/secrets/placeholders.h"
#include "text/unicode.h"

namespace secrets {

namespace {

// The longest value read as a placeholder, in bytes: a variable, a field to
// fill in or a few words ("YOUR_PASSWORD_HERE", "{{ vault_db_password }}").
constexpr std::size_t kLongestPlaceholder = 128;

// A character between the parts of a key or of a value made of words.
bool between_parts(char c) { return c == '_' || c == '-' || c == '.' || c == ' ' || c == '\t' || c == ':' || c == '/'; }

// The parts of a key or of a value made of words, in lower case.
std::vector<std::string> parts_of(std::string_view s) {
  std::vector<std::string> parts;
  std::string part;
  char last = 0;
  const auto flush = [&] {
    if (!part.empty()) parts.push_back(unicode::to_lower(part));
    part.clear();
  };
  for (char c : s) {
    if (between_parts(c)) {
      flush();
    } else {
      if (c >= 'A' && c <= 'Z' && last >= 'a' && last <= 'z') flush();
      part.push_back(c);
    }
    last = c;
  }
  flush();
  return parts;
}

bool one_of(std::string_view word, std::span<const std::string_view> list) {
  return std::ranges::find(list, word) != list.end();
}

// Words that name a credential, or say that a value is an example of one
// (placeholder_words.txt).
constexpr std::string_view kPlaceholderWords[] = {
#include "privacy/secrets/placeholder_words.inc"
};

// A setting about a credential, not the credential (setting_words.txt).
constexpr std::string_view kSettingWords[] = {
#include "privacy/secrets/setting_words.inc"
};

// The last word of a setting that names a program or a store
// (program_words.txt), or refs (ref_words.txt).
constexpr std::string_view kProgramWords[] = {
#include "privacy/secrets/program_words.inc"
};
constexpr std::string_view kRefWords[] = {
#include "privacy/secrets/ref_words.inc"
};

// A name of things, not a secret: lower-case words joined by "-", the last
// part a version ("jjwt-jackson-0.11.2") or a number of six digits or more
// ("cmp2-qat-1208358310"), as packages and resources are named.
bool resource_name(std::string_view v) {
  if (v.empty() || v.front() == '-' || v.back() == '-') return false;
  if (!std::ranges::all_of(v, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'; }))
    return false;
  const std::size_t dash = v.rfind('-');
  if (dash == std::string_view::npos || v.find('-') == dash) return false;  // two parts at least before the last
  const std::string_view last = v.substr(dash + 1);
  const bool digits_and_dots = std::ranges::all_of(last, [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
  const bool version = digits_and_dots && last.find('.') != std::string_view::npos && last.front() != '.' && last.back() != '.';
  const bool number = digits_and_dots && last.find('.') == std::string_view::npos && last.size() >= 6;
  const std::string_view words = v.substr(0, dash);
  return (version || number) && std::ranges::any_of(words, [](char c) { return c >= 'a' && c <= 'z'; }) &&
         words.find('.') == std::string_view::npos;
}

// `text` equals `lower` (ASCII, lower case) but for the case of its letters.
bool ascii_lower_equals(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((text[i] >= 'A' && text[i] <= 'Z' ? text[i] | 0x20 : text[i]) != lower[i]) return false;
  return true;
}

// Words that stand in for any value in examples.
constexpr std::array<std::string_view, 6> kStandIns = {"foo", "bar", "baz", "foobar", "dummy", "redacted"};

// A value a tool wrote encrypted (sops's "ENC[AES256_GCM,data:...]"), or one
// already cut short by a redaction ("ops_eyJz..[Redacted]"): what shows of
// it is no credential.
bool encrypted_or_redacted(std::string_view value) {
  if (value.starts_with("ENC[")) return true;
  // The key-value rule's value has lost its closing "]" ("..[Redacted").
  for (std::string_view mark : {"[redacted]", "[redacted", "<redacted>", "(redacted)"})
    if (value.size() >= mark.size() && ascii_lower_equals(value.substr(value.size() - mark.size()), mark)) return true;
  return false;
}

// Whether the value is one of the stand-in words, in any case.
bool stand_in(std::string_view value) {
  return std::ranges::any_of(kStandIns, [&](std::string_view word) { return ascii_lower_equals(value, word); });
}

}  // namespace

bool placeholder_form(std::string_view value) {
  // Every check below reads the whole value, and a value may run to the end
  // of a long line for each key on it ("a?token=x&secret=y&..."): a value
  // longer than any placeholder is read no further.
  if (value.empty() || value.size() > kLongestPlaceholder) return false;
  if (value.size() >= 2 && ((value.front() == '<' && value.back() == '>') ||
                            (value.front() == '[' && value.back() == ']')))
    return true;
  if (value.size() >= 3 && std::ranges::all_of(value, [&](char c) { return c == value.front(); })) return true;
  // One or two characters are too few to tell a variable from a password.
  if (value.size() >= 3 && allowed_value(value)) return true;
  if (resource_name(value)) return true;
  if (stand_in(value) || encrypted_or_redacted(value)) return true;
  // A token written over ("hf_xxxx...", "pnu_XXXX..."), one token long: a
  // value that ran on past a ";" or "=" is more than one.
  std::string_view token = value;
  while (token.ends_with('=')) token.remove_suffix(1);  // base64's padding
  if (std::ranges::none_of(token, [](char c) { return c == ';' || c == '=' || c == '&' || c == ' '; }) &&
      written_over_token(token))
    return true;
  // A manual's name for a value ("PASSWORD", "FILE", "KEY_ID"): capitals
  // and "_" only, no digit.
  return value.size() >= 3 && std::ranges::all_of(value, [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

bool placeholder_value(std::string_view value) {
  if (placeholder_form(value)) return true;
  if (value.size() > kLongestPlaceholder) return false;
  // Words only, one of them a credential's or an example's word. A
  // lower-case letter before an upper-case one makes a made-up password
  // ("MySecretKey"), not words; without it, only a separator makes two words.
  for (std::size_t i = 1; i < value.size(); ++i)
    if (value[i - 1] >= 'a' && value[i - 1] <= 'z' && value[i] >= 'A' && value[i] <= 'Z') return false;
  if (std::ranges::none_of(value, between_parts)) return false;
  const std::vector<std::string> parts = parts_of(value);
  if (parts.size() < 2) return false;
  bool named = false;
  for (const std::string& part : parts) {
    const std::u32string chars = unicode::to_chars(part);
    if (!std::ranges::all_of(chars, [](char32_t c) { return unicode::is_alphabetic(c); })) return false;
    if (one_of(part, kPlaceholderWords)) named = true;
  }
  return named;
}

namespace {

bool digits_at(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  return std::ranges::all_of(text.substr(at, count), [](char c) { return c >= '0' && c <= '9'; });
}

// "13:47:19" at `at`.
bool clock_at(std::string_view text, std::size_t at) {
  return digits_at(text, at, 2) && text.substr(at + 2, 1) == ":" && digits_at(text, at + 3, 2) &&
         text.substr(at + 5, 1) == ":" && digits_at(text, at + 6, 2);
}

// A word of letters that a colon and a blank end: the key of the next
// field after an empty prompt ("Password: Author: jan"), not its value.
bool next_key_at(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t stop = end;
  if (stop > start && text[stop - 1] == ':') --stop;
  else if (stop >= text.size() || text[stop] != ':') return false;
  if (stop == start || stop - start > 24) return false;
  for (std::size_t p = start; p < stop; ++p)
    if (!((text[p] >= 'a' && text[p] <= 'z') || (text[p] >= 'A' && text[p] <= 'Z'))) return false;
  const std::size_t after = stop + 1;
  return after == text.size() || text[after] == ' ' || text[after] == '\t' || text[after] == '\n' || text[after] == '\r';
}

// A command's output put in a variable, "=`tool get /path`": the value
// starts inside backticks after "=", and a blank stands before the closing
// one (a command and its arguments; a password in inline code has none).
bool command_output_at(std::string_view text, std::size_t start) {
  if (start < 2 || text[start - 1] != '`' || text[start - 2] != '=') return false;
  const std::size_t close = text.find_first_of("`\n", start);
  if (close == std::string_view::npos || text[close] != '`') return false;
  return text.substr(start, close - start).find(' ') != std::string_view::npos;
}

}  // namespace

bool log_stamp_at(std::string_view text, std::size_t at) {
  // glog's level and date: "E0414 13:47:19.485683".
  if (at < text.size() && std::string_view("IWEF").find(text[at]) != std::string_view::npos &&
      digits_at(text, at + 1, 4) && text.substr(at + 5, 1) == " " && clock_at(text, at + 6))
    return true;
  // A date and its time: "2026-04-14 13:47:19", "2026-04-14T13:47:19Z".
  if (digits_at(text, at, 4) && text.substr(at + 4, 1) == "-" && digits_at(text, at + 5, 2) &&
      text.substr(at + 7, 1) == "-" && digits_at(text, at + 8, 2) && at + 10 < text.size() &&
      (text[at + 10] == ' ' || text[at + 10] == 'T') && clock_at(text, at + 11))
    return true;
  return clock_at(text, at);
}

bool placeholder_at(std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view value = text.substr(start, end - start);
  if (log_stamp_at(text, start)) return true;
  if (command_output_at(text, start)) return true;
  if (next_key_at(text, start, end)) return true;
  for (std::string_view open : {"{{", "${{", "{%"}) {
    if (!value.starts_with(open)) continue;
    const std::string_view close = open == "{%" ? "%}" : "}}";
    // The field closes within a placeholder's length, on its line.
    const std::string_view field = text.substr(start, kLongestPlaceholder);
    const std::size_t line_end = std::min(field.find('\n'), field.size());
    const std::size_t closing = field.substr(0, line_end).find(close, open.size());
    if (closing != std::string_view::npos) return true;
  }
  return placeholder_value(value);
}

namespace {

// Whether the last of a name's two or more parts is one of `list`.
bool last_part_one_of(std::string_view name, std::span<const std::string_view> list) {
  const std::vector<std::string> parts = parts_of(name);
  return parts.size() >= 2 && one_of(parts.back(), list);
}

}  // namespace

bool names_a_program(std::string_view name) {
  return last_part_one_of(name, kProgramWords) || last_part_one_of(name, kRefWords);
}

bool names_refs(std::string_view name) { return last_part_one_of(name, kRefWords); }

bool random_looking(std::string_view value) {
  if (value.size() < 6) return false;
  bool letter = false;
  bool digit = false;
  bool lower_case = true;     // lower-case letters, digits and "-", "_", "." only
  bool joined = false;        // parts joined by one of those
  bool digit_inside = false;  // a digit with a letter after it in its part
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c >= 'a' && c <= 'z') {
      letter = true;
    } else if ((c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80) {
      letter = true;
      lower_case = false;
    } else if (c >= '0' && c <= '9') {
      digit = true;
      if (i + 1 < value.size() && value[i + 1] >= 'a' && value[i + 1] <= 'z') digit_inside = true;
    } else if (c == '-' || c == '_' || c == '.') {
      joined = true;
    } else if (c == ' ' || c == '\t') {
      return false;
    } else {
      lower_case = false;
    }
  }
  const bool program = lower_case && (joined || !digit_inside);
  return letter && digit && !program;
}

bool command_line_value(std::string_view value) {
  const auto name_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
  };
  // The program's name, its subcommands ("aws-vault export"), then an
  // option ("-f", "--timeout=3600") or a synopsis's field ("[<options>]").
  bool first = true;
  std::size_t at = 0;
  while (at < value.size()) {
    const std::size_t end = std::min(value.find_first_of(" \t", at), value.size());
    const std::string_view word = value.substr(at, end - at);
    if (word.empty()) return false;
    if (!first && (word.front() == '[' || word.front() == '<')) return true;
    if (!first && word.size() >= 2 && word[0] == '-' &&
        (word[1] == '-' || (word[1] >= 'a' && word[1] <= 'z') || (word[1] >= 'A' && word[1] <= 'Z')))
      return true;
    if (!(word.front() >= 'a' && word.front() <= 'z') || !std::ranges::all_of(word, name_char)) return false;
    first = false;
    at = value.find_first_not_of(" \t", end);
    if (at == std::string_view::npos) return false;
  }
  return false;
}

bool reference_path(std::string_view value) {
  const std::size_t slash = value.find('/');
  if (slash == 0 || slash == std::string_view::npos || value.back() == '/') return false;
  const std::string_view first = value.substr(0, slash);
  if (!std::ranges::all_of(first, [](char c) { return c >= 'a' && c <= 'z'; })) return false;
  return std::ranges::all_of(value.substr(slash), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' || c == '*';
  }) && value.find("//") == std::string_view::npos;
}

bool git_ref(std::string_view value) {
  return value == "HEAD" || (value.starts_with("refs/") && reference_path(value));
}

bool setting_key(std::string_view key) {
  const std::vector<std::string> parts = parts_of(key);
  if (parts.size() < 2) return false;
  return std::ranges::any_of(parts, [](const std::string& part) { return one_of(part, kSettingWords); });
}

}  // namespace secrets

#include "privacy/secrets/placeholders.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

#include <fmt/format.h>

#include "privacy/secrets/scan.h"
#include "privacy/secrets/shared.h"
#include "text/unicode.h"

namespace secrets {

namespace {

constexpr std::array<std::string_view, 6> kKindNames = {"secret", "phone", "pesel", "nip", "iban", "card"};
constexpr std::array<std::string_view, 6> kPlainMarkers = {"[secret]", "[phone]", "[pesel]",
                                                           "[nip]",    "[iban]",  "[card]"};

std::size_t index_of(MarkerKind kind) { return static_cast<std::size_t>(kind); }

std::string comparison_key(MarkerKind kind, std::string_view value) {
  std::string key;
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < value.size();) {
    const std::size_t start = pos;
    const char32_t c = unicode::next(value, pos);
    if (unicode::is_alphanumeric(c)) {
      key.append(value.substr(start, pos - start));
      ++chars;
    }
  }
  // The prefixes dropped are ASCII, so characters and bytes agree.
  if (kind == MarkerKind::Phone) {
    if (chars == 13 && value.starts_with("0048")) return key.substr(4);
    if (chars == 11 && value.starts_with("+48")) return key.substr(2);
  }
  if (kind == MarkerKind::Iban && key.starts_with("PL")) return key.substr(2);
  return key;
}

std::string numbered_placeholder(MarkerKind kind, std::size_t number) {
  return fmt::format("[{} {}]", kind_name(kind), number);
}

}  // namespace

std::string_view kind_name(MarkerKind kind) { return kKindNames[index_of(kind)]; }
std::string_view plain_marker(MarkerKind kind) { return kPlainMarkers[index_of(kind)]; }

std::optional<MarkerKind> kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i)
    if (kKindNames[i] == name) return static_cast<MarkerKind>(i);
  return std::nullopt;
}

std::vector<PlaceholderTable::Entry> PlaceholderTable::entries() const {
  const std::lock_guard lock(mutex_);
  return entries_;
}

const PlaceholderTable::Entry* PlaceholderTable::numbered(MarkerKind kind, std::string_view number) const {
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
  if (ec != std::errc() || end != number.data() + number.size() || n == 0) return nullptr;
  const auto& list = by_kind_[index_of(kind)];
  if (n > list.size()) return nullptr;
  return &entries_[list[n - 1]];
}

std::string placeholder_for(PlaceholderTable& placeholders, MarkerKind kind, std::string_view value) {
  std::string key = comparison_key(kind, value);
  const std::lock_guard lock(placeholders.mutex_);
  auto& list = placeholders.by_kind_[index_of(kind)];
  const auto [it, added] = placeholders.numbers_[index_of(kind)].try_emplace(key, list.size() + 1);
  if (added) {
    placeholders.entries_.push_back({std::move(key), kind, std::string(value)});
    list.push_back(placeholders.entries_.size() - 1);
  }
  return numbered_placeholder(kind, it->second);
}

std::string restore_markers(PlaceholderTable& placeholders, std::string_view text) {
  if (text.find('[') == std::string_view::npos) return std::string(text);
  const rx::Regex& re = secret_patterns().numbered_marker;
  const std::lock_guard lock(placeholders.mutex_);
  std::vector<Replacement> replacements;
  for (const rx::Match& m : re.find_all(text)) {
    const rx::Span kind_span = *m.group(1);
    const rx::Span number_span = *m.group(2);
    const MarkerKind kind = *kind_from_name(text.substr(kind_span.start, kind_span.size()));
    const auto* entry = placeholders.numbered(kind, text.substr(number_span.start, number_span.size()));
    if (entry == nullptr) continue;
    replacements.push_back({fmt::format("\x1f{}\x1f{}\x1f", kind_name(kind), entry->value), m.start(), m.end()});
  }
  return apply_replacements(text, replacements);
}

std::expected<std::string, std::string> restore_markers_in_text(PlaceholderTable& placeholders,
                                                                 std::string_view text) {
  const rx::Regex& re = secret_patterns().numbered_marker;
  const std::vector<rx::Match> found = re.find_all(text);
  const auto kind_of = [&](const rx::Match& m) {
    const rx::Span s = *m.group(1);
    return *kind_from_name(text.substr(s.start, s.size()));
  };
  const auto number_of = [&](const rx::Match& m) {
    const rx::Span s = *m.group(2);
    return text.substr(s.start, s.size());
  };
  {
    const std::lock_guard lock(placeholders.mutex_);
    for (const rx::Match& m : found)
      if (placeholders.numbered(kind_of(m), number_of(m)) == nullptr)
        return std::unexpected(fmt::format("{} is not known to Velloran.", text.substr(m.start(), m.end() - m.start())));
  }
  const std::lock_guard lock(placeholders.mutex_);
  std::vector<Replacement> replacements;
  for (const rx::Match& m : found)
    replacements.push_back({placeholders.numbered(kind_of(m), number_of(m))->value, m.start(), m.end()});
  return apply_replacements(text, replacements);
}

std::string strip_placeholder_numbers(std::string_view text) {
  return secret_patterns().numbered_marker.replace_all(text, "[$1]");
}

bool is_marker_kind(std::string_view text) {
  if (!text.starts_with('[')) return false;
  const std::string_view rest = text.substr(1);
  for (std::size_t i = 1; i < kKindNames.size(); ++i) {
    const std::string_view word = kKindNames[i];
    if (word.starts_with(rest)) return true;
    if (rest.size() > word.size() && rest.starts_with(word) && rest[word.size()] == ' ' &&
        std::ranges::all_of(rest.substr(word.size() + 1), [](char c) { return c >= '0' && c <= '9'; }))
      return true;
  }
  return false;
}

namespace {

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '-'; }

// The whole value is a name between these ends: "${" "}", "%" "%", ...
bool wrapped_name(std::string_view v, std::string_view open, std::string_view close) {
  if (v.size() <= open.size() + close.size() || !v.starts_with(open) || !v.ends_with(close)) return false;
  const std::string_view inner = v.substr(open.size(), v.size() - open.size() - close.size());
  return std::ranges::all_of(inner, [](char c) { return name_char(c) || c == ' ' || c == '|' || c == '(' || c == ')'; });
}

}  // namespace

// A real token may open with a run, as X's bearer tokens do with their
// "A"s, and hold a run of digits, as Slack's do.
bool written_over_token(std::string_view v) {
  std::array<std::size_t, 256> counts{};
  std::size_t run = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    ++counts[static_cast<unsigned char>(c)];
    run = i > 0 && v[i - 1] == c ? run + 1 : 1;
    const bool over = c == 'x' || c == 'X' || c == '*' || c == '#' || c == '.';
    const bool digit = c >= '0' && c <= '9';
    if ((over && run >= 5) || (!digit && run >= 7 && run <= i)) return true;
  }
  return v.size() >= 12 && std::ranges::max(counts) * 10 > v.size() * 6;
}

bool allowed_value(std::string_view v) {
  if (v.empty()) return false;
  const auto same_letters = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) { return (x | 0x20) == y; });
  };
  for (std::string_view word : {"true", "false", "null", "none", "nil"})
    if (same_letters(v, word)) return true;
  if (v.size() >= 3 && std::ranges::all_of(v, [&](char c) { return c == v.front(); })) return true;
  if (v.front() == '$') {
    // "$HOME", "$db_pass", "$1": a name in one case, or a number; "$ecretPa55"
    // is a password.
    const std::string_view rest = v.substr(1);
    const auto all = [&](auto pred) { return !rest.empty() && std::ranges::all_of(rest, pred); };
    if (all([](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }) ||
        all([](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }) || all([](char c) { return c >= '0' && c <= '9'; }))
      return true;
    // "${VAR}", "${VAR:-default}", "$(command)", "${{ expression }}", also
    // where a value that stops at a blank cuts them ("$(cat"); "$2}"
    if (v.starts_with("${") || v.starts_with("$(")) return true;
    if (rest.size() >= 1 && std::isdigit(static_cast<unsigned char>(rest.front())) != 0 &&
        std::ranges::all_of(rest, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '}'; }))
      return true;
  }
  // "{0}", "{SumoAccessKey}"; a value in braces with letters and digits
  // mixed is a token in braces.
  const bool named_in_braces = wrapped_name(v, "{", "}") && (std::ranges::none_of(v, [](char c) { return c >= '0' && c <= '9'; }) ||
                                                            std::ranges::none_of(v, [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }));
  if (named_in_braces || wrapped_name(v, "%", "%") || wrapped_name(v, "@", "@") || wrapped_name(v, "<", ">") ||
      wrapped_name(v, "[", "]") || wrapped_name(v, "#{", "}") || (v.starts_with("{{") && v.ends_with("}}")))
    return true;
  // A format's field ("%s", "%-d"), a path of the system's folders.
  if (v.size() <= 3 && v.front() == '%' && std::isalpha(static_cast<unsigned char>(v.back())) != 0) return true;
  for (std::string_view folder : {"/bin/", "/etc/", "/home/", "/opt/", "/tmp/", "/usr/", "/var/", "/Users/"})
    if (v.starts_with(folder)) return true;
  // The alphabet in order, in either case.
  std::size_t run = 0;
  for (char c : v) {
    const char letter = static_cast<char>(c | 0x20);
    run = letter == static_cast<char>('a' + run) ? run + 1 : (letter == 'a' ? 1 : 0);
    if (run == 26) return true;
  }
  return false;
}

}  // namespace secrets

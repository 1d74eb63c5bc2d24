#include "privacy/secrets/loose_pairs.h"

#include <algorithm>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/scan.h"
#include "privacy/secrets/shared.h"
#include "text/unicode.h"

namespace secrets {

bool plain_word(std::string_view token) {
  const std::u32string chars = unicode::to_chars(token);
  const auto around = [](char32_t c) {
    return std::u32string_view(U"()\"'\u201E\u201D\u201C\u00AB\u00BB.,;:!?\u2026\u2010").find(c) != std::u32string_view::npos;
  };
  std::size_t from = 0;
  std::size_t to = chars.size();
  while (from < to && around(chars[from])) ++from;
  // A hyphen at the end breaks the word at its line's end ("verifi-").
  while (to > from && (around(chars[to - 1]) || chars[to - 1] == '-')) --to;
  if (to - from < 4) return true;
  bool upper = false;
  bool lower = false;
  for (std::size_t i = from; i < to; ++i) {
    const char32_t c = chars[i];
    if (c == '-' && i > from && i + 1 < to && chars[i - 1] != '-') continue;
    if (!unicode::is_alphabetic(c)) return false;
    if (i == from) continue;
    if (unicode::lower_char(c) != c) {
      upper = true;
    } else if (unicode::upper_char(c) != c) {
      lower = true;
    }
  }
  return !(upper && lower);
}

bool words_follow(std::string_view text, std::size_t end) {
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  if (end >= text.size()) return false;
  return unicode::is_alphanumeric(unicode::next(text, end));
}

namespace {

// Whether `login`, which ends at `end`, is a login (letters, ".", "_",
// "-", "@", no digit) and a sign that parts it from a password follows it
// on its line, with a value after: " - ", " / ", " | ", "->", "=>".
bool login_before_password(std::string_view text, std::string_view login, std::size_t end) {
  if (!std::ranges::all_of(login, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80 ||
               c == '.' || c == '_' || c == '-' || c == '@';
      }))
    return false;
  std::size_t at = end;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  const bool spaced = at > end;
  std::size_t sign = at;
  for (std::string_view s : {"->", "=>", "/", "|", "\u2192"})
    if (text.substr(at).starts_with(s)) sign = at + s.size();
  if (sign == at && spaced) {
    for (std::string_view s : {"-", "\u2013", "\u2014"})
      if (text.substr(at).starts_with(s)) sign = at + s.size();
    if (sign == at || sign >= text.size() || (text[sign] != ' ' && text[sign] != '\t')) return false;
  }
  if (sign == at) return false;
  while (sign < text.size() && (text[sign] == ' ' || text[sign] == '\t')) ++sign;
  return sign < text.size() && text[sign] != '\n' && text[sign] != '\r';
}

// Whether `v`, on the line after a key and its "=" (`key`, `raw` the
// value's span), continues the key's value as an INI file's indented line
// does: the key starts its line, the value stands alone on its own, and it
// is neither the next key ("user=x"), a comment or an option, nor code (a
// call, a statement's ";").
bool continued_value(std::string_view text, rx::Span key, rx::Span raw, std::string_view v) {
  const auto blank = [&](std::size_t k) { return text[k] == ' ' || text[k] == '\t'; };
  std::size_t line = key.start;
  while (line > 0 && blank(line - 1)) --line;
  // A list item's bullet or number before the key ("- token =", "2. hasło
  // ="), as a tracker's Markdown writes an item: the item is the line.
  if (line > 0 && line < key.start && std::string_view("-*+").find(text[line - 1]) != std::string_view::npos) {
    --line;
  } else if (line > 1 && line < key.start && (text[line - 1] == '.' || text[line - 1] == ')')) {
    std::size_t digits = line - 1;
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9' && line - digits <= 3) --digits;
    if (digits < line - 1) line = digits;
  }
  while (line > 0 && blank(line - 1)) --line;
  if (line > 0 && text[line - 1] != '\n') return false;
  std::size_t after = raw.end;
  while (after < text.size() && (blank(after) || text[after] == '\r')) ++after;
  if (after < text.size() && text[after] != '\n') return false;
  if (v.empty() || std::string_view("#;-$%").find(v.front()) != std::string_view::npos) return false;
  if (v.find('(') != std::string_view::npos || v.ends_with(';') || v.ends_with('{')) return false;
  // A variable's name that holds a credential's word ("password",
  // "self.api_token"): code that assigns it, not its value.
  if (std::ranges::all_of(v, [](char c) { return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c == '.'; })) {
    const std::string lower = unicode::to_lower(v);
    for (std::string_view word : {"pass", "pwd", "token", "secret", "key"})
      if (lower.find(word) != std::string::npos) return false;
  }
  // A name and "=": the next key ("user=x", "jdbc.url=", "API_KEY="), not
  // base64 and its padding ("c2VjcmV0=", "c2VjcmV0MQ=="), whose letters
  // and digits hold no joint and no word in lower case.
  const std::size_t sign = v.find('=');
  if (sign == std::string_view::npos || sign == 0) return true;
  const std::string_view name = v.substr(0, sign);
  const auto is = [&](auto&& test) { return std::ranges::all_of(name, test); };
  if (!is([](char c) { return is_ascii_alnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-'; }))
    return true;
  const bool more = sign + 1 < v.size() && v[sign + 1] != '=';
  const bool joined = name.find_first_of("_.-") != std::string_view::npos;
  return !(more || joined || is([](char c) { return c >= 'a' && c <= 'z'; }));
}

// The secret of one match of the looser forms, or none when its value stays.
std::optional<SecretMatch> loose_secret(std::string_view text, const rx::Match& m, rx::Span value_group,
                                        std::string_view form) {
  const auto key_of = [&](std::string_view p, std::string_view k) -> std::string_view {
    if (m.group(p)) return kPassword;
    const rx::Span key = *m.group(k);
    return key_label(text.substr(key.start, key.size()));
  };
  std::string_view label = kPassword;
  if (form == "vn")
    label = m.group("wn") ? key_label(text.substr(m.group("wn")->start, m.group("wn")->size())) : key_of("pn", "kn");
  if (form == "vl") label = key_of("pl", "kl");
  if (form == "ve" || form == "ei") label = key_label(text.substr(m.group("ke")->start, m.group("ke")->size()));
  if (form == "vh") label = kSecret;
  // An INI value continued on the line after its key and "=".
  const bool continued = form == "ei";
  rx::Span value = trim_value(text, value_group);
  while (value.end > value.start && text[value.end - 1] == '*') --value.end;
  // A block scalar's value ("password: |-" or ">" and the value on the
  // next line) is the whole of that line, words and all.
  const bool block = form == "vn" && m.group("bn").has_value();
  if (block && value_group.size() > 0 && text[value_group.start] != '"' && text[value_group.start] != '\'') {
    value.end = std::min(text.find('\n', value.start), text.size());
    while (value.end > value.start && (text[value.end - 1] == ' ' || text[value.end - 1] == '\t' ||
                                        text[value.end - 1] == '\r'))
      --value.end;
  }
  const std::string_view v = text.substr(value.start, value.size());
  // "login: jan / hasło: x", "Hasło:\nHasło: x": the key of the next pair
  // is no value.
  if (v.ends_with(':')) return std::nullopt;
  if (left_in_clear(v, label) || table_rule(v) || placeholder_at(text, value.start, value.end)) return std::nullopt;
  for (std::string_view key : {"kn", "kl", "ke"})
    if (const auto k = m.group(key); k && setting_key(text.substr(k->start, k->size()))) return std::nullopt;
  if ((form == "vc" || (form == "ve" && !continued)) && plain_word(v)) return std::nullopt;
  if (continued && !continued_value(text, *m.group("ke"), value_group, v)) return std::nullopt;
  // A password's word at the end of a longer name ("reset-admin-password
  // my-domain.com") names a command or a setting, not the value after it.
  if (const std::size_t key = m.group("f")->start;
      form == "vc" && key > 0 && std::string_view("-./").find(text[key - 1]) != std::string_view::npos)
    return std::nullopt;
  // After a sentence that mentions a password and ends with a colon, the
  // next line is the password only when it stands alone: a command or a
  // line of prose follows such a sentence too.
  if (form == "vn" && !block && (m.group("pn") || m.group("wn")) && words_follow(text, value_group.end))
    return std::nullopt;
  // After a secret's key and words, a plain word is no token either.
  if (form == "vn" && m.group("wn") && plain_word(v)) return std::nullopt;
  // A prompt, a comment or an option on the next line is none.
  if (form == "vn" && std::string_view("$#>%-").find(v.front()) != std::string_view::npos) return std::nullopt;
  if (form == "vn" && !block && plain_word(v) && words_follow(text, value_group.end)) return std::nullopt;
  // A login before its password on the next line ("Users and passwords:\n
  // admin - x"): the list's rule reads the password.
  if (form == "vn" && login_before_password(text, v, value_group.end)) return std::nullopt;
  return SecretMatch{value.start, value.end, kKeyValueOrder, label, MarkerKind::Secret, false};
}

// Where a match of the looser forms (`span`, the whole match) can only be
// a password's key before a value on its line, a copula or a dash between,
// and that value is a plain word, which such a key's value never is: the
// key's start (`start`) and the value's (`end`). So the match holds
// letters, hyphens and blanks only, since every other form has a colon, an
// "=", a tag, a slash, a bracket, a quote or a line break, and its last
// word is shorter than the 40 hex digits of a Polish API key's form.
std::optional<rx::Span> key_before_plain_word(std::string_view text, rx::Span span) {
  std::size_t key = span.start;
  if (std::size_t after = key; !unicode::is_alphabetic(unicode::next(text, after))) key = after;
  std::size_t value = key;
  for (std::size_t p = key; p < span.end;) {
    if (text[p] == ' ' || text[p] == '\t') {
      value = ++p;
    } else if (text[p] == '-') {
      ++p;
    } else if (!unicode::is_alphabetic(unicode::next(text, p))) {
      return std::nullopt;
    }
  }
  if (value == key || value >= span.end || span.end - value >= 40) return std::nullopt;
  if (!plain_word(text.substr(value, span.end - value))) return std::nullopt;
  return rx::Span{key, value};
}

constexpr std::string_view kLooseValues[] = {"vn", "vl", "vu", "ve", "ei", "vh", "vc"};

// The looser forms over the whole text: a value may lie on the line after
// its key. Each search starts just before the last value found, which may
// itself be the key of the next pair; nothing before it is read again, but
// a tag that a match steps over between its key and its value, which may
// hold a pair of its own ("Hasło:\n</s hasło: x ng>y"), searched before
// the value. The stretches of two matches never overlap.
template <class Found>
void each_loose_pair(std::string_view text, const rx::Regex& re, const std::vector<rx::Span>& markers, Found&& found,
                     std::size_t pos = 0) {
  // The form and the value of a match; its key starts at group `f`.
  const auto value_of = [](const rx::Match& m) {
    for (std::string_view name : kLooseValues)
      if (const auto g = m.group(name)) return std::pair{name, *g};
    return std::pair{std::string_view(), rx::Span{}};
  };
  const auto take = [&](const rx::Match& m) {
    const auto [form, value] = value_of(m);
    const std::size_t key = m.group("f")->start;
    if (first_overlapping(markers, key, value.start) != markers.end()) return;
    if (const auto secret = loose_secret(text, m, value, form)) found(*secret);
  };
  while (const auto span = re.find_span(text, pos)) {
    // A password's key before a plain word ("Hasło Hasło", "hasło to
    // proste"), the most common match of all (a header row of key words
    // makes one for each), holds no secret: the engine is asked for the
    // match's parts only where another form may stand.
    if (const auto plain = key_before_plain_word(text, *span)) {
      pos = plain->end;
      (void)unicode::previous(text, pos);
      pos = std::max(pos, plain->start + 1);
      continue;
    }
    const auto m = re.find(text, span->start);  // the same match, its parts
    const rx::Span value = value_of(*m).second;
    const std::size_t key = m->group("f")->start;
    if (text.substr(key, value.start - key).find('<') != std::string_view::npos) {
      std::size_t inner = key + 1;
      while (const auto im = re.find(text, inner, value.start)) {
        take(*im);
        inner = std::max(value_of(*im).second.start, im->group("f")->start + 1);
      }
    }
    take(*m);
    pos = value.start;
    (void)unicode::previous(text, pos);
    pos = std::max(pos, key + 1);
  }
}

// The colon before a link's tag with nothing but blanks, asterisks,
// backticks and short tags between, the only place a key's link can stand;
// a link after such a run of tags reads the run once: a link inside it
// takes the answer found from there.
class LinkColon {
 public:
  std::optional<std::size_t> operator()(std::string_view text, std::size_t at) {
    const std::size_t start = at;
    std::optional<std::size_t> answer;
    while (at > 0) {
      if (at == last_start_) {
        answer = last_answer_;
        break;
      }
      const char c = text[at - 1];
      if (c == ' ' || c == '\t' || c == '*' || c == '`') {
        --at;
        continue;
      }
      if (c == '>') {
        const std::size_t open = text.rfind('<', at - 1);
        if (open == std::string_view::npos || at - open > 42 || !starts_tag(text, open) ||
            text.substr(open, at - open).find('\n') != std::string_view::npos)
          break;
        at = open;
        continue;
      }
      if (c == ':') answer = at - 1;
      break;
    }
    last_start_ = start;
    last_answer_ = answer;
    return answer;
  }

 private:
  std::size_t last_start_ = std::string_view::npos;
  std::optional<std::size_t> last_answer_;
};

// Where the first word of a link's text ends, for the link whose tag opens
// at `at` (which only grows from call to call): past the tag, a few short
// tags, blanks, asterisks and backticks, then up to a blank, a tag's
// bracket, a quote or a backtick. None when the tag does not close on its
// line.
class LinkTextEnd {
 public:
  std::optional<std::size_t> operator()(std::string_view text, std::size_t at) {
    // The first ">" or line feed at or after `at`, found once for all the
    // links that open before it.
    if (close_ == std::string_view::npos || close_ < at) {
      close_ = text.find_first_of(">\n", at);
      if (close_ == std::string_view::npos) close_ = text.size();
    }
    if (close_ == text.size() || text[close_] != '>') return std::nullopt;
    std::size_t pos = close_ + 1;
    for (int tags = 0; pos < text.size();) {
      const char c = text[pos];
      if (c == ' ' || c == '\t' || c == '*' || c == '`') {
        ++pos;
      } else if (starts_tag(text, pos) && tags++ < 8) {
        const std::size_t end = text.substr(pos, 42).find_first_of(">\n");
        if (end == std::string_view::npos || text[pos + end] != '>') break;
        pos += end + 1;
      } else {
        break;
      }
    }
    return word_end(text, pos);
  }

 private:
  static std::size_t word_end(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
      std::size_t next = pos;
      const char32_t c = unicode::next(text, next);
      if (unicode::is_white_space(c) || c == '<' || c == '>' || c == '"' || c == '\'' || c == '`') break;
      pos = next;
    }
    return pos;
  }

  std::size_t close_ = std::string_view::npos;
};

}  // namespace

// The looser forms a credential is written in, beside the key-value rule,
// each alternative with groups of its own: the value on the line after a key
// that ends its line with a colon (`n`), the text of a link after a key and
// its colon (`l`), the password after a login and a slash (`u`), a word or
// two between a key and its "=", an INI value on the line after its key and
// "=", or words and a remark in brackets between a key and its sign (`e`),
// a Polish API key of 40 hex digits (`h`), and a password key before a
// copula or a dash, or right before its value (`c`). A key starts a word:
// the character before it, consumed, is none of a letter, a digit or "_".
std::string loose_pair_pattern(bool link_only) {
  const std::string decoration = fmt::format(R"((?:{}|`|\*+|[ \t])*)", kTag);
  const std::string word = with_ws(R"([^{WS}:=<>"'*\[\],;.!?()|`]{1,24})");
  const std::string quoted = R"("(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|&quot;.*?&quot;|&#39;.*?&#39;)";
  const std::string plain = with_ws(R"([^{WS}<>"'`\[=:*][^{WS}<>"'`]*)");
  // Blank lines, tags, quote signs and list bullets between a key's line and
  // its value.
  const std::string gap =
      with_ws(fmt::format(R"((?:[{{WS}}]|{}|&gt;|>|[\-+\x{{2022}}][ \t]|\*+|[0-9]{{1,3}}[.)][ \t]|`)*)", kTag));
  // Before a value on the next line, a secret's key may take words too
  // ("Klucz API do bramki SMS:"): group `w`. Both keys share one copy of
  // the words, which the engine would otherwise build twice. Words in
  // brackets after a key's label, a remark ("Token do Jenkinsa (ważny do
  // końca marca):"), count as one more word of it.
  const std::string remark = R"(\([^()\n]+\))";
  const auto head = [&](std::string_view tag) {
    const std::string worded =
        tag == "n" ? fmt::format(R"((?:(?P<pn>{})|(?P<wn>{})))", kPasswordWordKey, kSecretKey)
                   : fmt::format(R"((?P<p{}>{}))", tag, kPasswordWordKey);
    const std::string words =
        tag == "n" ? fmt::format(R"((?:(?:[ \t]+{w}){{1,5}}(?:[ \t]+{r})?|[ \t]+{r}))", fmt::arg("w", word),
                                 fmt::arg("r", remark))
                   : fmt::format(R"((?:[ \t]+{}){{1,5}})", word);
    return fmt::format(R"((?:{worded}{words}|(?P<k{t}>{pk}|{sk})(?:"|'|&quot;|&#39;|\])?){d}:)", fmt::arg("t", tag),
                       fmt::arg("pk", kPasswordKey), fmt::arg("sk", kSecretKey), fmt::arg("words", words),
                       fmt::arg("d", decoration), fmt::arg("worded", worded));
  };
  // The words between a key and its remark, as many as a label holds: at
  // most 120 characters, one run rather than words of their own, which
  // would cost the engine a copy for each word and letter. Read to the end
  // of the line, each key of a row of them would read the rest of the row.
  const std::string before_remark = R"((?:[ \t][^\n:=<>"'*\[\],;!?()|`]{0,120})?[ \t])";
  const std::string link = fmt::format(R"({head}{d}<a[ \t][^<>\n]*>{d}(?P<vl>{plain}))", fmt::arg("head", head("l")),
                                       fmt::arg("d", decoration), fmt::arg("plain", plain));
  if (link_only) return fmt::format(R"((?im)(?:^|[^\pL\pN_])(?P<f>{}))", link);
  const std::string alternatives[] = {
      fmt::format(R"({head}{d}(?P<bn>[|>][\-+]?[1-9]?[\-+]?[ \t]*)?\\?\r?\n{gap}(?P<vn>{q}|{plain}))", fmt::arg("head", head("n")),
                  fmt::arg("d", decoration), fmt::arg("gap", gap), fmt::arg("q", quoted), fmt::arg("plain", plain)),
      link,
      fmt::format(
          R"((?:login|dane[ \t]+(?:do[ \t]+)?logowania)(?:[ \t]*/[ \t]*(?:hasło|haslo|password|pass))?{d}:{d}{user}[ \t]*/[ \t]*(?P<vu>{q}|{plain}))",
          fmt::arg("d", decoration), fmt::arg("user", with_ws(R"([^{WS}/<>"'`:\[]{1,64})")), fmt::arg("q", quoted),
          fmt::arg("plain", plain)),
      // After a key: a word or two and its "=", the value on the same line;
      // words and a remark in brackets, then a colon or "=" and the value;
      // "=" ending the line, an INI value continued on the next (`ei`),
      // alone on its line, so that a run of keys without values is no run
      // of matches. The forms share one copy of the key, which the engine
      // would otherwise carry once for each.
      fmt::format(
          R"((?P<ke>{pk}|{sk})(?:(?:(?:[ \t]+{w}){{1,2}}{d}(?::=|=)|{br}{r}[ \t*`]*(?::=|=|:)){d}(?P<ve>{q}|{plain})|[ \t]*=[ \t]*\\?\r?\n[ \t]*(?P<ei>{q}|{plain})[ \t]*\r?$))",
          fmt::arg("pk", kPasswordKey), fmt::arg("sk", kSecretKey), fmt::arg("w", word), fmt::arg("r", remark),
          fmt::arg("br", before_remark), fmt::arg("d", decoration), fmt::arg("q", quoted), fmt::arg("plain", plain)),
      R"(klucz[ \t]+api[ \t]+(?P<vh>[0-9a-f]{40})\b)",
      fmt::format(
          R"((?:hasło|haslo|password|passwd|pwd){d}[ \t]{d}(?:(?:to|jest|na|is|-|\x{{2013}}|\x{{2014}}){d}[ \t]{d})?(?P<vc>{q}|{plain}))",
          fmt::arg("d", decoration), fmt::arg("q", quoted), fmt::arg("plain", plain)),
  };
  std::string out = R"((?im)(?:^|[^\pL\pN_])(?P<f>)";
  for (std::size_t i = 0; i < std::size(alternatives); ++i) out += (i == 0 ? "" : "|") + alternatives[i];
  return out + ")";
}

void run_loose_pairs(std::string_view text, const SecretPatterns& patterns, const std::vector<rx::Span>& markers,
                     std::vector<SecretMatch>& out) {
  each_loose_pair(text, patterns.loose_pairs, markers, [&](const SecretMatch& m) { out.push_back(m); });
}

std::optional<std::string> mask_link_values(std::string_view html) {
  constexpr std::size_t npos = std::string_view::npos;
  // The key and its colon stand at most this far before the colon.
  constexpr std::size_t kHead = 160;
  // Compiled only once a link stands after a colon.
  const PatternOnFirstUse& re = secret_patterns().loose_link;
  std::vector<Replacement> found;
  std::size_t searched = 0;  // the end of the last window searched
  LinkColon colon_of;
  LinkTextEnd text_end_of;
  for (std::size_t at = html.find("<a"); at != npos; at = html.find("<a", at + 2)) {
    const std::optional<std::size_t> colon = colon_of(html, at);
    if (!colon) continue;
    const std::optional<std::size_t> end = text_end_of(html, at);
    if (!end || *end <= searched) continue;
    std::size_t from = std::max(searched, *colon > kHead ? *colon - kHead : 0);
    while (from > searched && (static_cast<unsigned char>(html[from]) & 0xC0) == 0x80) --from;
    each_loose_pair(
        html.substr(0, *end), re.get(), {},
        [&](const SecretMatch& m) { found.push_back({std::string(m.label), m.start, m.end}); }, from);
    searched = *end;
  }
  if (found.empty()) return std::nullopt;
  return apply_replacements(html, disjoint(std::move(found)));
}

}  // namespace secrets

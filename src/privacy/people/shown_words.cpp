#include "privacy/people/shown_words.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "privacy/people/common_words.h"
#include "privacy/people/letters.h"
#include "privacy/people/name_forms.h"
#include "text/unicode.h"

namespace mask {

namespace {

// The letter as the login rules compare it: lower case, without a Polish
// diacritic ("Właściciel" reads "wlasciciel").
char32_t folded(char32_t c) { return lower_letter(strip_diacritic(c)); }

// The `word`, folded, ends at `end` and starts a word; its start.
std::optional<std::size_t> word_ending_at(std::span<const char32_t> chars, std::size_t end, std::u32string_view word) {
  if (end < word.size()) return std::nullopt;
  const std::size_t start = end - word.size();
  for (std::size_t k = 0; k < word.size(); ++k)
    if (folded(chars[start + k]) != word[k]) return std::nullopt;
  if (start > 0 && is_name_alnum(chars[start - 1])) return std::nullopt;
  return start;
}

// Marks that Markdown and code spans put beside a key or a login:
// "**Kontakt:** asowa", "Kontakt: *asowa*", "`admin`".
bool is_mark(char32_t c) { return c == U'*' || c == U'_' || c == U'`'; }
bool is_space(char32_t c) { return is_blank(c) || c == U'\t'; }

// The same marks in HTML, which is masked before it becomes Markdown:
// "<b>Kontakt:</b> asowa".
constexpr std::u32string_view kMarkTags[] = {U"<b>",  U"</b>",  U"<strong>", U"</strong>", U"<i>",
                                             U"<em>", U"</em>", U"</i>",     U"<code>",   U"</code>"};

// Blanks, marks and tags read back at most: "** " between a key and its value.
constexpr std::size_t kMarksRead = 6;

// `position` moved back past blanks, marks and mark tags, a bounded few.
std::size_t skip_marks_back(std::span<const char32_t> chars, std::size_t position) {
  std::size_t i = position;
  for (std::size_t read = 0; i > 0 && read < kMarksRead; ++read) {
    if (is_space(chars[i - 1]) || is_mark(chars[i - 1])) {
      --i;
      continue;
    }
    const auto tag = std::ranges::find_if(kMarkTags, [&](std::u32string_view t) {
      return i >= t.size() && std::u32string_view(chars.data() + i - t.size(), t.size()) == t;
    });
    if (tag == std::end(kMarkTags)) break;
    i -= tag->size();
  }
  return i;
}

// The words of a key that name a person or an account, in their forms,
// folded (role_words.txt): a login stands after such a key's colon and in
// the list that follows it ("Kontakt: asowa, pkot", "Autor commita: marek").
constexpr std::u32string_view kRoleWords[] = {
#include "privacy/people/role_words.inc"
};

// The headers mail clients write before the people of a mail
// (mail_headers.txt): a key at a line's start only, since
// "to" and "do" stand before ordinary words everywhere else.
constexpr std::u32string_view kMailHeaders[] = {
#include "privacy/people/mail_headers.inc"
};

// Words of a key read back at most ("Login użytkownika w systemie:"), each
// this long at most.
constexpr std::size_t kKeyWords = 4;
constexpr std::size_t kKeyChars = 32;

bool is_key_char(char32_t c) { return is_name_alnum(c) || c == U'-'; }

// Where a line starts, as text, HTML and Markdown write it: the text's
// start, a line break, a tag's or a quote's ">", a table's "|", a list's
// "-", "+" or "•", a heading's "#".
bool line_starts_at(std::span<const char32_t> chars, std::size_t position) {
  return position == 0 || std::u32string_view(U"\n\r>|-+\u2022#").find(chars[position - 1]) != std::u32string_view::npos;
}

// The folded characters [from, to) are the text.
bool folded_equals(std::span<const char32_t> chars, std::size_t from, std::size_t to, std::u32string_view text) {
  if (to - from != text.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k)
    if (folded(chars[from + k]) != text[k]) return false;
  return true;
}

// A person's label as the masking writes it: "Person-" and digits. A text
// the assistant wrote with labels is masked again when it is shown, and a
// label names someone, never a role: "Person-19: kot na zdjęciu".
constexpr std::u32string_view kLabelPrefix = U"Person-";

bool is_label(std::span<const char32_t> chars, std::size_t from, std::size_t to) {
  const std::u32string_view word(chars.data() + from, to - from);
  return word.size() > kLabelPrefix.size() && word.starts_with(kLabelPrefix) &&
         std::ranges::all_of(word.substr(kLabelPrefix.size()), is_ascii_digit);
}

// The word, or a part of it after a hyphen ("Co-author"), is a role word;
// a label is none.
bool is_role_word(std::span<const char32_t> chars, std::size_t from, std::size_t to) {
  if (is_label(chars, from, to)) return false;
  for (std::size_t part = from; part < to;) {
    std::size_t part_end = part;
    while (part_end < to && chars[part_end] != U'-') ++part_end;
    if (std::ranges::any_of(kRoleWords,
                            [&](std::u32string_view word) { return folded_equals(chars, part, part_end, word); }))
      return true;
    part = part_end + 1;
  }
  return false;
}

// A trailer's key: "Reviewed-by", "Signed-off-by", "Co-authored-by".
bool trailer_key(std::span<const char32_t> chars, std::size_t from, std::size_t to) {
  constexpr std::u32string_view kBy = U"-by";
  return to - from > kBy.size() && folded_equals(chars, to - kBy.size(), to, kBy) &&
         is_name_letter(chars[to - kBy.size() - 1]);
}

// The words of a key before its colon, last first, and whether the key
// starts a line.
struct KeyWords {
  std::array<std::pair<std::size_t, std::size_t>, kKeyWords> words{};
  std::size_t count = 0;
  bool starts_line = false;
};

KeyWords key_words(std::span<const char32_t> chars, std::size_t end) {
  KeyWords key;
  std::size_t i = end;
  while (key.count < kKeyWords) {
    const std::size_t word_end = i;
    while (i > 0 && word_end - i < kKeyChars && is_key_char(chars[i - 1])) --i;
    if (i == word_end || (i > 0 && is_key_char(chars[i - 1]))) return key;
    key.words[key.count++] = {i, word_end};
    if (line_starts_at(chars, skip_marks_back(chars, i))) {
      key.starts_line = true;
      return key;
    }
    if (!is_space(chars[i - 1])) return key;
    while (i > 0 && is_space(chars[i - 1])) --i;
  }
  return key;
}

// The key's words joined by one blank are the header.
bool is_mail_header(std::span<const char32_t> chars, const KeyWords& key, std::u32string_view header) {
  std::size_t at = header.size();
  for (std::size_t w = 0; w < key.count; ++w) {
    const auto [from, to] = key.words[w];
    if (at < to - from || !folded_equals(chars, from, to, header.substr(at - (to - from), to - from))) return false;
    at -= to - from;
    if (w + 1 < key.count) {
      if (at == 0 || header[at - 1] != U' ') return false;
      --at;
    }
  }
  return at == 0;
}

// A list holds this many items at most before its key, each this long:
// the walk back over it stays bounded.
constexpr std::size_t kListItems = 32;
constexpr std::size_t kItemChars = 64;
// Words of an item written as a display name ("Anna Sowa").
constexpr std::size_t kItemWords = 3;

bool is_item_char(char32_t c) { return is_name_alnum(c) || is_name_separator(c) || c == U'@' || c == U'+'; }

// The start of the list item that ends at `end`: one login or address
// ("asowa", "a.sowa@firma.pl"), or a name of capitalised words ("Anna
// Sowa"); none for anything else.
std::optional<std::size_t> item_start(std::span<const char32_t> chars, std::size_t end) {
  std::optional<std::size_t> start;
  std::size_t i = end;
  for (std::size_t words = 0; words < kItemWords; ++words) {
    const std::size_t word_end = i;
    while (i > 0 && word_end - i < kItemChars && is_item_char(chars[i - 1])) --i;
    if (i == word_end || (i > 0 && is_item_char(chars[i - 1]))) return start;
    if (words > 0 && !starts_upper(chars[i])) return start;
    start = i;
    // Another word of a name: one blank, then a capitalised word.
    if (!starts_upper(chars[i]) || i < 2 || !is_blank(chars[i - 1]) || !is_item_char(chars[i - 2])) return start;
    --i;
  }
  return start;
}

// A key that names a person or an account ends at `end` with its colon,
// past marks ("user:", "**Kontakt:**"): a role word last ("Commit author:"),
// or anywhere in a key that starts a line ("Autor commita:"), a trailer's
// key ("Reviewed-by:") or a mail header that starts a line ("Od:", "To:").
bool key_before(std::span<const char32_t> chars, std::size_t end) {
  if (end == 0 || chars[end - 1] != U':') return false;
  const KeyWords key = key_words(chars, skip_marks_back(chars, end - 1));
  if (key.count == 0) return false;
  const auto [last_from, last_to] = key.words[0];
  if (is_role_word(chars, last_from, last_to) || trailer_key(chars, last_from, last_to)) return true;
  if (!key.starts_line) return false;
  for (std::size_t w = 1; w < key.count; ++w)
    if (is_role_word(chars, key.words[w].first, key.words[w].second)) return true;
  return std::ranges::any_of(kMailHeaders, [&](std::u32string_view header) { return is_mail_header(chars, key, header); });
}

// The value at `position` follows a key, or is an item of the list after it.
bool in_key_list(std::span<const char32_t> chars, std::size_t position) {
  std::size_t i = skip_marks_back(chars, position);
  for (std::size_t items = 0;; ++items) {
    if (key_before(chars, i)) return true;
    if (items == kListItems || i == 0 || (chars[i - 1] != U',' && chars[i - 1] != U';')) return false;
    i = skip_marks_back(chars, i - 1);
    const std::optional<std::size_t> start = item_start(chars, i);
    if (!start) return false;
    i = skip_marks_back(chars, *start);
  }
}

// The characters of a shell word read back at most: "--login".
constexpr std::size_t kTokenChars = 16;

// A character before a command that is none of its name: a line's end, a
// code span's mark, a tag's end ("<p>sudo"), a bracket or a quote.
bool ends_shell_word(char32_t c) { return std::u32string_view(U"\n\r`>(\"'").find(c) != std::u32string_view::npos; }

// The shell word before `end`, past at least one blank; empty for none.
std::u32string_view token_before(std::span<const char32_t> chars, std::size_t end) {
  std::size_t i = end;
  while (i > 0 && end - i < kMarksRead && is_space(chars[i - 1])) --i;
  if (i == end) return {};
  const std::size_t token_end = i;
  while (i > 0 && token_end - i <= kTokenChars && !is_space(chars[i - 1]) && !ends_shell_word(chars[i - 1])) --i;
  if (i == token_end || token_end - i > kTokenChars) return {};
  return {chars.data() + i, token_end - i};
}

// The start of a shell word returned by `token_before`.
std::size_t token_start(std::span<const char32_t> chars, std::u32string_view token) {
  return static_cast<std::size_t>(token.data() - chars.data());
}

// Options read back between a command and its user: "chown -R -h rose".
constexpr std::size_t kOptionsRead = 3;

// The login at `position` is the user a command names: "sudo -u admin",
// "su - admin", "chown -R admin:staff".
bool command_user(std::span<const char32_t> chars, std::size_t position) {
  const std::u32string_view last = token_before(chars, position);
  if (last.empty()) return false;
  if (last == U"su" || last == U"chown") return true;
  if (last == U"-" || last == U"-l" || last == U"--login")
    return token_before(chars, token_start(chars, last)) == U"su";
  // Past the options of sudo ("sudo -H -u admin") or of chown ("chown -R -h").
  const bool sudo_user = last == U"-u" || last == U"--user";
  if (!sudo_user && !last.starts_with(U'-')) return false;
  std::u32string_view token = last;
  for (std::size_t k = 0; k < kOptionsRead; ++k) {
    token = token_before(chars, token_start(chars, token));
    if (token.empty()) return false;
    if (token == (sudo_user ? U"sudo" : U"chown")) return true;
    if (!sudo_user && !token.starts_with(U'-')) return false;
  }
  return false;
}

// Phrases after which a login stands, folded, words in order
// (login_phrases.txt).
struct LoginPhrase {
  std::array<std::u32string_view, 3> words;
};
constexpr LoginPhrase kLoginPhrases[] = {
#include "privacy/people/login_phrases.inc"
};

// The phrase ends at `end`, its words apart by blanks.
bool phrase_before(std::span<const char32_t> chars, std::size_t end, const LoginPhrase& phrase) {
  std::size_t i = end;
  for (auto word = phrase.words.rbegin(); word != phrase.words.rend(); ++word) {
    if (word->empty()) continue;
    if (i != end) {
      const std::size_t after = i;
      while (i > 0 && after - i < kMarksRead && is_space(chars[i - 1])) --i;
      if (i == after) return false;
    }
    const std::optional<std::size_t> start = word_ending_at(chars, i, *word);
    if (!start) return false;
    i = *start;
  }
  return true;
}

// A home folder's owner: "/home/rose", "/Users/rose", "C:\Users\rose".
bool home_folder_before(std::span<const char32_t> chars, std::size_t position) {
  for (const std::u32string_view home : {std::u32string_view(U"/home/"), std::u32string_view(U"/Users/")})
    if (position >= home.size() && std::u32string_view(chars.data() + position - home.size(), home.size()) == home)
      return true;
  constexpr std::u32string_view kUsers = U"c:/users/";
  if (position < kUsers.size()) return false;
  const std::size_t start = position - kUsers.size();
  for (std::size_t k = 0; k < kUsers.size(); ++k) {
    const char32_t c = lower_letter(chars[start + k]);
    if (c != kUsers[k] && !(kUsers[k] == U'/' && c == U'\\')) return false;
  }
  return start == 0 || !is_name_alnum(chars[start - 1]);
}

// "Merge pull request #7 from " ends at `position` and "/" follows the
// login at `end`: the fork a merged branch came from.
bool merge_source(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  if (end >= chars.size() || chars[end] != U'/') return false;
  auto blanks_back = [&](std::size_t i) {
    const std::size_t after = i;
    while (i > 0 && after - i < kMarksRead && is_space(chars[i - 1])) --i;
    return i == after ? std::optional<std::size_t>() : std::optional<std::size_t>(i);
  };
  std::optional<std::size_t> i = blanks_back(position);
  if (i) i = word_ending_at(chars, *i, U"from");
  if (i) i = blanks_back(*i);
  if (!i) return false;
  constexpr std::size_t kNumberDigits = 9;
  std::size_t k = *i;
  while (k > 0 && *i - k <= kNumberDigits && is_ascii_digit(chars[k - 1])) --k;
  if (k == *i || *i - k > kNumberDigits || k == 0 || chars[k - 1] != U'#') return false;
  i = blanks_back(k - 1);
  return i && phrase_before(chars, *i, LoginPhrase{{U"merge", U"pull", U"request"}});
}

// Hosts of code whose paths begin with a login or a group: as named, under
// them ("gist.github.com"), and any host with a label that begins as a
// forge's own ("gitlab.example.pl", "github.firma.pl").
constexpr std::u32string_view kCodeHosts[] = {U"github.com",   U"gitlab.com",  U"bitbucket.org", U"codeberg.org",
                                              U"gitea.com",    U"gitee.com",   U"framagit.org",  U"notabug.org",
                                              U"salsa.debian.org", U"invent.kde.org", U"sr.ht"};
constexpr std::u32string_view kForgeLabels[] = {U"github", U"gitlab", U"gitea", U"forgejo", U"bitbucket"};

bool is_code_host(std::u32string_view host) {
  for (const std::u32string_view known : kCodeHosts)
    if (host == known || (host.size() > known.size() && host.ends_with(known) &&
                          host[host.size() - known.size() - 1] == U'.'))
      return true;
  for (std::size_t label = 0; label < host.size();) {
    if (std::ranges::any_of(kForgeLabels, [&](std::u32string_view forge) { return host.substr(label).starts_with(forge); }))
      return true;
    const std::size_t dot = host.find(U'.', label);
    if (dot == std::u32string_view::npos) break;
    label = dot + 1;
  }
  return false;
}

// A host read back at most, and the characters of a link read back to its
// start.
constexpr std::size_t kHostChars = 64;
constexpr std::size_t kLinkChars = 128;

bool is_host_char(char32_t c) { return is_name_alnum(c) || c == U'.' || c == U'-'; }
// What a link holds: no blank, quote or bracket.
bool is_link_char(char32_t c) {
  return c > U' ' && !is_blank(c) && std::u32string_view(U"\"'<>()[]{}`|").find(c) == std::u32string_view::npos;
}

// The segment [position, end) of a path ends there: "/will", "/will/repo",
// "/will?tab=repositories", "/will." at a sentence's end; not "/will-smith".
bool segment_ends(std::span<const char32_t> chars, std::size_t end) {
  if (end == chars.size()) return true;
  const char32_t c = chars[end];
  if (c == U'/' || c == U'?' || c == U'#') return true;
  if (c == U'.' || c == U',') return end + 1 == chars.size() || !is_link_char(chars[end + 1]);
  return !is_link_char(c);
}

// The first segment of a path on a code host: "https://github.com/will",
// "gitlab.example.pl/pola/projekt", "git@github.com:will/repo.git".
bool code_host_owner(std::span<const char32_t> chars, std::size_t position) {
  if (position == 0 || (chars[position - 1] != U'/' && chars[position - 1] != U':')) return false;
  const bool scp = chars[position - 1] == U':';
  std::size_t i = position - 1;
  // A port: "gitlab.example.pl:8443/pola".
  if (!scp) {
    std::size_t k = i;
    while (k > 0 && i - k < 6 && is_ascii_digit(chars[k - 1])) --k;
    if (k < i && k > 0 && chars[k - 1] == U':') i = k - 1;
  }
  const std::size_t host_end = i;
  while (i > 0 && host_end - i < kHostChars && is_host_char(chars[i - 1])) --i;
  if (i == host_end || (i > 0 && is_host_char(chars[i - 1]))) return false;
  std::u32string host;
  for (std::size_t k = i; k < host_end; ++k) host += lower_letter(chars[k]);
  if (host.find(U'.') == std::u32string::npos || !is_code_host(host)) return false;
  if (scp) return i > 0 && chars[i - 1] == U'@';
  // After the scheme's "//", or where the link starts ("github.com/will").
  return i == 0 || (i >= 2 && chars[i - 1] == U'/' && chars[i - 2] == U'/') || !is_link_char(chars[i - 1]);
}

// X of "/users/X", "/u/X" and "/~X" in a link of any host:
// "https://forum.example.com/u/will", "https://example.edu/~pola/".
bool profile_path(std::span<const char32_t> chars, std::size_t position) {
  std::size_t marker = 0;
  for (const std::u32string_view path : {std::u32string_view(U"/users/"), std::u32string_view(U"/u/"),
                                         std::u32string_view(U"/~")}) {
    if (position >= path.size() && std::u32string_view(chars.data() + position - path.size(), path.size()) == path) {
      marker = position - path.size();
      break;
    }
  }
  if (marker == 0) return false;
  // A link: a scheme's "://", or a host with a dot before its first "/".
  std::size_t start = marker;
  while (start > 0 && marker - start < kLinkChars && is_link_char(chars[start - 1])) --start;
  if (start > 0 && is_link_char(chars[start - 1])) return false;
  const std::u32string_view link(chars.data() + start, marker - start);
  if (link.find(U"://") != std::u32string_view::npos) return true;
  const std::u32string_view host = link.substr(0, link.find(U'/'));
  return host.find(U'.') != std::u32string_view::npos && std::ranges::all_of(host, is_host_char);
}

// Lines of a signature read back to its "-- " line, each this long at most.
constexpr std::size_t kSignatureLines = 4;
constexpr std::size_t kLineChars = 80;
// A tag read back at most: "<br />", "</div>".
constexpr std::size_t kTagChars = 8;

// A line ends at `position`: the text's end, a line break or a tag.
bool line_ends_at(std::span<const char32_t> chars, std::size_t position) {
  return position == chars.size() || chars[position] == U'\n' || chars[position] == U'\r' || chars[position] == U'<';
}

// `position` moved back past one line break or tag before it; none where
// neither stands there.
std::optional<std::size_t> break_before(std::span<const char32_t> chars, std::size_t position) {
  if (position == 0) return std::nullopt;
  if (chars[position - 1] == U'\n' || chars[position - 1] == U'\r') return position - 1;
  if (chars[position - 1] != U'>') return std::nullopt;
  for (std::size_t k = position - 1; k > 0 && position - k <= kTagChars; --k)
    if (chars[k - 1] == U'<') return k - 1;
  return std::nullopt;
}

// The line [from, to) is a signature's opening "-- ".
bool signature_mark(std::span<const char32_t> chars, std::size_t from, std::size_t to) {
  std::u32string_view line(chars.data() + from, to - from);
  while (!line.empty() && is_space(line.back())) line.remove_suffix(1);
  if (line.ends_with(U"&nbsp;")) line.remove_suffix(6);
  while (!line.empty() && is_space(line.front())) line.remove_prefix(1);
  // As the Markdown writer escapes it: "\--".
  return line == U"--" || line == U"\\--" || line == U"\\-\\-";
}

// A signature run on into one line, as a row's excerpt folds a text: the
// login at `position` ends the line, and a "--" of its own stands a few
// words before it ("Pozdrawiam -- kot", "Dzięki! -- Zespół wdrożeń kot").
bool run_on_signature(std::span<const char32_t> chars, std::size_t position) {
  for (std::size_t i = position; i > 0 && position - i < kLineChars; --i) {
    const char32_t c = chars[i - 1];
    if (c == U'-')
      return i >= 2 && chars[i - 2] == U'-' && (i == 2 || is_space(chars[i - 3]) || line_ends_at(chars, i - 3)) &&
             is_space(chars[i]);
    if (!is_name_alnum(c) && !is_space(c) && !is_mark(c)) return false;
  }
  return false;
}

// The login at [position, end) stands alone on a line of a signature: one
// of the few lines after "-- ", or run on after its "--".
bool signature_login(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  std::size_t after = end;
  while (after < chars.size() && after - end < kMarksRead && (is_space(chars[after]) || is_mark(chars[after]))) ++after;
  if (!line_ends_at(chars, after)) return false;
  if (run_on_signature(chars, position)) return true;
  std::size_t line_start = skip_marks_back(chars, position);
  for (std::size_t lines = 0; lines < kSignatureLines; ++lines) {
    // Past the breaks and tags before the line: "</p>\n<p>", "<br />".
    std::optional<std::size_t> line_end = break_before(chars, line_start);
    if (!line_end) return false;
    for (std::size_t breaks = 0; breaks < kSignatureLines; ++breaks) {
      const std::optional<std::size_t> more = break_before(chars, *line_end);
      if (!more) break;
      line_end = more;
    }
    std::size_t from = *line_end;
    while (from > 0 && *line_end - from <= kLineChars && !line_ends_at(chars, from - 1) && chars[from - 1] != U'>') --from;
    if (*line_end - from > kLineChars) return false;
    if (signature_mark(chars, from, *line_end)) return true;
    line_start = from;
  }
  return false;
}

constexpr std::u32string_view kMonths[] = {
    U"Jan",   U"Feb",     U"Mar",      U"Apr",     U"May",       U"Jun",       U"Jul",     U"Aug",
    U"Sep",   U"Sept",    U"Oct",      U"Nov",     U"Dec",       U"January",   U"February", U"March",
    U"April", U"June",    U"July",     U"August",  U"September", U"October",   U"November", U"December"};

bool upper_or_digit(char32_t c) { return is_ascii_digit(c) || starts_upper(c); }

// What follows a login in the names of its bearer's second accounts and
// variables: "MAREK_TEST", "POLA_ADM", "WILL_HOME" (account_parts.txt).
constexpr std::u32string_view kAccountParts[] = {
#include "privacy/people/account_parts.inc"
};
constexpr std::size_t kAccountPartChars = 8;

// The endings of an adjective in "-ski", "-cki" or "-dzki" after its
// "sk", "ck" or "zk", each with the endings of a noun before it that agree
// with it in case, number and gender: "młot kowalski", "powiatu
// jaworskiego", "w powiecie jaworskim", "ulica ostrowska". "-" stands for a
// consonant. Endings that verbs and pronouns take as well are left out
// ("był", "zapytała", "proszę", "temu"; see `kVerbEndings`), and the
// plural "-scy" names a family: where the text cannot tell, the surname is
// the person.
struct Agreement {
  std::u32string_view adjective;
  std::array<std::u32string_view, 5> nouns;  // empty ones unused
};
constexpr Agreement kAgreements[] = {
    {U"i", {U"-"}},                          // nominative, masculine
    {U"iego", {U"u"}},                       // genitive
    {U"iemu", {U"owi", U"u"}},               // dative
    {U"im", {U"em", U"ie", U"e", U"u", U"om"}},  // instrumental, locative
    {U"a", {U"a"}},                          // nominative, feminine
    {U"iej", {U"i", U"y", U"e", U"ie"}},     // genitive, dative, locative, feminine
    {U"ą", {U"ą"}},                          // instrumental, feminine
};
// Endings of verbs and pronouns that a noun's ending above would take in:
// a past tense ("był", "zapytała", "byłem"), an infinitive ("znać") and
// "temu", "jemu".
constexpr std::u32string_view kVerbEndings[] = {U"ł", U"ła", U"łem", U"ć", U"mu"};
// Words in a consonant that stand before a subject and are no nouns: "to
// jest kowalski", "marcin oraz kowalski", "już kowalski wie".
constexpr std::u32string_view kNoNouns[] = {U"jest", U"oraz", U"też", U"już",  U"jak",   U"tak",   U"niż",
                                            U"więc", U"lecz", U"dziś", U"teraz", U"zaraz", U"potem", U"wczoraj"};
// Nouns that name a person by a role: a surname after them is that
// person's ("pan kowalski", "kolega jaworski", "kierownik ostrowski"),
// read with up to four letters of ending after the stem (role_stems.txt).
constexpr std::u32string_view kRoleStems[] = {
#include "privacy/people/role_stems.inc"
};
constexpr std::size_t kRoleEnding = 4;

bool ends_with(std::u32string_view word, std::u32string_view ending) {
  return word.size() > ending.size() && word.ends_with(ending);
}

bool is_vowel(char32_t c) { return std::u32string_view(U"aąeęioóuy").find(c) != std::u32string_view::npos; }

}  // namespace

bool adjective_after_noun(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  constexpr std::size_t kLongestNoun = 24;
  std::u32string adjective(chars.data() + position, end - position);
  for (char32_t& c : adjective) c = lower_letter(c);
  const Agreement* agreement = nullptr;
  for (const Agreement& a : kAgreements)
    for (std::u32string_view stem : {U"sk", U"ck", U"zk"})
      if (adjective.size() > a.adjective.size() + stem.size() && adjective.ends_with(a.adjective) &&
          std::u32string_view(adjective).substr(0, adjective.size() - a.adjective.size()).ends_with(stem))
        agreement = &a;
  if (agreement == nullptr) return false;
  // One or two blanks, then the noun, in lower case but for its first letter.
  std::size_t noun_end = position;
  while (noun_end > 0 && position - noun_end < 2 && is_blank(chars[noun_end - 1])) --noun_end;
  if (noun_end == position || case_after_preposition(chars, position)) return false;
  std::size_t noun_start = noun_end;
  while (noun_start > 0 && is_name_letter(chars[noun_start - 1]) && noun_end - noun_start <= kLongestNoun) --noun_start;
  if (noun_end - noun_start < 3 || noun_end - noun_start > kLongestNoun) return false;
  if (noun_start > 0 && is_name_alnum(chars[noun_start - 1])) return false;
  for (std::size_t k = noun_start + 1; k < noun_end; ++k)
    if (!starts_lower(chars[k])) return false;
  std::u32string noun(chars.data() + noun_start, noun_end - noun_start);
  for (char32_t& c : noun) c = lower_letter(c);
  const bool agrees = std::ranges::any_of(agreement->nouns, [&](std::u32string_view ending) {
    if (ending.empty()) return false;
    return ending == U"-" ? !is_vowel(noun.back()) && is_name_letter(noun.back()) : ends_with(noun, ending);
  });
  if (!agrees || std::ranges::any_of(kVerbEndings, [&](std::u32string_view e) { return noun.ends_with(e); }) ||
      std::ranges::find(kNoNouns, noun) != std::end(kNoNouns))
    return false;
  std::u32string plain(noun);
  for (char32_t& c : plain) c = strip_diacritic(c);
  if (std::ranges::any_of(kRoleStems, [&](std::u32string_view stem) {
        return plain.starts_with(stem) && plain.size() <= stem.size() + kRoleEnding;
      }))
    return false;
  const std::string written = unicode::to_utf8(noun);
  return is_word_form_in(written, WordLanguage::Polish) && first_name_cases(written) == 0;
}

namespace {

// The nick of a line of IRC or its logs: "<bob> ok" beside another such
// line, or after the line's time ("[10:32] <bob> ok", "10:32 <bob> ok"); in
// HTML its brackets are "&lt;" and "&gt;". A placeholder a manual writes so
// ("<deb> is the filename") stands alone.
constexpr std::size_t kNickLineChars = 24;

bool text_at(std::span<const char32_t> chars, std::size_t from, std::u32string_view text) {
  return from <= chars.size() && chars.size() - from >= text.size() &&
         std::u32string_view(chars.data() + from, text.size()) == text;
}

// The bracket that opens a nick at `from`: its length, or 0.
std::size_t nick_open(std::span<const char32_t> chars, std::size_t from) {
  return text_at(chars, from, U"<") ? 1 : text_at(chars, from, U"&lt;") ? 4 : 0;
}
std::size_t nick_close(std::span<const char32_t> chars, std::size_t from) {
  return text_at(chars, from, U">") ? 1 : text_at(chars, from, U"&gt;") ? 4 : 0;
}

// A nick at `from`, after the line's time or not: "<bob> ", "[10:32] <bob> ".
bool nick_at(std::span<const char32_t> chars, std::size_t from) {
  std::size_t i = from;
  if (i < chars.size() && (chars[i] == U'[' || is_ascii_digit(chars[i]))) {
    while (i < chars.size() && chars[i] != U' ' && i - from < kNickLineChars) ++i;
    ++i;
  }
  const std::size_t open = nick_open(chars, i);
  if (open == 0) return false;
  i += open;
  const std::size_t name = i;
  while (i < chars.size() && (is_name_alnum(chars[i]) || chars[i] == U'_' || chars[i] == U'-') &&
         i - name < kNickLineChars)
    ++i;
  const std::size_t close = i > name ? nick_close(chars, i) : 0;
  return close != 0 && i + close < chars.size() && is_blank(chars[i + close]);
}

// The line that starts at `start` begins with a nick, past a tag or two
// ("<p>").
bool nick_line_at(std::span<const char32_t> chars, std::size_t start) {
  std::size_t i = start;
  for (int tags = 0; tags < 3; ++tags) {
    if (nick_at(chars, i)) return true;
    if (i >= chars.size() || chars[i] != U'<') return false;
    while (i < chars.size() && chars[i] != U'>' && i - start < kNickLineChars) ++i;
    ++i;
  }
  return false;
}

bool chat_nick(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  std::size_t open = 0;
  if (position >= 1 && chars[position - 1] == U'<') open = position - 1;
  else if (position >= 4 && text_at(chars, position - 4, U"&lt;")) open = position - 4;
  else return false;
  const std::size_t close = nick_close(chars, end);
  if (close == 0 || end + close >= chars.size() || !is_blank(chars[end + close])) return false;
  // After the line's time.
  if (open >= 2 && is_blank(chars[open - 1]) && (chars[open - 2] == U']' || is_ascii_digit(chars[open - 2])))
    return true;
  if (open > 0 && chars[open - 1] != U'\n' && chars[open - 1] != U'>') return false;
  // At the line's start: beside another line of the chat, the next or the one before.
  std::size_t next = end;
  while (next < chars.size() && chars[next] != U'\n' && next - end < kNickLineChars * 8) ++next;
  if (next < chars.size() && chars[next] == U'\n' && nick_line_at(chars, next + 1)) return true;
  std::size_t line = open;
  while (line > 0 && chars[line - 1] == U'>' ) {
    while (line > 0 && chars[line - 1] != U'<' && open - line < kNickLineChars) --line;
    if (line > 0) --line;
  }
  if (line == 0 || chars[line - 1] != U'\n') return false;
  std::size_t previous = line - 1;
  while (previous > 0 && chars[previous - 1] != U'\n' && line - previous < kNickLineChars * 8) --previous;
  return (previous == 0 || chars[previous - 1] == U'\n') && nick_line_at(chars, previous);
}

}  // namespace

bool login_place(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  if (end + 1 < chars.size() && chars[end] == U'@' && is_name_alnum(chars[end + 1])) return true;
  if (position > 0 && chars[position - 1] == U'@') return true;
  if (home_folder_before(chars, position) || in_key_list(chars, position) || command_user(chars, position) ||
      merge_source(chars, position, end) || (segment_ends(chars, end) && (code_host_owner(chars, position) ||
                                                                          profile_path(chars, position))) ||
      signature_login(chars, position, end) || chat_nick(chars, position, end))
    return true;
  const std::size_t before = skip_marks_back(chars, position);
  return before < position && std::ranges::any_of(kLoginPhrases, [&](const LoginPhrase& phrase) {
           return phrase_before(chars, before, phrase);
         });
}

bool contraction_follows(std::span<const char32_t> chars, std::size_t end) {
  return end + 1 < chars.size() && (chars[end] == U'\'' || chars[end] == U'\u2019') && chars[end + 1] == U't' &&
         (end + 2 == chars.size() || !is_name_alnum(chars[end + 2]));
}

bool month_before_day(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  const std::u32string_view written(chars.data() + position, end - position);
  if (std::ranges::find(kMonths, written) == std::end(kMonths)) return false;
  // The day before the month: "11 May 2018".
  if (position >= 2 && is_blank(chars[position - 1]) && is_ascii_digit(chars[position - 2])) {
    std::size_t start = position - 1;
    unsigned day = 0;
    unsigned scale = 1;
    while (start > 0 && is_ascii_digit(chars[start - 1]) && position - start < 4) {
      day += scale * (chars[start - 1] - U'0');
      scale *= 10;
      --start;
    }
    if (position - start <= 3 && day >= 1 && day <= 31 && (start == 0 || !is_name_alnum(chars[start - 1])))
      return true;
  }
  std::size_t i = end;
  while (i < chars.size() && is_blank(chars[i])) ++i;
  if (i == end || i - end > 1) return false;
  std::size_t digits = 0;
  unsigned day = 0;
  for (; i < chars.size() && is_ascii_digit(chars[i]) && digits < 3; ++i, ++digits) day = day * 10 + (chars[i] - U'0');
  if (digits == 0 || digits > 2 || day == 0 || day > 31) return false;
  return i == chars.size() || !is_name_alnum(chars[i]) || std::u32string_view(U"snrt").find(chars[i]) != std::u32string_view::npos;
}

bool shows_word(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  if (end <= position || !starts_lower(chars[position])) return false;
  for (std::size_t k = position; k < end; ++k)
    if (!is_name_letter(chars[k]) || starts_upper(chars[k])) return false;
  // No dictionary of Ukrainian or Russian is at hand, and texts in Cyrillic
  // write names with a capital: a lower-case run of Cyrillic is a word
  // ("бойко", briskly, beside a colleague Бойко).
  if (std::all_of(chars.begin() + static_cast<std::ptrdiff_t>(position), chars.begin() + static_cast<std::ptrdiff_t>(end),
                  [](char32_t c) { return c >= 0x400 && c <= 0x4FF; }))
    return true;
  return is_word_form(unicode::to_utf8(std::u32string_view(chars.data() + position, end - position)));
}

bool inside_identifier(std::span<const char32_t> chars, std::size_t position, std::size_t length) {
  if (position > 0 && chars[position - 1] == U'$') return true;
  const std::size_t end = position + length;
  for (std::size_t k = position; k < end; ++k)
    if (starts_lower(chars[k])) return false;
  if (position >= 2 && chars[position - 1] == U'_' && upper_or_digit(chars[position - 2])) return true;
  return end + 1 < chars.size() && chars[end] == U'_' && upper_or_digit(chars[end + 1]);
}

bool heads_identifier(std::span<const char32_t> chars, std::size_t position, std::size_t length) {
  if (position > 0 && chars[position - 1] == U'$') return true;
  if (position > 0 && (is_name_alnum(chars[position - 1]) || chars[position - 1] == U'_')) return false;
  if (!inside_identifier(chars, position, length)) return false;
  // The part after the login: a number or what marks a second account or
  // a person's variable ("POLA_2", "MAREK_TEST2", "SAM_HOME"); any other
  // part makes a constant of a word ("PAGE_WIDTH", "MAX_LINES").
  std::size_t from = position + length + 1;
  std::size_t to = from;
  while (to < chars.size() && to - from <= kAccountPartChars && (is_ascii_digit(chars[to]) || starts_upper(chars[to])))
    ++to;
  if (to == from || (to < chars.size() && is_name_alnum(chars[to]))) return false;
  std::u32string_view part(chars.data() + from, to - from);
  while (!part.empty() && is_ascii_digit(part.back())) part.remove_suffix(1);  // "MAREK_TEST2"
  return part.empty() || std::ranges::find(kAccountParts, part) != std::end(kAccountParts);
}

}  // namespace mask

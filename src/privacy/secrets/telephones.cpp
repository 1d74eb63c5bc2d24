#include "privacy/secrets/telephones.h"

#include <algorithm>
#include <optional>
#include <string>

#include "privacy/secrets/phone_plan.h"
#include "privacy/secrets/shared.h"
#include "text/unicode.h"

namespace secrets {

namespace {

constexpr int kPoland = 48;
constexpr int kNorthAmerica = 1;
constexpr int kUnitedKingdom = 44;
// E.164 allows 15 digits; a run cut back to a number looks no further.
constexpr std::size_t kMostDigits = 17;
// How far before a number its cue, noun or language is looked for.
constexpr std::size_t kLookBack = 80;

// The words people put before a telephone number, then a few filler words
// ("zadzwoń na", "call me on", "nr tel."), or up to three words that a
// colon ends ("Telefon do klienta:"). Read back from the number.
constexpr std::string_view kCue =
    R"((?i)(?:^|[^\pL\pN])(?:tel|telefon|telefonu|telefonem|telefonicznie|phone|kom|komórka|komórki|komórkowy|komórkowego|)"
    R"(kontaktowy|kontaktowego|kontakt|contact|mobile|cell|fax|faks|call|text|ring|sms|whatsapp|signal|viber|telegram|)"
    R"(dzwoń|zadzwoń|dzwonić|zadzwonić|pod nr|pod numer|pod numerem|numer telefonu|nr telefonu|reach me at|reach us at))"
    R"(\.?(?:(?:[ \t]+(?:nr|no|numer|number|to|is|jest|na|on|at|me|us|pod|mnie|do|my|our)\.?){0,3}[ \t]*[:.]?)"
    R"(|(?:[ \t]+\pL+\.?){1,3}[ \t]*:)[ \t]*(?:[-=][ \t]*)?$)";
// An English text, or one that names the United States or the United
// Kingdom or their codes.
constexpr std::string_view kEnglishOrCountry =
    R"((?i)\b(?:the|and|me|my|is|at|our|you|your|please|call|office|of|for|from|number|phone|with|us|usa|)"
    R"(u\.s\.|united states|america|uk|u\.k\.|united kingdom|britain|england|london)\b|\+(?:1|44)\b)";

const rx::Regex& cue_words() {
  static const rx::Regex re(kCue);
  return re;
}
const rx::Regex& english_or_country() {
  static const rx::Regex re(kEnglishOrCountry);
  return re;
}

// A run of digit groups as written.
struct Run {
  std::size_t start = 0;
  std::size_t end = 0;
  bool plus = false;
  std::vector<rx::Span> groups;
  // The kind of the gap before each group after the first: ' ', '-', '.',
  // '/' or '(' (a parenthesis in it). Gaps inside parentheses are '(' too.
  std::vector<char> gaps;
  std::string digits;
  // Where each group begins in `digits`.
  std::vector<std::size_t> offsets;
  // Its groups stop before its end.
  bool cut = false;
};

Run read_run(std::string_view text, std::size_t start, std::size_t end) {
  // Parentheses that enclose the whole run, or one left open, stay text.
  int open = 0;
  int close = 0;
  for (std::size_t p = start; p < end; ++p) {
    open += text[p] == '(';
    close += text[p] == ')';
  }
  if (end > start && text[end - 1] == ')' && close > open) --end, --close;
  if (text[start] == '(' && open > close) ++start, --open;
  if (open == 1 && close == 1 && text[start] == '(' && text[end - 1] == ')' &&
      text.substr(start, end - start).find(')') == end - start - 1) {
    ++start, --end;
  }
  Run run;
  run.start = start;
  run.end = end;
  run.plus = text[start] == '+';
  int depth = 0;
  char gap = 0;
  for (std::size_t p = start; p < end;) {
    // No reading looks past its first digits: a long run ("+48 600 700 80
    // 600 700 81 ...") is read that far, once.
    if (run.digits.size() > 3 * kMostDigits) {
      run.cut = true;
      break;
    }
    const char c = text[p];
    if (is_ascii_digit(c)) {
      const std::size_t from = p;
      while (p < end && is_ascii_digit(text[p])) ++p;
      if (!run.groups.empty()) run.gaps.push_back(depth > 0 ? '(' : gap);
      run.groups.push_back({from, p});
      run.offsets.push_back(run.digits.size());
      run.digits.append(text.substr(from, p - from));
      gap = 0;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == '(' || c == ')') {
      gap = '(';
    } else if (gap != '(') {
      gap = c == ' ' ? ' ' : c == '.' ? '.' : c == '/' ? '/' : c == '+' ? gap : '-';
    }
    ++p;
  }
  return run;
}

bool is_letter_or_digit(char c) { return is_ascii_alnum(static_cast<unsigned char>(c)); }

// What touches the run marks it a piece of something else: a word, a
// version ("~", "+"), a path, a decimal or a time after it.
bool stands_apart(std::string_view text, std::size_t start, std::size_t end) {
  if (start > 0) {
    const char b = text[start - 1];
    if (is_letter_or_digit(b) || b == '+' || b == '~' || b == '_' || b == '#' || b == '/' || b == '@' || b == '\\')
      return false;
    if ((b == '.' || b == '-' || b == ':' || b == ',') && start >= 2 && is_ascii_digit(text[start - 2])) return false;
    // A minus sign, or a hyphen that joins it to a word ("ID-600100200").
    if (b == '-' || text.substr(0, start).ends_with("\u2212")) return false;
  }
  if (end < text.size()) {
    const char a = text[end];
    if (is_letter_or_digit(a) || a == '+' || a == '~' || a == '_' || a == '@' || a == '%' || a == '\\') return false;
    if ((a == '.' || a == ',' || a == ':' || a == '-') && end + 1 < text.size() && is_ascii_digit(text[end + 1]))
      return false;
  }
  return true;
}

bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if ((text[i] | 0x20) != word[i]) return false;
  return text.size() == word.size() || !is_letter_or_digit(text[word.size()]);
}

// A currency next to the run makes it an amount ("123 456 789 zł", "$ 600
// 100 200", "PLN 600 100 200").
bool amount(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t a = end;
  if (a < text.size() && (text[a] == ' ' || text[a] == '\t')) ++a;
  const std::string_view after = text.substr(a);
  if (after.starts_with("zł") || after.starts_with("Zł") || after.starts_with("ZŁ") || after.starts_with("€") ||
      after.starts_with("$") || after.starts_with("£"))
    return true;
  for (std::string_view code : {"zl", "pln", "eur", "usd", "gbp", "chf", "złotych", "zlotych", "euro"})
    if (starts_with_word(after, code)) return true;
  std::size_t b = start;
  if (b > 0 && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  const std::string_view before = text.substr(0, b);
  if (before.ends_with("€") || before.ends_with("$") || before.ends_with("£")) return true;
  for (std::string_view code : {"pln", "eur", "usd", "gbp", "chf"}) {
    if (before.size() < code.size()) continue;
    const std::size_t at = before.size() - code.size();
    if ((at == 0 || !is_letter_or_digit(before[at - 1])) && starts_with_word(before.substr(at), code)) return true;
  }
  return false;
}

// The gaps after the first are all of one kind, and two groups apart by a
// dot are a decimal number or a coordinate. A date before a time mixes its
// kinds ("07.01.2024 10"); "+48 601-234-567" and "(22) 123 45 67" do not.
bool uniform_gaps(const Run& run) {
  if (run.groups.size() == 2 && run.gaps[0] == '.') return false;
  char kind = 0;
  for (std::size_t i = 1; i < run.gaps.size(); ++i) {
    const char g = run.gaps[i];
    if (g == '(') continue;
    if (kind == 0) kind = g;
    if (g != kind) return false;
  }
  return true;
}

// The words that stand between a numbered noun and its number ("nr", "no.").
constexpr std::string_view kNumberWords[] = {"nr", "no", "numer", "number", "id"};

// The last word of `w` before blanks, ":", "#" and ".", in lower case; `w`
// keeps what stands before it.
std::string last_word(std::string_view& w) {
  while (!w.empty() && (w.back() == ' ' || w.back() == '\t' || w.back() == ':' || w.back() == '#' || w.back() == '.'))
    w.remove_suffix(1);
  const std::size_t end = w.size();
  while (!w.empty() && (static_cast<unsigned char>(w.back()) >= 0x80 || ((w.back() | 0x20) >= 'a' && (w.back() | 0x20) <= 'z')))
    w.remove_suffix(1);
  const std::string_view word = std::string_view(w.data() + w.size(), end - w.size());
  if (word.size() > 24) return {};
  return unicode::to_lower(word);
}

// The number follows the noun of an order, an invoice, a ticket or a
// version, maybe with "nr" between them ("zamówienie nr", "nr faktury",
// "order no.").
bool after_numbered_noun(std::string_view window) {
  std::string word = last_word(window);
  if (std::ranges::find(kNumberWords, word) != std::end(kNumberWords)) word = last_word(window);
  return !word.empty() && numbered_noun(word);
}

// The line before `start`, at most `kLookBack` bytes, from a character's
// first byte.
std::string_view window_before(std::string_view text, std::size_t start) {
  std::size_t from = start > kLookBack ? start - kLookBack : 0;
  while (from < start && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
  std::string_view w = text.substr(from, start - from);
  const std::size_t nl = w.find_last_of('\n');
  return nl == std::string_view::npos ? w : w.substr(nl + 1);
}

// The line after `end`, at most `kLookBack` bytes.
std::string_view window_after(std::string_view text, std::size_t end) {
  std::string_view w = text.substr(end, std::min(kLookBack, text.size() - end));
  const std::size_t nl = w.find('\n');
  return nl == std::string_view::npos ? w : w.substr(0, nl);
}

// What the text around a run says about it, looked up once it matters.
class Context {
 public:
  Context(std::string_view text, std::size_t start, std::size_t end)
      : window_(window_before(text, start)), after_(window_after(text, end)) {}
  std::string_view window() const { return window_; }
  std::string_view after() const { return after_; }
  bool cue() { return looked_up(cue_, cue_words()); }
  bool numbered_thing() {
    if (thing_ < 0) thing_ = after_numbered_noun(window_) ? 1 : 0;
    return thing_ == 1;
  }
  bool english() { return looked_up(english_, english_or_country()); }

 private:
  // -1 until looked up.
  bool looked_up(int& answer, const rx::Regex& re) {
    if (answer < 0) answer = re.is_match(window_) ? 1 : 0;
    return answer == 1;
  }
  std::string_view window_;
  std::string_view after_;
  int cue_ = -1;
  int thing_ = -1;
  int english_ = -1;
};

// The digits of an international number up to the end of group `last`,
// after "+" or "00", without a "(0)" that follows the country code.
std::string international_digits(const Run& run, std::size_t last) {
  std::string out;
  for (std::size_t i = 0; i <= last; ++i) {
    std::string_view g = std::string_view(run.digits).substr(run.offsets[i], run.groups[i].size());
    if (i == 0 && !run.plus) g.remove_prefix(2);
    if (i == 1 && run.gaps[0] == '(' && g == "0") continue;
    out.append(g);
  }
  return out;
}

bool valid_international(std::string_view digits) {
  const std::size_t code = country_code_length(digits);
  if (code == 0) return false;
  int cc = 0;
  for (std::size_t i = 0; i < code; ++i) cc = cc * 10 + (digits[i] - '0');
  return valid_phone(cc, digits.substr(code));
}

// Where the international number that `run` begins with ends: the whole
// run, else the longest run of its first groups that is a number.
std::optional<std::size_t> international_end(const Run& run) {
  if (run.digits.size() < 8 || (!run.plus && run.digits.size() < 10)) return std::nullopt;
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < run.groups.size(); ++i) {
    if (run.offsets[i] + run.groups[i].size() > kMostDigits) break;
    cuts.push_back(i);
  }
  for (auto i = cuts.rbegin(); i != cuts.rend(); ++i) {
    // A cut leaves a group apart by blanks or hyphens, as a number ends.
    if (*i + 1 == run.groups.size() && run.cut) continue;
    if (*i + 1 < run.groups.size() && run.gaps[*i] != ' ' && run.gaps[*i] != '-') continue;
    if (valid_international(international_digits(run, *i))) return run.groups[*i].end;
  }
  return std::nullopt;
}

// A national number: Polish (nine digits, or ten with the trunk "0"), a
// bare country code and its number after a cue, or a US or UK number where
// the text is English or names the country.
// The groupings of a Polish number as people write them, its trunk "0"
// aside: 3-3-3, 3-2-2-2, 2-3-2-2, 2-3-4 and 2-7. Others are more often
// postcodes, standards and years ("15213-3890", "32905-2016") or columns
// of figures ("18 92 450 24").
bool polish_grouping(const Run& run) {
  std::vector<std::size_t> lengths;
  for (const rx::Span g : run.groups) lengths.push_back(g.size());
  if (run.digits.size() == 10) {
    if (lengths.size() > 1 && lengths[0] == 1 && run.gaps[0] == '(') {
      lengths.erase(lengths.begin());
    } else {
      --lengths[0];
    }
  }
  using L = std::vector<std::size_t>;
  static const L kGroupings[] = {{3, 3, 3}, {3, 2, 2, 2}, {2, 3, 2, 2}, {2, 3, 4}, {2, 7}};
  return std::ranges::find(kGroupings, lengths) != std::end(kGroupings);
}

// Dots between groups of three also write thousands ("1.658.683.750
// 895.069.820"): a line that writes another number so is read so.
bool dotted_thousands(std::string_view window) {
  for (std::size_t at = window.find('.'); at != std::string_view::npos && at + 8 <= window.size();
       at = window.find('.', at + 1)) {
    const std::string_view w = window.substr(at);
    const auto digits = [&](std::size_t from) {
      return std::all_of(w.begin() + static_cast<std::ptrdiff_t>(from), w.begin() + static_cast<std::ptrdiff_t>(from + 3),
                         [](char c) { return is_ascii_digit(c); });
    };
    if (at > 0 && is_ascii_digit(window[at - 1]) && digits(1) && w[4] == '.' && digits(5)) return true;
  }
  return false;
}

// A national number: Polish (nine digits, or ten with the trunk "0"), a
// bare country code and its number after a cue, or a US or UK number where
// the text is English or names the country.
bool national_number(const Run& run, Context& context, bool joined) {
  const std::string_view d = run.digits;
  const bool one_group = run.groups.size() == 1;
  for (std::size_t i = 1; i < run.groups.size(); ++i)
    if (run.groups[i].size() < 2) return false;
  // A slash only after the area code ("22/123 45 67"), not between numbers
  // of a list ("125/126/179") nor before a year ("(05/2011)").
  for (std::size_t i = 1; i < run.gaps.size(); ++i)
    if (run.gaps[i] == '/') return false;
  // Dots part versions and thousands as often as a number: only a mobile's
  // three groups of three ("600.100.200"), not "22.171.05.67".
  const bool dotted = std::ranges::find(run.gaps, '.') != run.gaps.end();
  if (dotted && (std::ranges::any_of(run.gaps, [](char g) { return g != '.'; }) ||
                 std::ranges::any_of(run.groups, [](rx::Span g) { return g.size() != 3; }) ||
                 dotted_thousands(context.window()) || dotted_thousands(context.after())))
    return false;
  // The readings the digits allow, cheapest first; the text around is
  // read only for a reading that needs it. After a cue the number need only
  // have the plan's form, in any grouping: whoever wrote it called it a
  // telephone's.
  const auto cue = [&] { return joined || context.cue(); };
  const auto accept = [&] { return !context.numbered_thing(); };
  if ((d.size() == 9 && d[0] != '0') || (d.size() == 10 && d[0] == '0' && d[1] != '0')) {
    const std::string_view national = d.substr(d.size() - 9);
    if (!one_group && polish_grouping(run) &&
        valid_phone(kPoland, national, dotted ? LineKinds::Mobile : LineKinds::Any))
      return accept();
    if (possible_phone(kPoland, national) && cue()) return accept();
  }
  if (!one_group && run.groups[0].size() <= 3 && country_code_length(d) == run.groups[0].size() &&
      valid_international(d) && cue())
    return accept();
  // A US or UK number: possible after a cue, valid in groups where the text
  // is English or names the country. The text first: the North American
  // plan's patterns are long.
  const auto foreign = [&](int code, std::string_view national) {
    if (cue()) return possible_phone(code, national) && accept();
    return !one_group && context.english() && valid_phone(code, national) && accept();
  };
  // Their groupings: 3-3-4 in North America, after its "1" too; two or
  // three groups of three digits or more in the UK ("07700 900123", "020
  // 7946 0958"). A NIP's 3-3-2-2 is neither.
  std::vector<std::size_t> lengths;
  for (const rx::Span g : run.groups) lengths.push_back(g.size());
  const bool american = one_group || lengths == std::vector<std::size_t>{3, 3, 4} ||
                        lengths == std::vector<std::size_t>{1, 3, 3, 4};
  const bool british = lengths.size() <= 3 && std::ranges::all_of(lengths, [](std::size_t n) { return n >= 3; });
  if (american && d.size() == 10 && d[0] >= '2') return foreign(kNorthAmerica, d);
  if (american && d.size() == 11 && d[0] == '1') return foreign(kNorthAmerica, d.substr(1));
  if (british && (d.size() == 10 || d.size() == 11) && d[0] == '0' && d[1] != '0')
    return foreign(kUnitedKingdom, d.substr(1));
  return false;
}

// A number taken before and this one are joined by "/", ",", "lub" or "or".
bool joined_to(std::string_view text, std::size_t taken_end, std::size_t start) {
  if (taken_end == 0 || taken_end > start || start - taken_end > 8) return false;
  std::string_view gap = text.substr(taken_end, start - taken_end);
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!gap.empty() && blank(gap.front())) gap.remove_prefix(1);
  while (!gap.empty() && blank(gap.back())) gap.remove_suffix(1);
  return gap == "/" || gap == "," || gap == "lub" || gap == "or";
}

// The numbers of one run, in order, with the end of the last number taken.
// `piece`: a piece of a run between slashes, whose sides the run's were.
void read_numbers(std::string_view text, const Run& run, std::uint32_t order, std::size_t& taken_end,
                  std::vector<SecretMatch>& out, bool piece = false) {
  if (run.groups.empty()) return;
  if (!piece && !stands_apart(text, run.start, run.end)) return;
  const std::string_view d = run.digits;
  // An international number is one by its plan, whatever follows it; an
  // amount with a sign has decimals or fails the plan ("+12 345 678,00 zł").
  if (run.plus || (d.starts_with("00") && run.groups[0].size() >= 2)) {
    if (!uniform_gaps(run)) return;
    if (const auto end = international_end(run)) {
      out.push_back({run.start, *end, order, {}, MarkerKind::Phone, false});
      taken_end = *end;
    }
    return;
  }
  if (run.cut || d.size() > 11 || !uniform_gaps(run) || (!piece && amount(text, run.start, run.end))) return;
  Context context(text, run.start, run.end);
  if (!national_number(run, context, joined_to(text, taken_end, run.start))) return;
  out.push_back({run.start, run.end, order, {}, MarkerKind::Phone, false});
  taken_end = run.end;
}

// A run of numbers joined by slashes ("600100200/601200300") is read number
// by number when it is none as a whole.
void read_slashed(std::string_view text, const Run& run, std::uint32_t order, std::size_t& taken_end,
                  std::vector<SecretMatch>& out) {
  std::size_t from = 0;
  for (std::size_t i = 0; i <= run.gaps.size(); ++i) {
    if (i < run.gaps.size() && run.gaps[i] != '/') continue;
    Run piece;
    piece.start = run.groups[from].start;
    piece.end = run.groups[i].end;
    piece.plus = from == 0 && run.plus;
    if (piece.plus) piece.start = run.start;
    for (std::size_t g = from; g <= i; ++g) {
      piece.groups.push_back(run.groups[g]);
      piece.offsets.push_back(piece.digits.size());
      piece.digits.append(text.substr(run.groups[g].start, run.groups[g].size()));
      if (g > from) piece.gaps.push_back(run.gaps[g - 1]);
    }
    read_numbers(text, piece, order, taken_end, out, true);
    from = i + 1;
  }
}

}  // namespace

void run_telephones(std::string_view text, const rx::Regex& runs, const Chunk& chunk, std::uint32_t order,
                    std::vector<SecretMatch>& out) {
  std::size_t taken_end = 0;
  for (const rx::Match& m : runs.find_all(text, chunk.start, chunk.end)) {
    // Most runs are dates, times and account numbers: what touches them, or
    // their length, tells at once.
    const std::string_view raw = text.substr(m.start(), m.end() - m.start());
    if (raw.front() != '(' && raw.back() != ')' && !stands_apart(text, m.start(), m.end())) continue;
    if (raw.front() != '+' && !raw.starts_with("00") && raw.find('/') == std::string_view::npos &&
        std::ranges::count_if(raw, [](char c) { return is_ascii_digit(c); }) > 11)
      continue;
    const Run run = read_run(text, m.start(), m.end());
    const std::size_t before = out.size();
    read_numbers(text, run, order, taken_end, out);
    if (out.size() == before && !run.cut && std::ranges::find(run.gaps, '/') != run.gaps.end() &&
        stands_apart(text, run.start, run.end) &&
        !amount(text, run.start, run.end))
      read_slashed(text, run, order, taken_end, out);
  }
}

void compile_telephone_cues() {
  cue_words().prepare_backward();
  english_or_country().prepare_backward();
}

}  // namespace secrets

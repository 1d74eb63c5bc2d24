#include "privacy/secrets/numbers.h"

#include <algorithm>

#include <fmt/format.h>

#include "privacy/secrets/checksums.h"
#include "privacy/secrets/placeholders.h"
#include "privacy/secrets/scan.h"
#include "privacy/secrets/shared.h"
#include "text/unicode.h"

namespace secrets {

namespace {

bool phone_plus_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (std::ranges::count_if(text.substr(start, end - start), [](char c) { return c >= '0' && c <= '9'; }) < 8)
    return false;
  if (start > 0) {
    std::size_t pos = start;
    if (is_ascii_alnum(unicode::previous(text, pos))) return false;
  }
  if (end < text.size()) {
    std::size_t pos = end;
    if (is_ascii_alnum(unicode::next(text, pos))) return false;
  }
  return true;
}

}  // namespace

std::vector<SecretRule> number_rows() {
  const std::string dash = R"([ \-\x{2010}-\x{2013}])";
  std::vector<SecretRule> t;
  // Account numbers in groups apart by blanks or by hyphens, as a
  // non-breaking hyphen reads too. The numbers with a checksum are found
  // wherever letters or "_" touch them ("PESEL_44051401359.pdf"): their
  // checks, not a word boundary, keep a piece of a longer run of digits
  // out. A number that begins with a digit begins no run of digits: these
  // rows match from the character before it (rule_table.cpp takes the
  // number from its first digit), so a long run of digits is one match,
  // not one every few digits, and no group is asked of the engine.
  t.push_back({R"((?:\b|[^0-9])[0-9]{2}(?:[ \-]?[0-9]{4}){6})", polish_account_ok, {}, MarkerKind::Iban});
  t.push_back({R"([A-Z]{2}[0-9]{2}(?:[ \-]?[A-Z0-9]{4}){2,7}(?:[ \-]?[A-Z0-9]{1,4})?)", iban_ok, {},
               MarkerKind::Iban});
  t.push_back({R"((?:\b|[^0-9])(?:[0-9]{4}(?:[ \-][0-9]{4}){2,3}(?:[ \-][0-9]{1,3})?|[0-9]{4}[ \-][0-9]{6}[ \-][0-9]{5}|[0-9]{13,19}))",
               card_ok, {}, MarkerKind::Card});
  t.push_back({R"((?:\b|[^0-9])[0-9]{11})", pesel_ok, {}, MarkerKind::Pesel});
  // The word may be glued to its number, or joined by "_" ("NIP_5260001298").
  t.push_back({R"((?i)(?:\b|_)nip[ \t_]*[:.]?[ \t_]*(?:PL[ \t_]?)?(?P<v>[0-9]{3}[ \-]?[0-9]{3}[ \-]?[0-9]{2}[ \-]?[0-9]{2}|[0-9]{3}[ \-]?[0-9]{2}[ \-]?[0-9]{2}[ \-]?[0-9]{3}))",
               nip_written_ok, {}, MarkerKind::Nip});
  t.push_back({fmt::format(R"((?:\+|\b00)48{0}?(?:[0-9]{{3}}{0}?[0-9]{{3}}{0}?[0-9]{{3}}|\(?[0-9]{{2}}\)?{0}?[0-9]{{3}}{0}?[0-9]{{2}}{0}?[0-9]{{2}})\b)",
                           dash),
               boundary_ok, {}, MarkerKind::Phone});
  t.push_back({R"(\+[1-9][0-9]{0,2}(?:[ .\-\x{2010}-\x{2013}]?(?:\([0-9]{1,4}\)|[0-9]+))+)", phone_plus_ok, {},
               MarkerKind::Phone});
  t.push_back({fmt::format(R"(\b[0-9]{{3}}{0}[0-9]{{3}}{0}[0-9]{{3}}\b)", dash), boundary_ok, {}, MarkerKind::Phone});
  // A landline: its area code in parentheses, or a first digit other than
  // 0 and the four groups 2-3-2-2 each apart.
  t.push_back({fmt::format(R"((?:\([0-9]{{2}}\) ?[0-9]{{3}}{0}?[0-9]{{2}}{0}?[0-9]{{2}}|\b[1-9][0-9]{0}[0-9]{{3}}{0}[0-9]{{2}}{0}[0-9]{{2}})\b)",
                           dash),
               boundary_ok, {}, MarkerKind::Phone});
  // A cue word, then a filler word or two ("nr tel.", "phone number"), or
  // up to three words that a colon ends ("Telefon do klienta:"). Words are
  // "\pL+", not counted: a counted Unicode class multiplies the compiled
  // program, which every process pays for at its first call.
  t.push_back({R"((?i)\b(?:tel|telefon|telefonu|phone|kom|komórka|komórki|komórkowy|komórkowego|kontaktowy|kontaktowego|kontakt|contact|mobile|pod numerem)\.?(?:(?:[ \t]+(?:nr|no|numer|number|to|is|jest)\.?){0,2}[ \t]*[:.]?|(?:[ \t]+\pL+\.?){1,3}[ \t]*:)[ \t]*(?P<v>[0-9]{9})\b)",
               nullptr, {}, MarkerKind::Phone});
  return t;
}

void sort_by_start(std::vector<NumberCandidate>& candidates) {
  std::ranges::stable_sort(candidates, [](const NumberCandidate& a, const NumberCandidate& b) { return a.start < b.start; });
}

std::string mask_personal_numbers(std::string_view text, PlaceholderTable& placeholders) {
  const SecretPatterns& patterns = secret_patterns();
  std::vector<NumberCandidate> candidates;
  for (const rx::Match& m : patterns.nine_digits.find_all(text))
    candidates.push_back({m.start(), m.end(), MarkerKind::Phone});
  for (const rx::Match& m : patterns.nip_form.find_all(text))
    if (nip_ok(text, m.start(), m.end())) candidates.push_back({m.start(), m.end(), MarkerKind::Nip});
  if (candidates.empty()) return std::string(text);
  sort_by_start(candidates);
  std::vector<Replacement> replacements;
  std::size_t taken_end = 0;
  for (const NumberCandidate& c : candidates) {
    if (c.start < taken_end) continue;
    replacements.push_back({placeholder_for(placeholders, c.kind, text.substr(c.start, c.end - c.start)), c.start, c.end});
    taken_end = c.end;
  }
  return apply_replacements(text, replacements);
}

}  // namespace secrets

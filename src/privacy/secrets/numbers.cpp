#include "privacy/secrets/numbers.h"

#include <algorithm>

#include "privacy/secrets/checksums.h"
#include "privacy/secrets/placeholders.h"
#include "privacy/secrets/scan.h"
#include "privacy/secrets/shared.h"
#include "privacy/secrets/telephones.h"

namespace secrets {

std::vector<SecretRule> number_rows() {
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
  // Telephone numbers in every shape people write them in, read by the
  // numbering plans (telephones.h).
  t.push_back({std::string(kTelephoneRun), nullptr, {}, MarkerKind::Phone});
  // A US Social Security number after its name, maybe a few words and a
  // colon after it ("SSN on file: 078-05-1120").
  t.push_back({R"((?i)\b(?:ssn|social[ \t]+security(?:[ \t]+(?:number|no))?)\b\.?(?:[ \t]+\pL+\.?){0,3}[ \t]*[:#=]?[ \t]*\(?(?P<v>[0-9]{3}[ \-]?[0-9]{2}[ \-]?[0-9]{4})\b)",
               social_security_ok, kSocialSecurityLabel, MarkerKind::Secret,
               R"((?i)\b(?:ssn|social[ \t]+security)\b)"});
  // A UK National Insurance number: two letters, six digits, a letter A to D.
  t.push_back({R"(\b[A-Za-z]{2} ?[0-9]{2} ?[0-9]{2} ?[0-9]{2} ?[A-Da-d]\b)", national_insurance_ok,
               kNationalInsuranceLabel});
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

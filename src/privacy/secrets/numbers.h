// Personal numbers: rows 17 to 26 of the rule table (Polish account
// numbers and IBANs, cards, PESEL, NIP after its word, telephone numbers
// with a country code, in groups of three, landlines, and nine digits
// after a cue word such as "tel." or "Telefon do klienta:"), each kept only
// when its check holds (checksums.h). They become numbered placeholders
// ("[phone 1]"), so one number reads the same across an answer. Also
// `mask_personal_numbers` and `sort_by_start` of privacy/secrets.h.
// Internal to the secrets module; pure and thread-safe.
//
//   "tel. 601 234 567"             // "tel. [phone 1]"
//   "+48 601-234-567"              // "[phone 1]": the same number, the same placeholder
//   "order 601 234 567 890"        // unchanged: a piece of a longer run of digits
#pragma once

#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// Rows 17 to 26, in order.
[[nodiscard]] std::vector<SecretRule> number_rows();

}  // namespace secrets

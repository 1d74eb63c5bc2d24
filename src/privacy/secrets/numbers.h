// Personal numbers: rows 17 to 24 of the rule table (Polish account
// numbers and IBANs, cards, PESEL, NIP after its word, telephone numbers
// (telephones.h), a US Social Security number after its name and a UK
// National Insurance number), each kept only when its check holds
// (checksums.h). The numbers of the numbered kinds become numbered
// placeholders ("[phone 1]"), so one number reads the same across an
// answer; the two English-speaking countries' numbers are masked as
// secrets, "[secret: Social Security number]" and "[secret: National
// Insurance number]". Also `mask_personal_numbers` and `sort_by_start` of
// privacy/secrets.h. Internal to the secrets module; pure and thread-safe.
//
//   "tel. 601 234 567"             // "tel. [phone 1]"
//   "+48 601-234-567"              // "[phone 1]": the same number, the same placeholder
//   "order 601 234 567 890"        // unchanged: a piece of a longer run of digits
//   "SSN: 078-05-1120"             // "SSN: [secret: Social Security number]"
#pragma once

#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// Rows 17 to 24, in order.
[[nodiscard]] std::vector<SecretRule> number_rows();

}  // namespace secrets

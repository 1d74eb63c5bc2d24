// The families that run only where a text holds one of their keywords
// (keyword_gate.h): those of the family table (families.h) found by the
// keyword gate, in its order. One pass of the gate over
// the text finds their keywords; each rule runs over the lines that hold
// one of its own, each such line once (every form of these families lies
// within a line).
// In link mode (the decoded text of a link) only the families that read
// links run. Internal to the secrets
// module; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// The matches of every keyword family over the lines that hold its
// keywords.
// The indices in `out` of the matches of families whose values are looser
// (`SecretFamily::looser_values`) are added to `looser`.
void run_keyword_families(std::string_view text, bool link_mode, std::vector<SecretMatch>& out,
                          std::vector<std::size_t>& looser);

// Builds the gate of their keywords, which the first text would build
// (see `secret_patterns`).
void build_keyword_gate();

}  // namespace secrets

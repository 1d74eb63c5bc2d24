#include "privacy/secrets/keyword_families.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "privacy/secrets/command_tools.h"
#include "privacy/secrets/connection_strings.h"
#include "privacy/secrets/credential_words.h"
#include "privacy/secrets/keyword_gate.h"
#include "privacy/secrets/vendor_rules.h"

namespace secrets {

namespace {

// The gate's rules, family by family: the vendor rules, the credential
// words (one rule), the tools' rows, the connection forms.
struct Families {
  Families() {
    std::vector<std::vector<std::string>> keywords = vendor_keywords();
    words = keywords.size();
    keywords.push_back(credential_word_keywords());
    tools = keywords.size();
    std::ranges::move(command_tool_keywords(), std::back_inserter(keywords));
    connections = keywords.size();
    std::ranges::move(connection_keywords(), std::back_inserter(keywords));
    count = keywords.size();
    gate = std::make_unique<KeywordGate>(keywords);
  }
  std::size_t words = 0;
  std::size_t tools = 0;
  std::size_t connections = 0;
  std::size_t count = 0;
  std::unique_ptr<KeywordGate> gate;
};

const Families& families() {
  static const Families f;
  return f;
}

}  // namespace

void run_keyword_families(std::string_view text, const std::vector<Chunk>& chunks, bool link_mode,
                          std::vector<SecretMatch>& out) {
  const Families& f = families();
  std::vector<bool> hits(f.count, false);
  for (const Chunk& chunk : chunks) {
    hits.assign(f.count, false);
    f.gate->mark(text, chunk.start, chunk.end, hits);
    for (std::size_t r = 0; r < f.count; ++r) {
      if (!hits[r]) continue;
      if (r < f.words) {
        run_vendor_rule(text, r, chunk.start, chunk.end, out);
      } else if (r < f.tools) {
        if (!link_mode) run_credential_words(text, chunk.start, chunk.end, out);
      } else if (r < f.connections) {
        if (!link_mode) run_command_tool(text, r - f.tools, chunk.start, chunk.end, out);
      } else {
        run_connection_form(text, r - f.connections, chunk.start, chunk.end, out);
      }
    }
  }
}

}  // namespace secrets

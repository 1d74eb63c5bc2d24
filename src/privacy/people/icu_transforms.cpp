/*
 * Builds one of ICU's rule-based transforms from the rule text in ICU's translit data.
 * icu_transform_rules follows aliases to the forward rule text, and icu_rule_statements splits it
 * at top-level semicolons. icu_statement_kind sorts each statement, and icu_transform groups the
 * rules into passes, each parsed by ICU on its own with the variable definitions of the passes
 * before put in front. IcuPasses then runs the passes in order over the text its whole-transform
 * filter lets through, and a null pass stands for NFC normalisation.
 */
#include "privacy/people/icu_transforms.h"

#include <unicode/normalizer2.h>
#include <unicode/parseerr.h>
#include <unicode/rep.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/ures.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mask {

namespace {

// Lets a unique_ptr close an ICU resource bundle, so every return below frees the bundles opened
// so far.
struct CloseBundle {
  void operator()(UResourceBundle* bundle) const { ures_close(bundle); }
};
using Bundle = std::unique_ptr<UResourceBundle, CloseBundle>;

// The rules ICU's data holds for transform `id`, through its aliases
// ("Ukrainian-Latin/BGN" is "uk-uk_Latn/BGN"), as its registry reads them;
// none for one ICU makes in code or reads backwards.
std::optional<icu::UnicodeString> icu_transform_rules(std::string id) {
  UErrorCode status = U_ZERO_ERROR;
  // A failure here leaves status set, so the loop below never runs and the result is none.
  const Bundle root(ures_openDirect(U_ICUDATA_NAME "-translit", "root", &status));
  const Bundle ids(ures_getByKey(root.get(), "RuleBasedTransliteratorIDs", nullptr, &status));
  // An alias names another entry: a step or two.
  for (int step = 0; step < 4 && U_SUCCESS(status); ++step) {
    // Each step looks the current id up anew, and an id missing from the table ends the search
    // with none. Four steps bound a chain of aliases, and a chain still unresolved after them also
    // gives none.
    const Bundle entry(ures_getByKey(ids.get(), id.c_str(), nullptr, &status));
    if (U_FAILURE(status)) return std::nullopt;
    std::int32_t length = 0;
    UErrorCode alias_status = U_ZERO_ERROR;
    // The alias is read with its own status, so an entry without one does not fail the whole
    // lookup.
    const UChar* alias = ures_getStringByKey(entry.get(), "alias", &length, &alias_status);
    if (U_SUCCESS(alias_status)) {
      id.clear();
      icu::UnicodeString(alias, length).toUTF8String(id);
      continue;
    }
    const Bundle file(ures_getByKey(entry.get(), "file", nullptr, &status));
    const UChar* direction = ures_getStringByKey(file.get(), "direction", &length, &status);
    // Entries marked for reverse use hold rules that ICU reads backwards, so only forward ones are
    // taken.
    if (U_FAILURE(status) || icu::UnicodeString(direction, length) != icu::UnicodeString(u"FORWARD"))
      return std::nullopt;
    const UChar* rules = ures_getStringByKey(file.get(), "resource", &length, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return icu::UnicodeString(rules, length);
  }
  return std::nullopt;
}

// The statements of a rule text without their ";" and the comment lines
// between them: a statement ends at a ";" outside quotes, escapes and sets.
std::vector<icu::UnicodeString> icu_rule_statements(const icu::UnicodeString& rules) {
  std::vector<icu::UnicodeString> out;
  const std::int32_t n = rules.length();
  std::int32_t at = 0;
  // Each round skips blank space, then either a whole comment line starting with "#" or one
  // statement.
  while (at < n) {
    while (at < n && u_isWhitespace(rules.charAt(at))) ++at;
    if (at < n && rules.charAt(at) == u'#') {
      while (at < n && rules.charAt(at) != u'\n' && rules.charAt(at) != u'\r') ++at;
      continue;
    }
    if (at >= n) break;
    const std::int32_t start = at;
    bool quoted = false;
    int depth = 0;
    for (; at < n; ++at) {
      const char16_t c = rules.charAt(at);
      if (quoted) {
        // Inside quotes only another quote ends the quoted run. A doubled quote ends it and opens
        // it again at once, so its characters stay quoted.
        quoted = c != u'\'';
      } else if (c == u'\\') {
        // A backslash escapes the next unit, which is skipped, so an escaped ";", "[" or quote has
        // no effect.
        ++at;
      } else if (c == u'\'') {
        quoted = true;
      } else if (c == u'[') {
        ++depth;
      } else if (c == u']' && depth > 0) {
        --depth;
      } else if (c == u';' && depth == 0) {
        break;
      }
    }
    // A text that ends without a semicolon gives its last statement up to the end.
    out.push_back(icu::UnicodeString(rules, start, at - start));
    // Steps over the semicolon, or past the end when there was none.
    ++at;
  }
  return out;
}

// Other stands for a "::" statement naming any other transform, which makes icu_transform give up
// on the whole transform.
enum class IcuStatement : std::uint8_t { Rule, Variable, Filter, Nfc, Break, Other };

IcuStatement icu_statement_kind(const icu::UnicodeString& statement) {
  if (statement.startsWith(icu::UnicodeString(u"::"))) {
    icu::UnicodeString id(statement, 2);
    id.trim();
    if (id.startsWith(icu::UnicodeString(u"[")) && id.endsWith(icu::UnicodeString(u"]"))) return IcuStatement::Filter;
    if (id == icu::UnicodeString(u"NFC")) return IcuStatement::Nfc;
    if (id == icu::UnicodeString(u"Null")) return IcuStatement::Break;
    return IcuStatement::Other;
  }
  // "$name = value" defines a variable; "$name } x → y" is a rule.
  if (!statement.startsWith(icu::UnicodeString(u"$"))) return IcuStatement::Rule;
  // Skips the variable name and any blank after it. The statement is a definition only if "="
  // comes next, so "$v = [ae]" is a Variable and "$v } b → p" a Rule.
  std::int32_t at = 1;
  while (at < statement.length() && (u_isalnum(statement.charAt(at)) || statement.charAt(at) == u'_')) ++at;
  while (at < statement.length() && u_isWhitespace(statement.charAt(at))) ++at;
  return at < statement.length() && statement.charAt(at) == u'=' ? IcuStatement::Variable : IcuStatement::Rule;
}

// Passes in turn over each run of text the filter lets through, each pass
// given the output of the one before, as ICU's compound transforms do; a
// pass is rules, or NFC where it has none.
class IcuPasses : public icu::Transliterator {
 public:
  // The filter `whole` goes to ICU's base class, which adopts it.
  IcuPasses(const icu::UnicodeString& id, icu::UnicodeFilter* whole,
            std::vector<std::unique_ptr<icu::Transliterator>> passes)
      : icu::Transliterator(id, whole), passes_(std::move(passes)) {
    // The compound needs as much context around a run as its most demanding pass, and NFC passes
    // add none.
    std::int32_t context = 0;
    for (const auto& pass : passes_)
      if (pass != nullptr) context = std::max(context, pass->getMaximumContextLength());
    setMaximumContextLength(context);
  }

  static UClassID getStaticClassID() {
    // The address of this local static serves as a class id of IcuPasses alone, as ICU's run-time
    // type checks expect.
    static char id = 0;
    return &id;
  }
  [[nodiscard]] UClassID getDynamicClassID() const override { return getStaticClassID(); }

 protected:
  // Every pass starts again at the run's start. After a non-incremental pass the run counts as
  // done to its new limit, while in incremental mode the next pass sees only up to where this one
  // stopped. limit is the first limit shifted by each pass's change in length: a pass that turns a
  // 5-unit run into 6 moves it from 5 to 6.
  void handleTransliterate(icu::Replaceable& text, UTransPosition& index, UBool incremental) const override {
    const std::int32_t start = index.start;
    std::int32_t limit = index.limit;
    for (const auto& pass : passes_) {
      index.start = start;
      const std::int32_t before = index.limit;
      // Nothing is left for this pass to see, so no later pass has work either.
      if (index.start == index.limit) break;
      if (pass != nullptr) pass->filteredTransliterate(text, index, incremental);
      else normalize(text, index);
      if (!incremental) index.start = index.limit;
      limit += index.limit - before;
      if (incremental) index.limit = index.start;
    }
    index.limit = limit;
  }

 private:
  // Normalises the whole run at once and marks it as done, in incremental mode too. The limit and
  // context limit shift by the change in length so that later positions stay right.
  static void normalize(icu::Replaceable& text, UTransPosition& index) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return;
    icu::UnicodeString run;
    text.extractBetween(index.start, index.limit, run);
    const icu::UnicodeString normal = nfc->normalize(run, status);
    if (U_SUCCESS(status) && normal != run) {
      text.handleReplaceBetween(index.start, index.limit, normal);
      const std::int32_t delta = normal.length() - run.length();
      index.limit += delta;
      index.contextLimit += delta;
    }
    index.start = index.limit;
  }

  std::vector<std::unique_ptr<icu::Transliterator>> passes_;  // null: NFC
};

}  // namespace

// Returns null wherever the rules cannot be taken: none in ICU's data, a filter that is not first,
// a "::" statement of another kind, a pass ICU fails to parse, or no pass at all.
std::unique_ptr<icu::Transliterator> icu_transform(std::string_view id) {
  const std::optional<icu::UnicodeString> rules = icu_transform_rules(std::string(id));
  if (!rules) return nullptr;
  const icu::UnicodeString name = icu::UnicodeString::fromUTF8(std::string(id));
  std::unique_ptr<icu::UnicodeSet> filter;
  std::vector<std::unique_ptr<icu::Transliterator>> passes;
  // The variables of the passes before, which ICU's parser keeps for the
  // passes after: each pass is parsed alone here.
  icu::UnicodeString variables;
  // block gathers the statements of the current pass, definitions included, and block_variables
  // gathers just its definitions; block_rules tells whether the pass has any rule.
  icu::UnicodeString block;
  icu::UnicodeString block_variables;
  bool block_rules = false;
  bool first = true;
  // Ends the current pass. It makes a transform when the pass holds rules and carries its
  // definitions on either way, so a block of definitions alone makes no pass but feeds the next.
  // For "::[abc]; $v = [ae]; $v } b → p; ::NFC; c → k;" the passes are the first rule with its
  // definition, then NFC, then "c → k" parsed after "$v = [ae];".
  auto close_block = [&] {
    if (block_rules) {
      UErrorCode status = U_ZERO_ERROR;
      UParseError parse{};
      std::unique_ptr<icu::Transliterator> pass(
          icu::Transliterator::createFromRules(name, variables + block, UTRANS_FORWARD, parse, status));
      if (U_FAILURE(status) || pass == nullptr) return false;
      passes.push_back(std::move(pass));
    }
    variables += block_variables;
    block.remove();
    block_variables.remove();
    block_rules = false;
    return true;
  };
  for (const icu::UnicodeString& statement : icu_rule_statements(*rules)) {
    const IcuStatement kind = icu_statement_kind(statement);
    // Only the very first statement counts as first, whatever its kind.
    const bool was_first = std::exchange(first, false);
    switch (kind) {
      case IcuStatement::Filter: {
        // A filter of the whole stands first; elsewhere it is one of a pass.
        if (!was_first) return nullptr;
        icu::UnicodeString pattern(statement, 2);
        pattern.trim();
        UErrorCode status = U_ZERO_ERROR;
        filter = std::make_unique<icu::UnicodeSet>(pattern, status);
        if (U_FAILURE(status)) return nullptr;
        break;
      }
      case IcuStatement::Nfc:
        if (!close_block()) return nullptr;
        passes.push_back(nullptr);
        break;
      case IcuStatement::Break:
        if (!close_block()) return nullptr;
        break;
      case IcuStatement::Other: return nullptr;
      case IcuStatement::Variable:
        // A definition goes into both: this pass parses it in place, and later passes get it
        // through variables.
        block_variables.append(statement).append(u';');
        block.append(statement).append(u';');
        break;
      case IcuStatement::Rule:
        block.append(statement).append(u';');
        block_rules = true;
        break;
    }
  }
  // Closes the last pass, which needs no "::Null" to end it.
  if (!close_block() || passes.empty()) return nullptr;
  // The filter, null when the rules have none, passes to IcuPasses, which hands it on to ICU's
  // base class.
  return std::make_unique<IcuPasses>(name, filter.release(), std::move(passes));
}

}  // namespace mask

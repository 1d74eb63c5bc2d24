#include "privacy/secrets/families.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "privacy/secrets/scan.h"
#include "support/secret_samples.h"

namespace secrets {
namespace {

using testing_support::kSecretSamples;

// Each family of the table finds its sample, and its match carries the
// family's order (a row of the rule table, its row's), so the table's
// orders are the ones the scan weighs.
TEST(SecretFamilies, EachFindsItsSampleWithItsOrder) {
  for (const SecretFamily& family : secret_families()) {
    const auto sample = std::ranges::find(kSecretSamples, family.name, &testing_support::SecretSample::family);
    ASSERT_NE(sample, kSecretSamples.end()) << "no sample of " << family.name;
    const std::size_t tail = sample->text.rfind(sample->tail);
    const auto covers = [&](const SecretMatch& m) {
      const bool order = family.order == kFirstRowOrder
                             ? m.order >= kFirstRowOrder && m.order < kFirstRowOrder + kRuleRows
                             : m.order == family.order;
      return order && m.start <= tail && m.end >= tail + sample->tail.size();
    };
    const std::vector<SecretMatch> matches = find_secret_matches(sample->text, false, false, false);
    EXPECT_TRUE(std::ranges::any_of(matches, covers)) << family.name << ": " << sample->text;
    PlaceholderTable table;
    EXPECT_EQ(mask_secrets_in(sample->text, table, false, false).find(sample->tail), std::string::npos)
        << family.name;
  }
}

// The table's shape: names once each, the keyword gate's families before
// the pattern set's (the scan runs the gate first), each with what its
// mechanism runs.
TEST(SecretFamilies, EachIsNamedOnceAndRunnable) {
  bool pattern_set = false;
  for (const SecretFamily& family : secret_families()) {
    EXPECT_EQ(std::ranges::count(secret_families(), family.name, &SecretFamily::name), 1) << family.name;
    if (family.found_by == FoundBy::KeywordGate) {
      EXPECT_FALSE(pattern_set) << family.name << " comes after a family of the pattern set";
      EXPECT_NE(family.gate.keywords, nullptr) << family.name;
      EXPECT_NE(family.gate.run_line, nullptr) << family.name;
    } else {
      pattern_set = true;
      EXPECT_NE(family.run, nullptr) << family.name;
    }
  }
}

}  // namespace
}  // namespace secrets

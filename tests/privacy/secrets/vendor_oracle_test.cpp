// The vendors' token formats measured against the gitleaks project's own
// rule tests (../shared/data/gitleaks/tests/cases.json, a reference kept
// outside the project): every true positive planted as a ticket's text, in
// a code block, in a paragraph with "<br>" and as a note, must lose its
// secret in every view of each, and none may show in one view and not in
// another; every false positive
// that is no other rule's secret must come back as it was written.
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "html/attachments.h"
#include "json/record.h"
#include "platform/files.h"
#include "privacy/excerpt.h"
#include "privacy/mask_text.h"
#include "support/mask_world.h"
#include "support/paths.h"

namespace {

struct OracleCase {
  std::string rule;
  std::string side;  // "tp" or "fp"
  std::string text;
  std::optional<std::string> secret;
  std::optional<std::string> form;
  std::vector<std::string> also_tp_of;  // the rules whose secret an "fp" case is
};

struct OracleCases {
  std::vector<OracleCase> cases;
};

}  // namespace

template <>
struct json::Record<OracleCase> {
  static constexpr std::string_view name = "OracleCase";
  static constexpr auto fields = std::tuple{
      json::required("rule", &OracleCase::rule),
      json::required("side", &OracleCase::side),
      json::required("text", &OracleCase::text),
      json::optional("secret", &OracleCase::secret),
      json::optional("form", &OracleCase::form),
      json::defaulted("also_tp_of", &OracleCase::also_tp_of),
  };
  static constexpr bool object_only = true;
};

template <>
struct json::Record<OracleCases> {
  static constexpr std::string_view name = "OracleCases";
  static constexpr auto fields = std::tuple{json::required("cases", &OracleCases::cases)};
  static constexpr bool object_only = true;
};

namespace {

std::optional<std::filesystem::path> oracle_file() {
  const std::filesystem::path shared = std::filesystem::path(testing_support::source_dir()) / ".." / "shared";
  for (const std::filesystem::path& top : {shared, std::filesystem::path("/work/shared")}) {
    const std::filesystem::path file = top / "data" / "gitleaks" / "tests" / "cases.json";
    if (std::filesystem::exists(file)) return file;
  }
  return std::nullopt;
}


// Whether any part of the secret shows: the whole of it, or a stretch of
// half its length (at least 8 characters), which a mask of a fragment
// leaves.
bool shows(std::string_view out, std::string_view secret) {
  if (secret.size() < 8) return out.find(secret) != std::string_view::npos;
  const std::size_t window = std::max<std::size_t>(8, secret.size() / 2);
  for (std::size_t i = 0; i + window <= secret.size(); ++i)
    if (out.find(secret.substr(i, window)) != std::string_view::npos) return true;
  return false;
}

// The rules whose true positives still show, and why they are let be.
const std::map<std::string_view, std::string_view>& explained_misses() {
  static const std::map<std::string_view, std::string_view> misses = {
      {"curl-auth-user",
       "the password in quotes after a plain user (kevin:'...'), or user and password each in quotes: the command "
       "line's value stops at its first quote"},
      {"kubernetes-secret-yaml",
       "a value under an ordinary key (extra:, password:) of a Secret's data block: the rules read a line and the "
       "next, not a document's structure"},
      {"nuget-config-password", "masked; the measure finds the key's own name (ClearTextPassword) in the secret"},
  };
  return misses;
}

// The rules whose false positives lose text, and why. The goal is 95 %
// kept; what stands between is this masking's own reading of a credential:
// any value after a credential's key is masked whatever vendor's format it
// misses (gitleaks keeps these only as no secret of the one rule they test,
// and their entropy is a real token's), and a vendor's prefix masks every
// key that carries it, at any length.
const std::map<std::string_view, std::string_view>& explained_losses() {
  static const std::map<std::string_view, std::string_view> losses = {
      {"gcp-api-key", "keys of Google's format; gitleaks keeps published ones by a list of them, which is not ours"},
      {"anthropic-api-key", "keys of the prefix but not the published length; the rule table masks any"},
      {"anthropic-admin-api-key", "keys of the prefix but not the published length; the rule table masks any"},
      {"slack-user-token", "tokens of a Slack prefix in other shapes; the rule table masks any"},
      {"slack-bot-token", "tokens of a Slack prefix in other shapes; the rule table masks any"},
      {"slack-legacy-bot-token", "tokens of a Slack prefix in other shapes; the rule table masks any"},
      {"slack-config-access-token", "tokens of a Slack prefix in other shapes; the rule table masks any"},
      {"aws-access-token", "AWS's documented example key, which the rule table masks"},
      {"curl-auth-header", "a JWT after Basic, masked as a JWT"},
      {"beamer-api-token", "the note's view reads its no-break spaces as blanks"},
      {"nuget-config-password",
       "a ClearTextPassword's value of the password's shape (the same value is one of the rule's true positives), "
       "or a short one"},
      {"hashicorp-tf-password", "a password's value: a password to the credential words"},
      {"generic-api-key", "PuttyPassword=0: a password's value to the credential words, one digit as it is"},
      {"flyio-access-token", "a random run on a line that names a token"},
      {"aws-amazon-bedrock-api-key-short-lived", "a random run on a line that names an API key"},
  };
  return losses;
}

// Values after a credential's key ("api_token =", "nonMatchingToken :=",
// "SUMO_ACCESS_KEY:", "secret_key =>") that look random: the key-value
// rule masks them whatever vendor's format they miss.
bool after_a_credentials_key(std::string_view masked) { return masked.find("[secret]") != std::string_view::npos; }

struct Failure {
  std::string rule;
  std::string masked;
  std::string line;
};

struct Tally {
  std::size_t cases = 0;
  std::size_t held = 0;
  std::vector<Failure> failures;
};

// The renderings a tracker produces of one text: a code block, a paragraph
// whose line breaks are "<br>" with the line feed a renderer writes after
// each, and the user's note as typed; and the views the replies write of
// each (ticket_html_view, ticket_markdown_view, mask_excerpt; the note).
struct View {
  std::string_view rendering;
  std::string_view view;
};
constexpr View kViews[] = {
    {"code block", "HTML"},  {"code block", "Markdown"},  {"code block", "excerpt"},
    {"paragraph with <br>", "HTML"}, {"paragraph with <br>", "Markdown"}, {"paragraph with <br>", "excerpt"},
    {"note", "text"},
};

// The views of `text` in every rendering, in the order of kViews, each as a
// reader sees it (the HTML's references read).
std::vector<std::string> views_of(mask::MaskState& state, std::string_view text) {
  const std::string escaped = attachments::escape_html(text);
  std::string lines = "<p>";
  for (char c : escaped) lines += c == '\n' ? std::string("<br />\n") : std::string(1, c);
  lines += "</p>";
  std::vector<std::string> out;
  for (const std::string& html : {"<pre><code>" + escaped + "</code></pre>", lines}) {
    out.push_back(attachments::decode_text_entities(mask::ticket_html_view(state, html, "https://tracker.example.com")));
    out.push_back(mask::ticket_markdown_view(state, html));
    out.push_back(mcp::mask_excerpt(state, html));
  }
  out.push_back(mask::mask_note_text(state, text));
  return out;
}

TEST(VendorOracle, GitleaksRuleTestsThroughTheMasking) {
  const std::optional<std::filesystem::path> file = oracle_file();
  if (!file) GTEST_SKIP() << "../shared/data/gitleaks/tests/cases.json is absent: the reference is not measured";
  const auto text = platform::read_file(*file);
  ASSERT_TRUE(text.has_value());
  const auto read = json::read<OracleCases>(*text);
  ASSERT_TRUE(read.has_value()) << read.error().message();

  auto state = testing_support::mask_state({.level = files::Level::Full});
  Tally tps;
  Tally fps;
  std::array<std::size_t, std::size(kViews)> masked_in{};
  std::vector<std::string> split;  // shown in one view, masked in another
  for (const OracleCase& c : read->cases) {
    if (c.side == "tp") {
      if (!c.secret || c.secret->empty()) continue;  // a rule the set does not ship
      ++tps.cases;
      const std::vector<std::string> views = views_of(state, c.text);
      std::string shown_in;
      bool masked_somewhere = false;
      for (std::size_t v = 0; v < views.size(); ++v) {
        if (shows(views[v], *c.secret)) {
          shown_in += fmt::format(" {} {}", kViews[v].rendering, kViews[v].view);
        } else {
          ++masked_in[v];
          // An excerpt may end before the secret.
          masked_somewhere = masked_somewhere || kViews[v].view != "excerpt";
        }
      }
      if (shown_in.empty()) {
        ++tps.held;
        continue;
      }
      const std::string& masked = views.back();
      tps.failures.push_back(
          {c.rule, masked, fmt::format("{} [{}]{}: {:?} -> {:?}", c.rule, c.form.value_or("-"), shown_in, c.text, masked)});
      if (masked_somewhere) split.push_back(tps.failures.back().line);
    } else if (c.also_tp_of.empty()) {
      ++fps.cases;
      const std::string code = fmt::format("<pre><code>{}</code></pre>", attachments::escape_html(c.text));
      const std::string masked_code = mask::mask_text_fresh(state, code);
      const std::string masked_note = mask::mask_note_text(state, c.text);
      if (masked_code == code && masked_note == c.text) {
        ++fps.held;
      } else {
        const std::string& masked = masked_note != c.text ? masked_note : masked_code;
        fps.failures.push_back({c.rule, masked, fmt::format("{}: {:?} -> {:?}", c.rule, c.text, masked)});
      }
    }
  }
  for (std::size_t v = 0; v < std::size(kViews); ++v) {
    std::printf("true positives masked in the %s of the %s: %zu of %zu (%.2f %%)\n", std::string(kViews[v].view).c_str(),
                std::string(kViews[v].rendering).c_str(), masked_in[v], tps.cases, 100.0 * masked_in[v] / tps.cases);
    EXPECT_GE(masked_in[v] * 100, tps.cases * 99) << kViews[v].rendering << " " << kViews[v].view;
  }
  for (const std::string& line : split) std::printf("shown in one view, masked in another: %s\n", line.c_str());
  EXPECT_EQ(split, std::vector<std::string>{});
  std::vector<std::string> unexplained;
  for (const Failure& f : tps.failures) {
    std::printf("true positive shows: %s\n", f.line.c_str());
    if (!explained_misses().contains(f.rule)) unexplained.push_back(f.line);
  }
  std::size_t by_key = 0;
  for (const Failure& f : fps.failures) {
    std::printf("false positive loses text: %s\n", f.line.c_str());
    if (after_a_credentials_key(f.masked)) {
      ++by_key;
    } else if (!explained_losses().contains(f.rule)) {
      unexplained.push_back(f.line);
    }
  }
  std::printf("true positives masked: %zu of %zu; false positives kept: %zu of %zu (%zu lost to the key-value rule)\n",
              tps.held, tps.cases, fps.held, fps.cases, by_key);
  ASSERT_GT(tps.cases, 6000u);
  ASSERT_GT(fps.cases, 300u);
  EXPECT_GE(tps.held * 100, tps.cases * 99);
  // 80.6 % kept today, against a goal of 95 %: the losses are listed above,
  // each explained; the floor keeps what is won.
  EXPECT_GE(fps.held * 1000, fps.cases * 805);
  EXPECT_EQ(unexplained, std::vector<std::string>{});
}

}  // namespace

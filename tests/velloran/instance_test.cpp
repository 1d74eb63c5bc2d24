#include "velloran/instance.h"

#include <gtest/gtest.h>

#include "support/process.h"

namespace {

using testing_support::TempDir;

TEST(NormalizeUrl, KeepsSchemeHostAndThePathBeforeAPage) {
  struct Case {
    std::string text;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {"https://tracker.example.com", "https://tracker.example.com"},
      {"tracker.example.com/", "https://tracker.example.com"},
      {"  tracker.example.com  ", "https://tracker.example.com"},
      {"\u00a0tracker.example.com\u3000", "https://tracker.example.com"},
      {"HTTP://Tracker.Example.COM:80/", "http://tracker.example.com"},
      {"https://user:secret@tracker.example.com:443/redmine/issues/42?x=1#note", "https://tracker.example.com/redmine"},
      {"https://tracker.example.com:8443/a/b/", "https://tracker.example.com:8443/a/b"},
      {"https://tracker.example.com/projects/alpha", "https://tracker.example.com"},
      {"https://tracker.example.com/x/my/page", "https://tracker.example.com/x"},
      {"https://tracker.example.com/x/login", "https://tracker.example.com/x"},
      {"https://tracker.example.com/search?q=1", "https://tracker.example.com"},
      {"https://tracker.example.com/a/time_entries", "https://tracker.example.com/a"},
      {"https://tracker.example.com/easy_timesheets/1", "https://tracker.example.com"},
      {"https://tracker.example.com/Issues/1", "https://tracker.example.com/Issues/1"},
      {"https://tracker.example.com//a//issues", "https://tracker.example.com/a"},
      {"https://tracker.example.com///a/issues", "https://tracker.example.com//a"},
      {"https://tracker.example.com/a//b/issues", "https://tracker.example.com/a//b"},
      {"https://tracker.example.com/a/../b/./c", "https://tracker.example.com/b/c"},
      {"https://tracker.example.com/a b", "https://tracker.example.com/a%20b"},
      {"https://tracker.example.com\\a\\issues", "https://tracker.example.com/a"},
      {"http://192.168.0.010:3000/", "http://192.168.0.8:3000"},  // 010 is octal
      {"http://0x7f.1/", "http://127.0.0.1"},
      {"http://[::1]:8080/r", "http://[::1]:8080/r"},
      {"http://[2001:DB8:0:0:0:0:0:1]/", "http://[2001:db8::1]"},
      {"https://zażółć.example.com", "https://xn--za-6ja4f8n1l.example.com"},
      {"localhost:3000", "https://localhost:3000"},
      {"ftp://tracker.example.com", std::nullopt},
      {"mailto:someone", std::nullopt},  // the host "mailto" with the port "someone"
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"https://", std::nullopt},
      {"https://:443/", std::nullopt},
      {"https://tracker.example.com:99999", std::nullopt},
      {"https://tracker.example.com:8x", std::nullopt},
      {"https://bad host.com", std::nullopt},
      {"http://1.2.3.256/", std::nullopt},
      {"http://[1:2/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(instance::normalize_url(c.text), c.url) << c.text;
}

struct Instance : ::testing::Test {
  TempDir shared;
};

TEST_F(Instance, KindAndBaseUrl) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
    bool redmine;
    std::optional<std::string> base_url;
  };
  const Case cases[] = {
      {"no file", std::nullopt, false, std::nullopt},
      {"redmine without url", R"({"kind":"redmine"})", true, std::nullopt},
      {"easy8 with url", R"({"url":"tracker.example.com/","kind":"easy8"})", false, "https://tracker.example.com"},
      {"kind missing", R"({"url":"https://t.example.com"})", false, "https://t.example.com"},
      {"kind as a one-key object", R"({"kind":{"redmine":null}})", true, std::nullopt},
      {"capital kind spoils the url too", R"({"url":"https://t.example.com","kind":"Redmine"})", false, std::nullopt},
      {"kind null", R"({"kind":null,"url":"https://t.example.com"})", false, std::nullopt},
      {"url null", R"({"url":null,"kind":"redmine"})", true, std::nullopt},
      {"url a number", R"({"url":5,"kind":"redmine"})", false, std::nullopt},
      {"kind twice", R"({"kind":"redmine","kind":"redmine"})", false, std::nullopt},
      {"an array", R"(["https://t.example.com","redmine"])", false, std::nullopt},
      {"trailing text", R"({"kind":"redmine"} x)", false, std::nullopt},
      {"other keys kept aside", R"({"resolvedStatusId":3,"kind":"redmine","url":"https://t.example.com"})", true,
       "https://t.example.com"},
      {"ftp url", R"({"url":"ftp://t.example.com","kind":"redmine"})", true, std::nullopt},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(shared.path() / "instance.json");
    if (c.file) shared.write("instance.json", *c.file);
    EXPECT_EQ(instance::read_is_redmine(shared.path()), c.redmine) << c.what;
    EXPECT_EQ(instance::read_base_url(shared.path()), c.base_url) << c.what;
  }
}

TEST_F(Instance, ResolvedStatusId) {
  struct Case {
    std::string file;
    std::optional<std::uint64_t> id;
  };
  const Case cases[] = {
      {R"({"resolvedStatusId":5})", 5},
      {R"({"resolvedStatusId":18446744073709551615})", 18446744073709551615ULL},
      {R"({"resolvedStatusId":"5"})", std::nullopt},
      {R"({"resolvedStatusId":-1})", std::nullopt},
      {R"({"resolvedStatusId":5.0})", std::nullopt},
      {R"({"resolvedStatusId":1,"resolvedStatusId":6})", 6},
      {R"({"kind":"x","resolvedStatusId":5})", std::nullopt},
      {R"({"url":"https://t.example.com"})", std::nullopt},
  };
  for (const auto& c : cases) {
    shared.write("instance.json", c.file);
    EXPECT_EQ(instance::read_resolved_status_id(shared.path()), c.id) << c.file;
  }
}

TEST_F(Instance, OtherKeysKeepFileOrder) {
  auto file = instance::parse_instance(R"({"b":1,"url":"u","a":[2],"b":3})");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->otherKeys, (json::Object{{"b", 3}, {"a", json::Array{2}}}));
  EXPECT_EQ(file->url, "u");
}

TEST(ServerKind, FlagHoldsTheLastStore) {
  instance::set_redmine_flag(true);
  EXPECT_TRUE(instance::is_redmine_server());
  instance::set_redmine_flag(false);
  EXPECT_FALSE(instance::is_redmine_server());
}

}  // namespace

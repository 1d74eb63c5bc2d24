// Every view of one text that the tools send (the HTML of the description
// and of a comment, the comment's Markdown, the excerpts of `person` and
// `moved_this_week`, the note, the subject, a file's name) hides what any
// other hides: a secret planted where a block, a table cell, a list item or
// a line ends, where the HTML has a tag and the Markdown a line break.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/tool_world.h"

namespace views_test {
namespace {

using testing_support::Journal;
using testing_support::Ticket;
using testing_support::ToolWorld;

const platform::Instant kViewsNow =
    platform::Instant{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}} + std::chrono::hours{9};

// A secret as written, and a stretch of it that must never show: its end,
// which is what a view that cuts the match short leaves.
struct Planted {
  std::string_view token;
  std::string_view tail;
};

// One of each family, in the shapes their vendors give them.
const Planted kPlanted[] = {
    {"sgp_9c1F0be7A24dE5b3_7f2a9C4e81D06b3F5a8c2E9d4B7f1a06C3e8D5b2", "C3e8D5b2"},
    {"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", "9eUo1iRt"},
    {"sk_test_4r8wq2nz7pk5xv3mt9yb6hc1ldj0gs", "hc1ldj0gs"},
    {"glc_7m2pq9xw4kz8nv5rt3bh6yc1dj0gsl2fa", "dj0gsl2fa"},
    {"hvb.AAAAAQJx7rT2mK9pL4vQ8sW1yZ6aB0cD5eFgH7iJ9kL1mN3oP5qR7sT9uV1wX3yZ5aB7cD9eF1gH3iJ5kL7mN9oP1qR3sT5uV7wX9yZ"
     "2bC4dE6fG8hI0jK2lM4nO6pQ8rS0tU2vW4xY6zA8bC0dE2fG4hI6jK8lM0nO2pQ4rS6tU8vW0",
     "rS6tU8vW0"},
    {"telegram: 58302917:AAHk3n_9pQr2-wXz7vLm4tYb8cJd1fGs0eU", "Gs0eU"},
    {"ghp_Zq8wN3kT7vR2mX5pL9bY4cH6jD1fS0gA2eUo", "S0gA2eUo"},
    {"AKIAQX4TB7NV2PLM6RZK", "2PLM6RZK"},
    {"xoxb-2048163957-4096327815-Tq7vWm2Kp9Xs4Rb8Ny3Lc6Hd", "Ny3Lc6Hd"},
};

// The places a value ends a stretch of text, in HTML.
std::string in_block(std::string_view t) { return fmt::format("<p>Config:</p><pre><code>{}</code></pre>", t); }
std::string in_cell(std::string_view t) {
  return fmt::format("<table><tr><td>Serwis</td><td>{}</td></tr></table>", t);
}
std::string in_item(std::string_view t) { return fmt::format("<ul><li>Klucz</li><li>{}</li></ul>", t); }
std::string at_line_end(std::string_view t) { return fmt::format("<p>Nowy klucz {}<br>do wdrożenia</p>", t); }

TEST(EveryView, HidesASecretThatEndsABlockACellAnItemOrALine) {
  platform::ScopedClock clock{kViewsNow};
  platform::ScopedZone zone{"UTC"};
  constexpr std::uint64_t kAnn = 7, kBob = 8;
  for (const char* level : {"full", "noPeople"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":7,"name":"Ann Smith","login":"ann"},
      {"id":8,"name":"Bob Jones","login":"bob"}]})");
    world.data.write("agents.json", R"({"level":")" + std::string(level) + R"("})");
    cache::LoadedData loaded;
    loaded.fetchedAt = "2026-03-02T08:00:00Z";
    loaded.openStatusIds = {1, 2};
    loaded.lookups.statuses = {{1, "New"}, {2, "In progress"}};
    loaded.lookups.users = {{kAnn, "Ann Smith"}, {kBob, "Bob Jones"}};
    loaded.me = cache::Me{kAnn, "ann", "Ann Smith"};
    json::Object notes;
    std::uint64_t id = 20;
    for (const Planted& planted : kPlanted) {
      for (const auto place : {in_block, in_cell, in_item, at_line_end}) {
        ++id;
        const std::string html = place(planted.token);
        // Bob's comment shows in the excerpts, Ann's own in its Markdown too.
        cache::Journal theirs = Journal(id * 10).by(kBob, "Bob Jones").at("2026-03-02T08:30:00Z").notes(html);
        cache::Journal own = Journal(id * 10 + 1).by(kAnn, "Ann Smith").at("2026-03-02T08:40:00Z").notes(html);
        cache::Issue ticket = Ticket(id).status(2, "In progress").assigned(kAnn, "Ann Smith")
                                  .created("2026-02-02T09:00:00Z").subject(fmt::format("Klucz {}", planted.token))
                                  .journal(std::move(theirs)).journal(std::move(own));
        ticket.description = html;
        cache::Attachment file;
        file.id = id;
        file.filename = fmt::format("{} klucz.txt", planted.token);
        file.created_on = "2026-03-02T08:30:00Z";
        ticket.attachments = std::vector<cache::Attachment>{file};
        loaded.issues.emplace(id, std::move(ticket));
        json::Object note;
        note.push_back("text", html);
        note.push_back("updatedAt", "2026-03-02T08:30:00Z");
        notes.push_back(std::to_string(id), std::move(note));
      }
    }
    world.data.write("cache.json", json::write_compact(json::to_value(loaded)));
    world.data.write("notes.json", json::write_compact(json::Value(std::move(notes))));

    const std::string me = std::string_view(level) == "full" ? "7" : "\"the user\"";
    std::vector<std::string> replies = {world.call("my_tickets"), world.call("moved_this_week"),
                                        world.call("person", R"({"personId":)" + me + "}")};
    for (std::uint64_t t = 21; t <= id; ++t) replies.push_back(world.call("ticket", fmt::format(R"({{"id":{}}})", t)));
    for (const std::string& reply : replies) {
      ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
      for (const Planted& planted : kPlanted)
        EXPECT_EQ(reply.find(planted.tail), std::string::npos) << level << ": " << planted.token << "\n" << reply;
    }
    // The markup around each value stays whole in the HTML views.
    for (std::uint64_t t = 21; t <= id; ++t) {
      const json::Value value = json::parse(replies[3 + (t - 21)]).value();
      const std::string description = *value.find("descriptionHtml")->as_string();
      const std::size_t place = (t - 21) % 4;
      constexpr std::string_view kEnds[] = {"</code></pre>", "</td></tr></tbody></table>", "</li></ul>",
                                            "<br>do wdrożenia</p>"};
      EXPECT_TRUE(description.ends_with(kEnds[place])) << level << ": " << description;
    }
  }
}

}  // namespace
}  // namespace views_test

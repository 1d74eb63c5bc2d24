// Every view of one text that the tools send (the HTML of the description
// and of a comment, the comment's Markdown, the excerpts of `person` and
// `moved_this_week`, the note, `my_notes`, the Notes screen, the subject, a
// file's name) hides what any other hides: a secret planted where a block,
// a table cell, a list item or a line ends, where the HTML has a tag and the
// Markdown a line break, and the same text in each rendering a tracker
// produces.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "html/attachments.h"
#include "html/text.h"
#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/credential_classes.h"
#include "support/secret_samples.h"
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

// A text as HTML writes it: its "<" and ">" as references.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : std::string(1, c);
  return out;
}

constexpr std::uint64_t kAnn = 7, kBob = 8;

// One ticket of the user's, #id, with `text` as its subject, `html` as its
// description and as the notes of Bob's comment (whose source is `text`)
// and of the user's own (whose Markdown is written from the HTML), a file
// named `filename`, and a note of `note`.
void plant(cache::LoadedData& loaded, json::Object& notes, std::uint64_t id, const std::string& text,
           const std::string& html, const std::string& note, std::string filename) {
  cache::Journal theirs = Journal(id * 10).by(kBob, "Bob Jones").at("2026-03-02T08:30:00Z").notes(html);
  theirs.source = text;
  cache::Journal own = Journal(id * 10 + 1).by(kAnn, "Ann Smith").at("2026-03-02T08:40:00Z").notes(html);
  cache::Issue ticket = Ticket(id).status(2, "In progress").assigned(kAnn, "Ann Smith")
                            .created("2026-02-02T09:00:00Z").subject(text)
                            .journal(std::move(theirs)).journal(std::move(own));
  ticket.description = html;
  cache::Attachment file;
  file.id = id;
  file.filename = std::move(filename);
  file.created_on = "2026-03-02T08:30:00Z";
  ticket.attachments = std::vector<cache::Attachment>{file};
  loaded.issues.emplace(id, std::move(ticket));
  json::Object entry;
  entry.push_back("text", note);
  entry.push_back("updatedAt", "2026-03-02T08:30:00Z");
  notes.push_back(std::to_string(id), std::move(entry));
}

// Ann (the user) and Bob, the team of these tests, at `level`; the cache
// they are read from, without tickets yet.
cache::LoadedData ann_and_bob(ToolWorld& world, std::string_view level) {
  world.data.write("team.json", R"({"projects":[1],"people":[{"id":7,"name":"Ann Smith","login":"ann"},
    {"id":8,"name":"Bob Jones","login":"bob"}]})");
  world.data.write("agents.json", R"({"level":")" + std::string(level) + R"("})");
  cache::LoadedData loaded;
  loaded.fetchedAt = "2026-03-02T08:00:00Z";
  loaded.openStatusIds = {1, 2};
  loaded.lookups.statuses = {{1, "New"}, {2, "In progress"}};
  loaded.lookups.users = {{kAnn, "Ann Smith"}, {kBob, "Bob Jones"}};
  loaded.me = cache::Me{kAnn, "ann", "Ann Smith"};
  return loaded;
}

// The tickets `add` plants from #21 on, at `level`: the replies of
// `my_tickets`, `moved_this_week`, `person` (the user) and `ticket` for
// each, in that order; with `notes`, then those of `my_notes` and of the
// Notes screen.
template <class Add>
std::vector<std::string> every_tool(std::string_view level, Add&& add, bool notes_too = false) {
  ToolWorld world{"team_tools"};
  cache::LoadedData loaded = ann_and_bob(world, level);
  json::Object notes;
  const std::uint64_t last = add(loaded, notes);
  world.data.write("cache.json", json::write_compact(json::to_value(loaded)));
  if (notes_too) {
    // Each ticket's note also as a free note of the user's.
    json::Object free;
    for (const auto& [key, note] : notes) {
      json::Object entry;
      entry.push_back("text", *note.as_object()->find("text")->as_string());
      entry.push_back("createdAt", "2026-03-02T08:30:00Z");
      entry.push_back("updatedAt", "2026-03-02T08:30:00Z");
      free.push_back("f" + key, std::move(entry));
    }
    world.data.write("free-notes.json", json::write_compact(json::Value(std::move(free))));
  }
  world.data.write("notes.json", json::write_compact(json::Value(std::move(notes))));
  const std::string me = level == "full" ? "7" : "\"the user\"";
  std::vector<std::string> replies = {world.call("my_tickets"), world.call("moved_this_week"),
                                      world.call("person", R"({"personId":)" + me + "}")};
  for (std::uint64_t t = 21; t <= last; ++t) replies.push_back(world.call("ticket", fmt::format(R"({{"id":{}}})", t)));
  if (notes_too) {
    replies.push_back(world.call("my_notes"));
    replies.push_back(world.call("on_screen", R"({"view":{"kind":"notes","who":"all"}})"));
  }
  for (const std::string& reply : replies) EXPECT_TRUE(reply.starts_with("{")) << level << ": " << reply;
  return replies;
}

TEST(EveryView, HidesASecretThatEndsABlockACellAnItemOrALine) {
  platform::ScopedClock clock{kViewsNow};
  platform::ScopedZone zone{"UTC"};
  for (const char* level : {"full", "noPeople"}) {
    const std::vector<std::string> replies = every_tool(level, [](cache::LoadedData& loaded, json::Object& notes) {
      std::uint64_t id = 20;
      for (const Planted& planted : kPlanted) {
        for (const auto place : {in_block, in_cell, in_item, at_line_end}) {
          const std::string html = place(planted.token);
          plant(loaded, notes, ++id, fmt::format("Klucz {}", planted.token), html, html,
                fmt::format("{} klucz.txt", planted.token));
        }
      }
      return id;
    });
    for (const std::string& reply : replies)
      for (const Planted& planted : kPlanted)
        EXPECT_EQ(reply.find(planted.tail), std::string::npos) << level << ": " << planted.token << "\n" << reply;
    // The markup around each value stays whole in the HTML views.
    for (std::size_t t = 3; t < replies.size(); ++t) {
      const json::Value value = json::parse(replies[t]).value();
      const std::string description = *value.find("descriptionHtml")->as_string();
      constexpr std::string_view kEnds[] = {"</code></pre>", "</td></tr></tbody></table>", "</li></ul>",
                                            "<br>do wdrożenia</p>"};
      EXPECT_TRUE(description.ends_with(kEnds[(t - 3) % 4])) << level << ": " << description;
    }
  }
}

// The texts a reply carries of ticket #id, by the key that holds them:
// "descriptionHtml", "html" and "markdown" of its comments, "text" of the
// excerpts in the rows of `person` and `moved_this_week`.
using ViewsOf = std::map<std::uint64_t, std::vector<std::pair<std::string, std::string>>>;

void collect_views(const json::Value& value, std::uint64_t ticket, std::uint64_t first, std::uint64_t last,
                   ViewsOf& out) {
  if (const json::Array* array = value.as_array()) {
    for (const json::Value& item : *array) collect_views(item, ticket, first, last, out);
    return;
  }
  const json::Object* object = value.as_object();
  if (object == nullptr) return;
  if (const json::Value* id = object->find("id"); id != nullptr && id->as_uint() != nullptr &&
                                                  *id->as_uint() >= first && *id->as_uint() <= last)
    ticket = *id->as_uint();
  for (const auto& [key, member] : *object) {
    const std::string* text = member.as_string();
    if (text != nullptr && ticket != 0 &&
        (key == "descriptionHtml" || key == "html" || key == "markdown" || key == "text"))
      out[ticket].emplace_back(key, *text);
    collect_views(member, ticket, first, last, out);
  }
}

// The labels a view shows, in order.
std::vector<std::string> labels_of(std::string_view view) {
  static const re2::RE2 label(R"((\[(?:secret(?:: [^\]\[]+)?|password|credentials|email|(?:phone|pesel|nip|iban|card)(?: [0-9]+)?)\]|Person-[0-9]+))");
  std::vector<std::string> out;
  std::string found;
  re2::StringPiece input(view.data(), view.size());
  while (re2::RE2::FindAndConsume(&input, label, &found)) out.push_back(found);
  return out;
}

// As the excerpt writes a text: one blank for each run of white space.
std::string folded(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (out.ends_with(' ')) out.pop_back();
  return out;
}


// Each string member of a reply, with its key, in order.
template <class Found>
void collect_texts(const json::Value& value, Found&& found) {
  if (const json::Array* array = value.as_array()) {
    for (const json::Value& item : *array) collect_texts(item, found);
    return;
  }
  const json::Object* object = value.as_object();
  if (object == nullptr) return;
  for (const auto& [key, member] : *object) {
    if (const std::string* text = member.as_string()) found(key, *text);
    collect_texts(member, found);
  }
}

// A text as the tracker renders it: in a code block, and as a paragraph whose
// typed line breaks are "<br>" (the description's with the line feed its
// renderer writes after each), a list item where the text is one ("- x"),
// also as typed on Windows, each line ending in "\r" before its "<br>";
// the user's note holds it as typed.
struct Rendering {
  std::string_view name;
  std::string description;
  std::string comment;
};

std::vector<Rendering> renderings_of(std::string_view text) {
  std::string escaped;
  for (char c : text) escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  const std::string code = "<pre><code>" + escaped + "</code></pre>";
  const bool item = escaped.starts_with("- ");
  const std::string_view open = item ? "<ul><li>" : "<p>";
  const std::string_view close = item ? "</li></ul>" : "</p>";
  const auto broken = [&](std::string_view line_end) {
    std::string out(open);
    for (char c : std::string_view(escaped).substr(item ? 2 : 0)) out += c == '\n' ? line_end : std::string_view(&c, 1);
    return out.append(close);
  };
  return {{"code block", code, code},
          {"paragraph with <br>", broken("<br />\n"), broken("<br>")},
          {"paragraph with Windows line ends", broken("\r<br />\n"), broken("\r<br>\n")}};
}

// Each view a reply shows of the text of one row below, by a name that says
// where it stands.
using NamedViews = std::vector<std::pair<std::string, std::string>>;

// How many views `every_view_of` gives of a text: of each ticket's
// rendering, two excerpts in each of two tools, the description, two
// comments and one's Markdown; of the note, the ticket's, `my_notes` and
// the two of the Notes screen.
std::size_t view_count(std::string_view text) { return 8 * renderings_of(text).size() + 4; }

// The text planted in every rendering: tickets from #21 on carry it as
// their description and both comments, one ticket a rendering, and the
// next as the user's note on it, which a free note holds too. The views of it: the
// descriptions' and the comments' HTML, the user's comment's Markdown, the
// excerpts of `person` and `moved_this_week`, the ticket's note, `my_notes`
// and the Notes screen of `on_screen`.
NamedViews every_view_of(std::string_view level, std::string_view text) {
  ToolWorld world{"team_tools"};
  cache::LoadedData loaded = ann_and_bob(world, level);
  json::Object notes;
  const std::vector<Rendering> renderings = renderings_of(text);
  std::uint64_t id = 20;
  json::Object no_notes;
  for (const Rendering& rendering : renderings) {
    plant(loaded, no_notes, ++id, "Konfiguracja", rendering.comment, "", "konfiguracja.txt");
    loaded.issues.at(id).description = rendering.description;
  }
  plant(loaded, notes, ++id, "Konfiguracja", "<p>Zrobione.</p>", std::string(text), "konfiguracja.txt");
  world.data.write("cache.json", json::write_compact(json::to_value(loaded)));
  world.data.write("notes.json", json::write_compact(json::Value(std::move(notes))));
  json::Object free_note;
  free_note.push_back("text", std::string(text));
  free_note.push_back("createdAt", "2026-03-01T08:00:00Z");
  free_note.push_back("updatedAt", "2026-03-02T08:30:00Z");
  json::Object free_notes;
  free_notes.push_back("f1", std::move(free_note));
  world.data.write("free-notes.json", json::write_compact(json::Value(std::move(free_notes))));

  NamedViews out;
  const auto text_at = [](const json::Value& value, std::initializer_list<std::string_view> path) -> std::string {
    const json::Value* at = &value;
    for (std::string_view key : path) {
      at = at->find(key);
      if (at == nullptr) return "(none)";
    }
    return at->as_string() != nullptr ? *at->as_string() : "(none)";
  };
  const std::string me = level == "full" ? "7" : "\"the user\"";
  const std::pair<std::string_view, std::string> rows[] = {
      {"moved_this_week", world.call("moved_this_week")},
      {"person", world.call("person", R"({"personId":)" + me + "}")}};
  const std::uint64_t last = 20 + renderings.size();
  for (const auto& [tool, reply] : rows) {
    ViewsOf views;
    collect_views(json::parse(reply).value(), 0, 21, last, views);
    for (std::uint64_t t = 21; t <= last; ++t) {
      // One excerpt of each comment.
      std::size_t excerpts = 0;
      for (const auto& [key, view] : views[t])
        if (key == "text")
          out.emplace_back(fmt::format("{} excerpt {} of the {}", tool, ++excerpts, renderings[t - 21].name), view);
      EXPECT_EQ(excerpts, 2u) << level << ": " << tool << " #" << t << "\n" << reply;
    }
  }
  for (std::uint64_t t = 21; t <= last; ++t) {
    const std::string reply = world.call("ticket", fmt::format(R"({{"id":{}}})", t));
    const json::Value value = json::parse(reply).value();
    const std::string_view name = renderings[t - 21].name;
    out.emplace_back(fmt::format("description of the {}", name), text_at(value, {"descriptionHtml"}));
    const json::Array* comments = value.find("comments")->as_array();
    EXPECT_EQ(comments->size(), 2u) << level << ": #" << t;
    for (const json::Value& comment : *comments) {
      out.emplace_back(fmt::format("comment HTML of the {}", name), text_at(comment, {"html"}));
      if (comment.find("markdown")->as_string() != nullptr)
        out.emplace_back(fmt::format("comment Markdown of the {}", name), text_at(comment, {"markdown"}));
    }
  }
  const std::string note = world.call("ticket", fmt::format(R"({{"id":{}}})", last + 1));
  out.emplace_back("the ticket's note", text_at(json::parse(note).value(), {"note"}));
  const json::Value free = json::parse(world.call("my_notes")).value();
  out.emplace_back("my_notes", text_at(free.find("notes")->as_array()->at(0), {"text"}));
  const json::Value screen =
      json::parse(world.call("on_screen", R"({"view":{"kind":"notes","who":"all"}})")).value();
  std::size_t screen_notes = 0;
  collect_texts(screen, [&](std::string_view key, const std::string& view) {
    if (key == "text") out.emplace_back(fmt::format("Notes screen, note {}", ++screen_notes), view);
  });
  EXPECT_EQ(screen_notes, 2u) << level << ": " << json::write_compact(screen);
  return out;
}

// The same text in the renderings a tracker produces (a code block, a
// paragraph with "<br>", the same typed on Windows, the user's note as
// typed), read in every view of
// every tool at both levels that show texts: each secret family's value,
// and each value on the line after its key, is hidden in all of them; a
// line that only looks like one shows in all of them. New classes are new
// rows.
TEST(EveryView, OneAnswerForATextInEveryRenderingAndView) {
  platform::ScopedClock clock{kViewsNow};
  platform::ScopedZone zone{"UTC"};
  struct Row {
    std::string_view name;
    std::string_view text;
    std::string_view value;  // as every view writes it
    bool hidden = true;
  };
  std::vector<Row> rows;
  for (const testing_support::SecretSample& sample : testing_support::kSecretSamples)
    rows.push_back({sample.family, sample.text, sample.tail});
  const Row more[] = {
      {"a password on the next line", "Hasło:\n  Mz7pRt4Wq", "Mz7pRt4Wq"},
      {"a secret's key and words, the token on the next line", "Klucz API do bramki SMS:\nQx7kLm2Pq9WzTr4vNb3c",
       "Pq9WzTr4vNb3c"},
      {"an XML element's value on a line of its own", "<apiToken>\n    CLOJARS_34bf0e88955ff5a1c328d6a74\n</apiToken>",
       "88955ff5a1c328d6a74"},
      {"a YAML literal block", "db:\n  password: |-\n    Zaq12wsxKq7\n  user: app", "Zaq12wsxKq7"},
      {"a YAML folded block", "client_secret: >\n  Hb4kWz8QmTr2", "Hb4kWz8QmTr2"},
      {"a vendor's token on the line after its name", "ETSY token:\n  s673zoaqtuqybkrpw3hey9nm", "s673zoaqtuqybkrpw3hey9nm"},
      // Kept.
      {"a setting of a token, on the next line", "Token expiry:\n30 days", "30 days", false},
      {"a sentence after a password's key", "Hasło:\nZmienione wczoraj przez admina.", "Zmienione wczoraj", false},
      {"a sentence after a token's key and words", "Token do bramki SMS:\nExpired yesterday.", "Expired yesterday",
       false},
  };
  rows.insert(rows.end(), std::begin(more), std::end(more));
  // Each class of credential as teams paste it: the stretch that must never
  // show; of a text kept as written, its last line, where no view escapes it.
  for (const auto forms : testing_support::kCredentialClasses)
    for (const testing_support::CredentialForm& form : forms) {
      std::string_view last = form.text.substr(form.text.rfind('\n') + 1);
      while (last.starts_with(' ')) last.remove_prefix(1);
      if (!form.hidden.empty()) {
        rows.push_back({form.name, form.text, form.hidden});
      } else if (last.find_first_of("<>&\"'*_[]`\\|$#\t") == std::string_view::npos && last.find("  ") == std::string_view::npos) {
        rows.push_back({form.name, form.text, last, false});
      }
    }
  for (const char* level : {"full", "noPeople"}) {
    for (const Row& row : rows) {
      const NamedViews views = every_view_of(level, row.text);
      ASSERT_EQ(views.size(), view_count(row.text)) << level << ": " << row.name;
      for (const auto& [where, view] : views)
        EXPECT_EQ(view.find(row.value) == std::string::npos, row.hidden)
            << level << ": " << row.name << ", " << where << "\n" << view;
    }
  }
}

// One secret of each family of the family table at the end of a block, a
// cell, a list item and a line: no view of any tool shows it, and every
// view of the one HTML (the description's and the comments' HTML, the
// Markdown written from it, the excerpts of `person` and `moved_this_week`)
// shows the same labels, the excerpt the very text of the comment's HTML.
TEST(EveryView, ShowsEachFamilyAsEveryOtherViewOfItsTextDoes) {
  platform::ScopedClock clock{kViewsNow};
  platform::ScopedZone zone{"UTC"};
  // A place at a time: the rows of `person` and `moved_this_week` are
  // limited, and each must show every ticket's excerpt.
  for (const char* level : {"full", "noPeople"}) {
    for (const auto place : {in_block, in_cell, in_item, at_line_end}) {
      std::uint64_t last = 0;
      const std::vector<std::string> replies = every_tool(level, [&](cache::LoadedData& loaded, json::Object& notes) {
        std::uint64_t id = 20;
        for (const testing_support::SecretSample& sample : testing_support::kSecretSamples) {
          const std::string html = place(escaped(sample.text));
          plant(loaded, notes, ++id, std::string(sample.text), html, std::string(sample.text), "klucz.txt");
        }
        last = id;
        return id;
      });
      ViewsOf views;
      for (std::size_t r = 0; r < replies.size(); ++r) {
        for (const testing_support::SecretSample& sample : testing_support::kSecretSamples)
          EXPECT_EQ(replies[r].find(sample.tail), std::string::npos)
              << level << ": " << sample.family << "\n" << replies[r];
        // The rows name their ticket by its id; a ticket's reply is its own.
        collect_views(json::parse(replies[r]).value(), r < 3 ? 0 : 21 + (r - 3), 21, last, views);
      }
      for (std::uint64_t t = 21; t <= last; ++t) {
        const auto& of = views[t];
        const auto html = std::ranges::find(of, "descriptionHtml", &std::pair<std::string, std::string>::first);
        ASSERT_NE(html, of.end()) << level << ": #" << t;
        const std::vector<std::string> labels = labels_of(html->second);
        EXPECT_FALSE(labels.empty()) << level << ": #" << t << " " << html->second;
        std::size_t excerpts = 0;
        for (const auto& [key, view] : of) {
          EXPECT_EQ(labels_of(view), labels) << level << ": #" << t << " " << key << "\n" << view << "\n"
                                             << html->second;
          if (key != "text") continue;
          ++excerpts;
          const auto comment = std::ranges::find(of, "html", &std::pair<std::string, std::string>::first);
          ASSERT_NE(comment, of.end()) << level << ": #" << t;
          EXPECT_EQ(view, folded(attachments::decode_text_entities(sanitize::html_to_text(comment->second))))
              << level << ": #" << t;
        }
        EXPECT_GE(excerpts, 2u) << level << ": #" << t;
      }
    }
  }
}

// Credentials as people and tools write them, and what only looks like
// one, as a ticket's subject, in a code block of its description, in a
// comment's HTML, its source and its Markdown, and as a note: no value
// shows in any view of any tool at either level that shows texts, and each
// kept text comes back as written in the rows and in its ticket.
TEST(EveryView, HidesCredentialsAsPeopleAndToolsWriteThem) {
  platform::ScopedClock clock{kViewsNow};
  platform::ScopedZone zone{"UTC"};
  struct Case {
    std::string_view text;
    std::vector<std::string_view> hidden;
  };
  const Case cases[] = {
      {"hasło tymczasowe Tq8mWz3Rv! do jutra", {"Tq8mWz3Rv"}},
      {"password changed to Hn5wKq2Zx", {"Hn5wKq2Zx"}},
      {"hasło do VPN zmienione na Mz7pRt4Wq", {"Mz7pRt4Wq"}},
      {"admin password -> Vb3kLp8Qz", {"Vb3kLp8Qz"}},
      {"keytool -importkeystore -srcstorepass Ks8dPq2Lm -deststorepass Dw4nXc7Vb", {"Ks8dPq2Lm", "Dw4nXc7Vb"}},
      {"psexec \\\\srv01 -u admin -p Ps9tRw4Qx cmd", {"Ps9tRw4Qx"}},
      {"echo Dk3mVb8Wq | docker login -u ci --password-stdin registry.example.com", {"Dk3mVb8Wq"}},
      {"npm config set //registry.npmjs.org/:_authToken Np4kTz9Wq2Lm", {"Np4kTz9Wq2Lm"}},
      {"vault login s.Hx8kLm2Pq9WzTr4v", {"Hx8kLm2Pq9WzTr4v"}},
      {"curl 'https://app.example.com/api' -H 'cookie: sessionid=Sx8kLm2Pq9Wz'", {"Sx8kLm2Pq9Wz"}},
      {"*:*:*:replicator:Rp7wQz2Xk", {"Rp7wQz2Xk"}},
      {".dockerconfigjson: eyJhdXRocyI6eyJyZWdpc3RyeS5leGFtcGxlLmNvbSI6e319fQ==", {"eyJhdXRocyI6"}},
      {"<passphrase>Gp4kWz8Qm</passphrase>", {"Gp4kWz8Qm"}},
      {"MAVEN_GPG_PASSPHRASE: Gq5kWz8Qn", {"Gq5kWz8Qn"}},
      {"APP_SIGNING_KEY=q8Zt3Kw9Lm2Xv7Rb5Nc1", {"q8Zt3Kw9Lm2Xv7Rb5Nc1"}},
      {"password: correct horse battery staple", {"horse battery", "staple"}},
      // The key starts the second line, not the excerpt's one line.
      {"Konto gotowe.\npassword: correct horse battery staple", {"horse battery", "staple"}},
  };
  const std::string_view kept[] = {"Password: E0414 13:47:19.485683 main.cc:12] failed",
                                   "npm ERR! mongoose@3.8.21 install", "tool --password-file /etc/app/pw",
                                   "secretKey: foo", "fn::secret: ops_eyJzaWduSW5B..[Redacted]",
                                   "db-password: ENC[AES256_GCM,data:O+5l4g==,iv:c/dS4BCBMbnKsXYuzBuCuVQt8RV9bOv5HgdpL+iwmns=,type:str]"};
  for (const char* level : {"full", "noPeople"}) {
    const std::vector<std::string> replies = every_tool(level, [&](cache::LoadedData& loaded, json::Object& notes) {
      std::uint64_t id = 20;
      const auto add = [&](std::string_view text) {
        const std::string html = "<p>" + escaped(text) + "</p>";
        plant(loaded, notes, ++id, std::string(text), html, std::string(text), "konfiguracja.txt");
        loaded.issues.at(id).description = "<p>Konfiguracja:</p><pre><code>" + escaped(text) + "</code></pre>";
      };
      for (const Case& c : cases) add(c.text);
      for (std::string_view text : kept) add(text);
      return id;
    });
    for (const std::string& reply : replies)
      for (const Case& c : cases)
        for (std::string_view value : c.hidden)
          EXPECT_EQ(reply.find(value), std::string::npos) << level << ": " << c.text << "\n" << reply;
    // Each kept text in the rows of my_tickets and person, and in its
    // ticket's subject, description, comments (HTML twice, Markdown) and note.
    for (std::size_t k = 0; k < std::size(kept); ++k) {
      for (std::size_t r : {0, 2}) EXPECT_NE(replies[r].find(kept[k]), std::string::npos) << level << ": " << kept[k];
      const std::string& ticket = replies[replies.size() - std::size(kept) + k];
      std::size_t count = 0;
      for (std::size_t at = ticket.find(kept[k]); at != std::string::npos; at = ticket.find(kept[k], at + 1)) ++count;
      EXPECT_GE(count, 5u) << level << ": " << kept[k] << "\n" << ticket;
    }
  }
}

// Each class of credential in its forms (support/credential_classes.h), as
// a ticket's subject, in a code block and in a paragraph of its description
// (its line breaks as "<br>", as trackers render them), in a comment's HTML,
// its source and its Markdown, and as a note (read by `ticket`, `my_notes`
// and the Notes screen): no view of any tool shows its value, at either
// level that shows texts.
TEST(EveryView, HidesEachClassOfCredential) {
  platform::ScopedClock clock{kViewsNow};
  platform::ScopedZone zone{"UTC"};
  for (const char* level : {"full", "noPeople"}) {
    for (const auto forms : testing_support::kCredentialClasses) {
      const std::vector<std::string> replies = every_tool(level, [&](cache::LoadedData& loaded, json::Object& notes) {
        std::uint64_t id = 20;
        for (const testing_support::CredentialForm& form : forms) {
          if (form.hidden.empty()) continue;
          std::string broken;
          for (char c : escaped(form.text)) broken += c == '\n' ? std::string("<br>\n") : std::string(1, c);
          const std::string html = "<p>" + broken + "</p>";
          plant(loaded, notes, ++id, std::string(form.text), html, std::string(form.text), "konfiguracja.txt");
          loaded.issues.at(id).description = "<pre><code>" + escaped(form.text) + "</code></pre>" + html;
        }
        return id;
      }, true);
      // my_notes shows every free note, the Notes screen every note of both kinds.
      std::size_t planted = 0;
      for (const testing_support::CredentialForm& form : forms) planted += form.hidden.empty() ? 0 : 1;
      const auto rows = [](const std::string& reply) {
        const json::Value value = json::parse(reply).value();
        const json::Array* notes = value.as_object()->find("notes")->as_array();
        return notes == nullptr ? std::size_t{0} : notes->size();
      };
      EXPECT_EQ(rows(replies[replies.size() - 2]), planted) << level;
      EXPECT_GE(rows(replies[replies.size() - 1]), std::min<std::size_t>(planted, 20)) << level;
      for (const std::string& reply : replies)
        for (const testing_support::CredentialForm& form : forms)
          if (!form.hidden.empty()) {
            EXPECT_EQ(reply.find(form.hidden), std::string::npos) << level << ": " << form.name << "\n" << reply;
          }
    }
  }
}

// A URL's user and password, of any scheme, in a text (every rendering and
// view of it) and in a link's target and text: the password is masked with
// the user, and no view reads what stands before the authority's "@" as a
// mail address, at either level.
TEST(EveryView, ReadsNoUrlsUserAsAMailAddress) {
  platform::ScopedClock clock{kViewsNow};
  platform::ScopedZone zone{"UTC"};
  struct Row {
    std::string_view text;
    std::string_view shown;  // as every view writes it
  };
  static constexpr Row kRows[] = {
      {"see https://user:pass@example.com/x", "[credentials]@example.com/x"},
      {"git clone ssh://git@github.com/org/repo.git", "ssh://git@github.com/org/repo.git"},
      {"ftp://anonymous@ftp.example.com/pub", "ftp://anonymous@ftp.example.com/pub"},
      {"repo: <https://ci.bot@git.example.com/r.git>", "https://ci.bot@git.example.com/r.git"},
  };
  const auto reads_a_mail_address = [](std::string_view view) {
    return view.find("[email]") != std::string_view::npos || view.find("%5Bemail%5D") != std::string_view::npos;
  };
  for (const char* level : {"full", "noPeople"}) {
    for (const Row& row : kRows) {
      const NamedViews views = every_view_of(level, row.text);
      ASSERT_EQ(views.size(), view_count(row.text)) << level << ": " << row.text;
      for (const auto& [where, view] : views) {
        EXPECT_FALSE(reads_a_mail_address(view)) << level << ": " << row.text << ", " << where << "\n" << view;
        EXPECT_NE(view.find(row.shown), std::string::npos) << level << ": " << row.text << ", " << where << "\n" << view;
      }
    }
    // A link's target and its text, and the Markdown written of them.
    const std::vector<std::string> replies = every_tool(level, [](cache::LoadedData& loaded, json::Object& notes) {
      plant(loaded, notes, 21, "Repozytorium",
            "<p>see <a href=\"https://user:pass@example.com/x\">https://user:pass@example.com/x</a>, "
            "<a href=\"https://ci.bot@git.example.com/r.git\">repo</a></p>",
            "see https://user:pass@example.com/x", "repo.txt");
      return std::uint64_t{21};
    });
    const std::string& ticket = replies.back();
    EXPECT_FALSE(reads_a_mail_address(ticket)) << level << "\n" << ticket;
    EXPECT_EQ(ticket.find("user:pass"), std::string::npos) << level << "\n" << ticket;
    std::size_t masked = 0;
    for (std::size_t at = ticket.find("[credentials]@example.com/x"); at != std::string::npos;
         at = ticket.find("[credentials]@example.com/x", at + 1))
      ++masked;
    // The target and the text in the description and in both comments, the
    // Markdown's link, and the note.
    EXPECT_GE(masked, 7u) << level << "\n" << ticket;
    EXPECT_NE(ticket.find("ci.bot@git.example.com/r.git"), std::string::npos) << level << "\n" << ticket;
  }
}

// A secret that markup splits in the HTML as written but that stands whole
// once the HTML is parsed (a comment, a script, an element the cleaning
// drops, a self-closed tag, a tag broken over a line) or as a browser shows
// it (an element set in the line, with or without attributes, holding a
// part of it or all of it after its key): each view is written from the one
// masking of the parsed HTML, so the comment's Markdown and the excerpts of
// `person` and `moved_this_week` hide it as its HTML does.
TEST(EveryView, HidesWhatTheMarkupAsWrittenSplits) {
  platform::ScopedClock clock{kViewsNow};
  platform::ScopedZone zone{"UTC"};
  struct Case {
    std::string_view html;
    std::string_view hidden;
  };
  const Case cases[] = {
      {"<p>hasło: Xy7q<!-- x -->Zt9w2</p>", "Zt9w2"},
      {"<p>hasło: <script>x()</script>Mq4v<style>p{}</style>Lk8w3</p>", "Lk8w3"},
      {"<p>ghp_Zq8wN3kT7vR2<foo></foo>mX5pL9bY4cH6jD1fS0gA2eUo</p>", "S0gA2eUo"},
      {"<p>ghp_Bc5wN3kT7vR2<b/>mX5pL9bY4cH6jD1fS0gA2eVp</p>", "S0gA2eVp"},
      {"<p>ghp_Dc5wN3kT7vR2<b\n>mX5pL9bY4cH6jD1fS0gA2eWq</b></p>", "S0gA2eWq"},
      {"<p>hasło: Hb2<mark>pRt4</mark>v8k</p>", "pRt4"},
      {"<p>ghp_<abbr title=\"GitHub\">Fc5wN3kT7vR2</abbr>mX5pL9bY4cH6jD1fS0gA2eXr</p>", "S0gA2eXr"},
      {"<p>karta 5425 23<del>34</del> 3010 9903</p>", "9903"},
      {"<p>hasło: <span title=\"x\">Lm4vQ8sW1y</span></p>", "Q8sW1y"},
  };
  for (const char* level : {"full", "noPeople"}) {
    const std::vector<std::string> replies = every_tool(level, [&](cache::LoadedData& loaded, json::Object& notes) {
      std::uint64_t id = 20;
      for (const Case& c : cases) plant(loaded, notes, ++id, "Klucz", std::string(c.html), "Klucz", "klucz.txt");
      return id;
    });
    ViewsOf views;
    for (std::size_t r = 0; r < replies.size(); ++r) {
      for (const Case& c : cases)
        EXPECT_EQ(replies[r].find(c.hidden), std::string::npos) << level << ": " << c.html << "\n" << replies[r];
      collect_views(json::parse(replies[r]).value(), r < 3 ? 0 : 21 + (r - 3), 21, 20 + std::size(cases), views);
    }
    // Every view of each: the description's HTML, both comments' HTML, the
    // user's Markdown and the two excerpts.
    for (std::uint64_t t = 21; t <= 20 + std::size(cases); ++t) EXPECT_GE(views[t].size(), 6u) << level << ": #" << t;
  }
}

// A list of logins and their passwords under one key, as a ticket's
// description and comments write it (lines apart by <br>, items of a list)
// and as a note: no password shows in any view; a list of names stays.
TEST(EveryView, HidesTheListOfLoginsAndPasswordsUnderOneKey) {
  platform::ScopedClock clock{kViewsNow};
  platform::ScopedZone zone{"UTC"};
  const std::string_view passwords[] = {"Xk29!pq", "Lato2024#", "Bq7tLm2x", "Wd4nRt8z"};
  struct Form {
    std::string_view html;
    std::string_view note;
  };
  const Form forms[] = {
      {"<p>Konta testowe:<br>admin / Xk29!pq<br>jan.kowalski / Lato2024#</p>",
       "Konta testowe:\n  admin / Xk29!pq\n  jan.kowalski / Lato2024#"},
      {"<p>logins:</p><ul><li>ci:Bq7tLm2x</li><li>deploy:Wd4nRt8z</li></ul>", "logins:\n- ci:Bq7tLm2x\n- deploy:Wd4nRt8z"},
  };
  constexpr std::string_view kNames = "<p>Accounts:<br>Sales: EMEA-north<br>IT: helpdesk-2nd</p>";
  for (const char* level : {"full", "noPeople"}) {
    const std::vector<std::string> replies = every_tool(level, [&](cache::LoadedData& loaded, json::Object& notes) {
      std::uint64_t id = 20;
      for (const Form& form : forms)
        plant(loaded, notes, ++id, "Konta testowe", std::string(form.html), std::string(form.note), "konta.txt");
      plant(loaded, notes, ++id, "Accounts", std::string(kNames), "Accounts:\nSales: EMEA-north\nIT: helpdesk-2nd",
            "accounts.txt");
      return id;
    });
    for (const std::string& reply : replies)
      for (std::string_view password : passwords)
        EXPECT_EQ(reply.find(password), std::string::npos) << level << ": " << password << "\n" << reply;
    // The logins stay, and the list of names in its ticket's description,
    // both comments' HTML, the Markdown and the note.
    for (std::string_view login : {"jan.kowalski", "deploy"})
      EXPECT_NE(replies[3].find(login) == std::string::npos ? replies[4].find(login) : 0, std::string::npos)
          << level << ": " << login;
    std::size_t shown = 0;
    for (std::size_t at = replies.back().find("EMEA-north"); at != std::string::npos;
         at = replies.back().find("EMEA-north", at + 1))
      ++shown;
    EXPECT_GE(shown, 5u) << level << ": " << replies.back();
  }
}

}  // namespace
}  // namespace views_test

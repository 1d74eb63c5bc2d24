// Seeded, realistic Velloran folders for benchmarks.
//
// A data folder with `cache.json`, `team.json`, `lang.json` and
// `agents.json`, and a shared folder with the instance record,
// `people.json` and `logins.json`, shaped as a real team's: N tickets with J
// journals each; descriptions and comments of a few hundred bytes of HTML in
// Polish and English with tables, lists, code blocks, links, phone numbers
// and e-mail addresses, and people mentioned by first name, by full name, by
// login and by surname in its Polish cases ("Kowalskiemu", "z Nowakiem");
// status changes, hand-offs, the helpdesk flag and estimates; one project
// (12) plans in two-week sprints with story points, the last sprint holding
// the fetch day, 2025-12-12. A team of P
// people (ids from 101), and K people in all named by the cache (ids from
// 1001 for those outside the team): half of the others are users of the
// server and members of the team's projects, the rest appear on tickets
// only, as authors, commenters and now and then as holders. The signed-in
// user is the first teammate. Beyond the 768 pairs of the generator's first
// names and surnames, people take surnames built from syllables, each borne
// by about three people (at most 6,768 people in all). The first ten tickets (10000 to 10009) stay
// open in project 12, each held by a teammate, so that every tool has a
// ticket to propose on; the first one's subtasks list is fetched (10002 to
// 10009).
//
// The default parameters are that team's world: 5,000 tickets with 20
// journals, 50 teammates and 700 people, about 70 MB of `cache.json`. The
// same parameters always give the same bytes.
//
//   bench_data::Folders folders = bench_data::generate({});
//   ... folders.data(), folders.shared() ...   // removed when `folders` goes
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_data {

struct Params {
  std::size_t tickets = 5000;
  std::size_t journals = 20;  // per ticket
  std::size_t people = 50;    // the team
  std::size_t named = 700;    // everyone the cache names, the team included
  std::uint64_t seed = 7;
};

// The text of `cache.json` for the parameters, as Velloran writes it
// (pretty, two-space indent).
[[nodiscard]] std::string cache_json(const Params& params);

// A temporary folder holding `data/` and `shared/`; removed when destroyed.
class Folders {
 public:
  explicit Folders(std::filesystem::path root);
  ~Folders();
  Folders(Folders&& other) noexcept;
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;
  Folders& operator=(Folders&&) = delete;

  [[nodiscard]] std::filesystem::path data() const { return root_ / "data"; }
  [[nodiscard]] std::filesystem::path shared() const { return root_ / "shared"; }

 private:
  std::filesystem::path root_;
};

// Everyone the cache names, with the forms of their names that the
// generated texts write: {"Marek", "Marka", "Markowi", "Marka", "Markiem"}
// and the surname's five cases in the same order, and the login. Lets a
// tool tell, without the program's own tables, whether a reply still shows
// someone.
struct NamedPerson {
  std::uint64_t id = 0;
  std::string name;
  std::string login;
  std::array<std::string, 5> first;    // nominative, genitive, dative, accusative, instrumental
  std::array<std::string, 5> surname;  // the same cases
  bool teammate = false;
  bool user = false;
};
[[nodiscard]] std::vector<NamedPerson> named_people(const Params& params);

// Writes both folders under a fresh temporary folder.
[[nodiscard]] Folders generate(const Params& params);

// Writes both folders under `root` (made if missing; files there are replaced).
void write_folders(const Params& params, const std::filesystem::path& root);

}  // namespace bench_data

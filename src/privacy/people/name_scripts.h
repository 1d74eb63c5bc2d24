// A name in the other script and in the spellings colleagues write it in:
// a Ukrainian colleague stored as Redmine stores them ("Bohdan Kravchenko")
// is written in Cyrillic in a pasted chat ("Богдан Кравченко") and the
// Polish way in Polish text ("Bohdan Krawczenko"); one stored in Cyrillic
// ("Ольга") in Latin letters ("Olha", "Olga").
//
//   script_spellings("Shevchenko", true)  // "Шевченко", "Szewczenko", …
//   script_spellings("Karpovich", true)   // "Карпович", "Karpowicz", …
//   script_spellings("Ольга", false)      // "Olha", "Olga", …
//   script_spellings("Kowalski", false)   // none: Latin, and not asked for
//
// The spellings come from ICU's transforms (Ukrainian-Latin/BGN,
// Russian-Latin/BGN, Belarusian-Latin/BGN) and from the project's rule sets
// in `name_scripts.txt` (passport Latin back to Cyrillic, Cyrillic in the
// passports' Latin and the Polish way). They are made once per word and kept
// for the process: a person's names are registered in every spelling, so
// reading a text costs nothing more. Safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mask {

// Whether a name is in Cyrillic, or has a word of ASCII letters that passport
// Latin reads back to Cyrillic: no pair of letters marks it as Polish
// ("cz", "sz", "rz", "w", "q", "x") and it is no Polish given name
// ("Henryk", "Anna"), unless a pair only passports write marks it ("kh",
// "zh", "ii", "ya", "h" beside a consonant). Asked of every name registered,
// so it reads each byte once and allocates nothing.
[[nodiscard]] bool reads_transliterated(std::string_view name);

// The other spellings of a name or of a word of one, never the text itself:
// for a text with Cyrillic letters its Latin spellings, BGN's, the
// passports' and the Polish ones; for one in Latin letters, where
// `transliterated` (the bearer's name reads so: see `reads_transliterated`,
// asked once per name by the caller), its words of plain ASCII letters read
// back to Cyrillic by Ukrainian, Russian and Belarusian rules, and from
// there written the Polish way, and as BGN and the passports write the
// Cyrillic where a pair of letters only passports write marks the text
// ("Oleksiy" for "Oleksii"). Empty for any other text. Made once per text,
// and kept for the process.
[[nodiscard]] const std::vector<std::string>& script_spellings(std::string_view text, bool transliterated);

// The first sounds of a name piece as every spelling of it writes them,
// its own, the other script's and the Polish one alike: "Shevchenko",
// "Шевченко", "Szewczenko" and "Shevchenka" share it. Three sounds for a
// piece of five or more, whose endings leave them as they are; two for a
// shorter one ("Ilia", "Ilii", "Ілля"). None for a piece of other letters
// than Latin and Cyrillic, or of one sound. Lets a name wait for a text
// that may write it in another script without the spellings being made.
[[nodiscard]] std::optional<std::uint32_t> script_head(std::string_view piece);

// The keys `script_head` may have given a name piece that a word of the
// text beginning at `position` writes: of two sounds and of three, and
// with a Polish "ch" read both as "ч" and as "х"; with `long_only`, of
// three alone (those of pieces of five sounds or more). Up to four; zero
// where no word of Latin or Cyrillic letters starts there.
struct ScriptHeads {
  std::array<std::uint32_t, 4> keys{};
  std::size_t count = 0;
};
[[nodiscard]] ScriptHeads script_heads_at(std::span<const char32_t> chars, std::size_t position,
                                          bool long_only = false);
// The first sound of a key `script_head` gives, and the first sounds of
// the word at `position` read either way, one bit a sound: a word whose
// bits meet none of a set of keys' is given none of them by
// `script_heads_at`, which reads three sounds where this reads one.
[[nodiscard]] std::uint32_t head_first_sound(std::uint32_t key);
[[nodiscard]] std::uint32_t first_sounds_at(std::span<const char32_t> chars, std::size_t position);

// The sounds of a name piece that its case forms keep, all but its last
// two; none for a piece of fewer than two. `begins_with_sounds` tells
// whether the word of the text at `position` begins with them, in any
// spelling: "Szewczence", "Шевченка" for "Shevchenko".
struct SoundStem {
  std::array<std::uint8_t, 10> sound{};
  std::uint8_t count = 0;
};
[[nodiscard]] SoundStem sound_stem(std::string_view piece);
[[nodiscard]] bool begins_with_sounds(std::span<const char32_t> chars, std::size_t position, const SoundStem& stem);

// All the sounds of a name piece, as `script_head` reads them but with the
// hushing sounds apart from the hissing ones, each reading one number: the
// spellings of one name in either script, by either passport and the
// Polish way, read the same ("Sergey", "Sergei", "Сергей", "Siergiej";
// "Nataliia", "Наталія", "Natalya", "Наталя"), and a name of another
// language that merely sounds close does not ("Tomas", "Tomasz"). Up
// to four readings: a Latin "ch" as "ч" and as "х", a "ё" as itself and
// as the "е" Russian often writes for it. None for a piece of more than
// `kMostNameSounds` sounds or of letters other than Latin and Cyrillic.
inline constexpr std::size_t kMostNameSounds = 12;
struct NameSounds {
  std::array<std::uint64_t, 4> keys{};
  std::size_t count = 0;
  std::size_t sounds = 0;  // of the first reading
};
[[nodiscard]] NameSounds name_sounds(std::string_view piece);

}  // namespace mask

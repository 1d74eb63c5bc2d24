// A name in the other script and in the spellings colleagues write it in:
// a Ukrainian colleague stored as Redmine stores them ("Bohdan Kravchenko")
// is written in Cyrillic in a pasted chat ("Богдан Кравченко") and the
// Polish way in Polish text ("Bohdan Krawczenko"); one stored in Cyrillic
// ("Ольга") in Latin letters ("Olha", "Olga").
//
//   script_spellings("Shevchenko", true)  // {"Шевченко", "Szewczenko"}
//   script_spellings("Ольга", false)      // {"Olha", "Olga"}
//   script_spellings("Kowalski", false)   // {}: Latin, and not asked for
//
// The spellings come from ICU's transforms (Ukrainian-Latin/BGN,
// Russian-Latin/BGN) and from the project's rule sets in `name_scripts.txt`
// (passport Latin back to Cyrillic, Cyrillic the Polish way). They are made
// once per name and kept for the process: a person's names are registered in
// every spelling, so reading a text costs nothing more. Safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mask {

// Whether a name in Latin letters reads as a transliteration from Cyrillic:
// a word with letters no Polish or English name joins so ("kh", "zh", "ii",
// "ya", "h" beside a consonant) or an ending of the east ("-enko", "-uk",
// "-yk"), which a Polish given name does not count for ("Henryk").
// Asked of every name registered, so it reads each byte once and allocates
// nothing.
[[nodiscard]] bool reads_transliterated(std::string_view name);

// The other spellings of a name or of a word of one, never the text itself:
// for a text with Cyrillic letters its Latin spellings, for one in Latin
// letters its Cyrillic and Polish ones where `transliterated` (the bearer's
// name reads as one: see `reads_transliterated`, asked once per name by the
// caller). Empty for any other text.
[[nodiscard]] std::vector<std::string> script_spellings(std::string_view text, bool transliterated);

}  // namespace mask

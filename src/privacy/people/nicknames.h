// The diminutives and nicknames of first names, and the full names they
// stand for: "Elka", "Zośka", "Martusia" and "Robcio" of Elżbieta, Zofia,
// Marta and Robert; "Liz", "Jeff" and "Pat" of Elizabeth, Geoffrey and
// Patrick or Patricia.
//
// All come from the project's table of name facts (`name_facts.txt`):
// Polish forms from its Polish and Ukrainian names and the diminutives
// written there, and from the regular derivations of each ("-ka"/"-śka" of
// a diminutive, "-nka", "-unia", "-usia", "-cia" of a woman's name, "-ek",
// "-uś", "-ś", "-io", "-cio" of a man's) that hunspell-pl holds as
// capitalised entries; English ones from its English names, nicknames
// that are English words among them (will, bill, pat, rich, dot, sue).
// Built in when the build is configured (scripts/first_names.sh): sorted
// tables, looked up by bisection, nothing built at start-up; `name_rows`
// reads the sounds of the table's few hundred full names at its first
// question.
//
// How a form is read is the name index's: a diminutive or nickname names
// someone only where the cache names a person with a full name it belongs
// to, in every case form of it, as written and in capitals. In lower case
// one that is no word of either language ("liz", "elkę", "martusia") is
// the person as a lower-case full first name is; one that is a word
// ("will", "bill", "pat", "rich", "mike", "bob") is the person only where a
// login stands, before a possessive and its noun ("bob's PR") or beside the
// bearer's surname, and the word elsewhere. A capitalised nickname that is
// a word ("Will", "Art") is the person wherever it is written so, as a
// capitalised first name is.
//
//   polish_diminutives("Elżbieta")   // "Ela", "Elka", "Elunia", ...
//   english_nicknames("Elizabeth")   // "Bess", "Beth", "Betty", "Liz", ...
//   full_names_of("Bartek")          // "Bartosz", "Bartłomiej"
//   full_names_of("Pat")             // "Martha", "Matilda", "Patience", "Patricia", "Patrick", ...
//
// Names are compared exactly, capitalised as the tables write them
// ("Elżbieta", not "elżbieta"). Pure functions over constant data, safe from
// any thread.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace mask {

// One pair of the tables: a full first name and a diminutive or nickname of it.
struct NameRow {
  std::string_view full;
  std::string_view diminutive;
};

// The Polish diminutives of the full name, each once, in byte order.
[[nodiscard]] std::span<const NameRow> polish_diminutives(std::string_view full);
// The English nicknames of the full name, each once, in byte order.
[[nodiscard]] std::span<const NameRow> english_nicknames(std::string_view full);
// The full names, Polish and English, that the diminutive or nickname stands for.
[[nodiscard]] std::vector<std::string_view> full_names_of(std::string_view diminutive);

// The full names of the Polish, Ukrainian, Russian and Belarusian rows that
// hold forms of a name piece: its own row, and where the piece is in
// Cyrillic or in another spelling than the table's (it reads as
// transliterated, or no row is keyed by it) each row keyed by another
// spelling of the same sounds (see `name_sounds`), of three sounds or more.
// Each once, its own first.
//
//   name_rows("Сергей")     // "Sergei", "Sergey"
//   name_rows("Nataliia")   // "Nataliia", "Natalia", "Natalya", "Наталія"
//   name_rows("Natalia")    // "Natalia": Polish, keyed as written
[[nodiscard]] std::vector<std::string_view> name_rows(std::string_view piece);

}  // namespace mask

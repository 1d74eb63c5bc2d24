// A small algorithmic stemmer for Polish: it strips the common case,
// number, adjective and verb endings from a lower-case word, so that the
// inflected forms of a word usually meet at one stem ("zgłoszenia",
// "zgłoszeniu", "zgłoszeniami" -> "zgłoszen").
//
// It is no dictionary: alternations inside the word (błąd / błędu) keep
// their forms apart, and a stem is never shorter than three characters.
// The word keeps its diacritics; folding them is the caller's business.
#pragma once

#include <string>
#include <string_view>

namespace lang {

// The stem of a lower-case Polish word; the word itself when no ending
// applies.
[[nodiscard]] std::string polish_stem(std::string_view word);

}  // namespace lang

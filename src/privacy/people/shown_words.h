// Where the text shows a word, not a person: the rules the finder asks once
// a name form fits the text, each reading the text around the form. Each
// rule gives back a word only in a shape that a mention of a person cannot
// take; the same letters in any other shape stay a name. Where the text
// cannot tell, the name is hidden and the word goes with it: no word that
// follows a sentence's first word tells it ("Marek nie odpisał", "Will also
// check the logs", "Pola 2 razy pytała" all name someone).
//
//   shows_word("w systemie", 2, 10)        // true: "systemie" in lower case is a word
//   shows_word("napisz do Pola", 10, 14)   // false: capitalised, it may be a name
//   contraction_follows("Won't", 3)        // true: "Won" before "'t"
//   month_before_day("May 5", 0, 3)        // true: a date, not May Fields
//   month_before_day("May said", 0, 3)     // false: May stays a name
//   inside_identifier("PATH_MAX", 5, 3)    // true: "MAX" is part of an identifier
//   inside_identifier("Max_Fields", 0, 3)  // false: a name in mixed case
//   heads_identifier("POLA_TEST", 0, 4)    // true: a login heads a test account's name
//   heads_identifier("SIZE_MAX", 5, 3)     // false: "MAX" ends an identifier
//   heads_identifier("PAGE_WIDTH", 0, 4)   // false: a constant, not page's account
//   login_place("ssh admin@srv01", 4, 9)   // true: "admin" stands where a login does
//   login_place("Kontakt: asowa, will", 16, 20)  // true: an item of the list after a key
//   login_place("sudo -u will", 8, 12)     // true: the user a command names
//   login_place("Reviewed-by: will", 13, 17)         // true: a trailer's key
//   login_place("https://github.com/will/x", 19, 23) // true: a code host's first segment
//   login_place("https://github.com/org/will", 23, 27) // false: a repository's name
//   login_place("I will check", 2, 6)      // false: a word, though someone signs in as will
//   login_place("access to admin", 10, 15) // false: "to" mostly comes before ordinary words
//   adjective_after_noun("młot kowalski", 5, 13)  // true: the adjective after its noun
//   adjective_after_noun("daj znać kowalskiemu", 9, 20)  // false: "znać" does not agree
//
// Texts are lists of Unicode scalar values; positions count characters.
// Each rule reads a bounded stretch around its position, so asking at every
// word keeps the finder linear. Pure and safe from any thread.
#pragma once

#include <cstddef>
#include <span>

namespace mask {

// The characters [position, end) stand where the text's syntax holds a
// login, so a login that is also a word, of someone outside the team or of
// an account ("will", "admin"), names its bearer there only:
//   - after "@" or before "@host" ("marek@srv01"); in a path after "/home/",
//     "/Users/" or "C:\Users\";
//   - after a key's colon, and in the list after it ("user: rose",
//     "**Kontakt:** asowa, pola"), where the key's last word is a role word
//     in any of its forms ("Commit author:", "Recenzenci:"), or any of its
//     words where it starts a line ("Autor commita:", "Osoba kontaktowa:"),
//     or it is a trailer's "<Word>-by" ("Signed-off-by:"), or a mail's
//     header that starts a line ("From:", "Od:", "DW:", "Reply-To:");
//     "coauthor: x", "Przejdź do: x" and "Sent to: x" are no such keys;
//   - as the user of "sudo -u", "su -" or "chown -R", also right after a
//     tag ("<p>sudo -u will"); after "log in as", "zaloguj się jako" and
//     their like;
//   - as the fork of "Merge pull request #7 from will/fix-cache";
//   - as the first segment of a path on a code host ("github.com/will",
//     "gitlab.example.pl/pola/projekt", "git@github.com:will/x.git"), and as
//     X of "/users/X", "/u/X" and "/~X" in a link of any host;
//   - as the nick of a chat line that IRC writes, at the line's start or
//     after its time ("<will> ok", "[10:32] <will> ok");
//   - alone on one of the four lines after a signature's "-- " line, or
//     last on a line a few words after "--" ("Pozdrawiam -- will", as a
//     row's excerpt runs a signature on into one line).
// After a bare "to", "as", "do" or "jako" stand mostly ordinary words
// ("devised to support", "displayed as anonymous pages"): no login's place,
// nor is "The admin said".
[[nodiscard]] bool login_place(std::span<const char32_t> chars, std::size_t position, std::size_t end);

// The characters [position, end), a surname that is also an adjective in
// "-ski", "-cki" or "-dzki" ("kowalski", "jaworskim", "ostrowska"), stand
// as that adjective after a noun of Polish that agrees with it in case,
// number and gender, one or two blanks before: "młot kowalski", "w
// powiecie jaworskim", "ulica ostrowska". Where the word before may be a
// verb's form or names a person by a role ("był kowalski", "pan
// kowalski"), or a preposition, first name or nothing stands there
// ("daj znać kowalskiemu", "kowalski ma to zrobić"), false: the surname
// names its bearer.
[[nodiscard]] bool adjective_after_noun(std::span<const char32_t> chars, std::size_t position, std::size_t end);

// "'t" or "’t" stands at `end`: "Don't", "Won't" are no names.
[[nodiscard]] bool contraction_follows(std::span<const char32_t> chars, std::size_t end);

// The characters [position, end) are a month, in English, that a day number
// from 1 to 31 follows or comes before: "Jan 1, 1970", "May 5th", "11 May 2018".
[[nodiscard]] bool month_before_day(std::span<const char32_t> chars, std::size_t position, std::size_t end);

// The characters [position, end) are a run of lower-case letters that is a
// word in any of its forms ("systemie", "fields", "pole"), or a run of
// Cyrillic, which texts write names in with a capital. The one check of
// the text's own form against the words, made only where a form fits, so it
// costs nothing per person.
[[nodiscard]] bool shows_word(std::span<const char32_t> chars, std::size_t position, std::size_t end);

// The `length` characters at `position` are part of an identifier: all in
// capitals and joined by "_" to a capital or a digit ("PATH_MAX",
// "CAP_SYS_ADMIN", "KOWALSKI_2"), or after "$" ("$USER", "$WILK"). The
// finder gives such a form back only where it is a common word that is no
// one's surname or login.
[[nodiscard]] bool inside_identifier(std::span<const char32_t> chars, std::size_t position, std::size_t length);

// The `length` characters at `position` begin an identifier as a login
// begins the names of its second accounts and variables: after "$"
// ("$MAREK"), or in capitals before "_" and a number or a part that marks
// an account ("POLA_TEST", "POLA_2", "SAM_HOME"); not after another part
// ("SIZE_MAX", "GCLOUD_ALPHA_ACCESS"), nor before a constant's part
// ("PAGE_WIDTH", "MAX_LINES").
[[nodiscard]] bool heads_identifier(std::span<const char32_t> chars, std::size_t position, std::size_t length);

}  // namespace mask

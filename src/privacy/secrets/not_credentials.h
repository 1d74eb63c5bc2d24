// What stands where a credential would and is none: a placeholder in place
// of the value, and a key that names a setting about a credential rather
// than the credential. The key-value and looser forms, the credential words
// and the command lines ask here before they mask. Internal to the secrets
// module; pure and thread-safe.
//
//   placeholder_value("${DB_PASSWORD}")      // true: the global allow-list's variable
//   placeholder_value("<password>")          // true: a field to fill in
//   placeholder_value("YOUR_PASSWORD_HERE")  // true: words, one of them the key's
//   placeholder_value("Zaq12wsx!")           // false
//   setting_key("password_min_length")       // true: a length, not a password
//   setting_key("token_type")                // true
//   setting_key("db_password")               // false
//   names_a_program("credential.helper")     // true
//   random_looking("Hq7Lm2Zx9Kp")            // true: a password even there
//   command_line_value("cache --timeout=60") // true
//   reference_path("refs/heads")             // true
//   git_ref("refs/for/main")                 // true; "zimowy/las": false
#pragma once

#include <string_view>

namespace secrets {

// A value that only holds the place of a credential: a variable or a
// template's field (the allow-list of placeholders.h), a name between angle or
// square brackets, a run of one character ("xxxxxx", "******"), a
// manual's name of a value in capitals ("PASSWORD", "FILE"), or words
// joined by "_", "-" or "." among which a credential word or "your"/"here"
// stands ("YOUR_PASSWORD_HERE", "my-secret-token", "user:password"), or the
// name of a package or a resource ("jjwt-jackson-0.11.2", "cmp2-qat-1208358310").
[[nodiscard]] bool placeholder_value(std::string_view value);

// `placeholder_value` by the value's form alone: a variable, a field, a
// run of one character, capitals; not words ("user:pass" is words, which
// a URL's user and password may be).
[[nodiscard]] bool placeholder_form(std::string_view value);

// `placeholder_value` of the value at [start, end) of `text`, read on to the
// end of a template's field it opens on its line ("{{ vault_token }}",
// which a value that stops at a blank cuts at "{{"); true too for a log
// line's stamp there, what follows a prompt left empty ("Password: E0414
// 13:47:19.485683 ...").
[[nodiscard]] bool placeholder_at(std::string_view text, std::size_t start, std::size_t end);

// The stamp a log line starts with at `at`: glog's level and date ("E0414
// 13:47:19"), a date and its time ("2026-04-14 13:47:19"), a time
// ("13:47:19").
[[nodiscard]] bool log_stamp_at(std::string_view text, std::size_t at);

// A key whose parts (split at "_", "-", ".", blanks and lower-to-upper case
// changes) name a setting about a credential: its length, file, path, type,
// policy, age, prompt and the like.
[[nodiscard]] bool setting_key(std::string_view key);

// A setting or option whose last part names a program, a store or a
// reference ("credential.helper", "credential_process",
// "receive.procReceiveRefs", "--password-command"): its value says what
// gives the credential, or where a ref goes, and holds none; a setting's
// value that reads as a password (`random_looking`) is one all the same.
[[nodiscard]] bool names_a_program(std::string_view name);

// A setting whose last part names refs or a refspec ("receive.hideRefs",
// "remote.origin.push"): what follows a colon in its value is a ref.
[[nodiscard]] bool names_refs(std::string_view name);

// A value made up as a password is, not a program's name: six characters
// or more without a blank, letters and digits mixed ("Hq7Lm2Zx9Kp",
// "Zimowy!2024", "s3cretpass"). A program's name is lower case, its
// digits at its end or its words joined by "-", "_" or "." ("gpg2",
// "python3.11", "k8s-helper").
[[nodiscard]] bool random_looking(std::string_view value);

// A command line: a program's name and its subcommands in lower case,
// then an option or a synopsis's field ("cache --timeout=3600", "store
// [<options>]", "aws-vault export --format=json"). A passphrase of words
// has no option.
[[nodiscard]] bool command_line_value(std::string_view value);

// A path of lower-case words, as a ref is written ("refs/heads",
// "refs/tags/v1.*").
[[nodiscard]] bool reference_path(std::string_view value);

// A ref as git writes one: "HEAD", or a path under "refs/". Two words and
// a slash alone ("zimowy/las") are no ref.
[[nodiscard]] bool git_ref(std::string_view value);

}  // namespace secrets

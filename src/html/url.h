// URLs read the way browsers read them, and written back.
//
// `parse` follows the WHATWG URL rules for the web's schemes (http, https,
// ws, wss, ftp): tabs and line breaks inside the text are dropped, blanks and
// controls at its ends are trimmed, backslashes count as slashes, hosts go
// through the international domain rules and IPv4/IPv6 forms, default ports
// are dropped, "." and ".." segments are resolved and characters outside the
// allowed sets are percent-encoded. A text without a scheme is relative: it is
// resolved against the base when one is given, the way a link in a page is:
//
//   parse("../b?x#y", parse("https://h.test/a/c/").value())
//     -> "https://h.test/a/b?x#y"
//
// Other schemes ("mailto:", "javascript:", "file:") are read only as far as
// their scheme: the rest is kept as one opaque text, and nothing resolves
// against such a base. Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace url {

struct Url {
  std::string scheme;  // lower case, without the ":"
  std::string username;
  std::string password;
  std::optional<std::string> host;    // as written back; none without an authority
  std::optional<std::uint16_t> port;  // none for the scheme's default port
  std::vector<std::string> path;      // the segments of a web URL's path
  std::optional<std::string> opaque;  // everything after "scheme:" for the other schemes
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  friend bool operator==(const Url&, const Url&) = default;
};

enum class ParseError {
  NoScheme,  // a relative text and no base to resolve it against
  Invalid,   // a host, port or scheme that does not read
};

[[nodiscard]] std::expected<Url, ParseError> parse(std::string_view text, const Url* base = nullptr);

// The URL written back: "scheme://user:pass@host:port/path?query#fragment",
// each part only when present.
[[nodiscard]] std::string serialize(const Url& url);

// True for the schemes read in full (http, https, ws, wss, ftp).
[[nodiscard]] bool is_web_scheme(std::string_view scheme);

}  // namespace url

#!/usr/bin/env bash
# Writes the vendor rules of third_party/gitleaks/gitleaks.toml as C++ to the
# file named by $1: `kVendorRules`, one initializer a rule (its id, regular
# expression, keywords one a line, entropy, secret group, and the regular
# expressions of its allow-lists by what they are matched against, and its
# stop words one a line), and `kAllowedValues` and `kStopWords`, the global
# allow-list. A rule bound to a file path (we read no files by path), the
# generic key rule (the key-value rules read that form) and the private key's
# (the private-key rule reads it, closing line included) stay out, and so does
# an allow-list bound to paths. Run by CMake when it configures the build.
set -euo pipefail
out=$1
toml=${2:-$(dirname "$0")/../third_party/gitleaks/gitleaks.toml}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export W5_RULES_OUT=$tmp/rules W5_GLOBAL_OUT=$tmp/global
: >"$W5_RULES_OUT"
awk '
function flush() {
  if (id != "" && regex != "" && path == "" && id != "generic-api-key" && id != "private-key")
    printf "    {\"%s\", R\"w5rx(%s)w5rx\", \"%s\", %s, %s, R\"w5rx(%s)w5rx\", R\"w5rx(%s)w5rx\", R\"w5rx(%s)w5rx\", \"%s\"},\n", \
      id, regex, keywords, entropy, group, allow["secret"], allow["match"], allow["line"], stops >> rules
  id = ""; regex = ""; path = ""; keywords = ""; entropy = "0"; group = "0"; stops = ""
  delete allow
}
function alternative(list, re) { return list == "" ? "(?:" re ")" : list "|(?:" re ")" }
function joined(list, word) { return list == "" ? word : list "\\n" word }
# The items of an array, on the line that opens it or on lines of their own.
function items(line,    n, parts, i, v) {
  n = 0
  while (match(line, /\x27\x27\x27[^\x27]*(\x27[^\x27]+)*\x27\x27\x27|"[^"]*"/)) {
    v = substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH)
    item[++n] = v ~ /^\x27\x27\x27/ ? substr(v, 4, length(v) - 6) : substr(v, 2, length(v) - 2)
  }
  return n
}
function take(name, line,    n, i) {
  n = items(line)
  for (i = 1; i <= n; ++i) {
    if (section == "global" && name == "regexes") global_re = alternative(global_re, item[i])
    else if (section == "global" && name == "stopwords") global_stops = joined(global_stops, item[i])
    else if (section == "rule" && name == "keywords") keywords = joined(keywords, item[i])
    else if (section == "allow" && name == "regexes") pending_re = alternative(pending_re, item[i])
    else if (section == "allow" && name == "stopwords") pending_stops = joined(pending_stops, item[i])
  }
}
function close_allow() {
  if (section == "allow" && !allow_paths) {
    if (pending_re != "") allow[target] = allow[target] == "" ? pending_re : allow[target] "|" pending_re
    if (pending_stops != "") stops = joined(stops, pending_stops)
  }
  pending_re = ""; pending_stops = ""; allow_paths = 0; target = "secret"
}
BEGIN { rules = ENVIRON["W5_RULES_OUT"]; target = "secret"; entropy = "0"; group = "0" }
/^\[allowlist\]/ { section = "global"; next }
/^\[\[rules\]\]/ { close_allow(); flush(); section = "rule"; next }
/^\[\[rules\.allowlists\]\]/ { close_allow(); section = "allow"; next }
array != "" { take(array, $0); if ($0 ~ /^\]/) array = ""; next }
/^[A-Za-z]+ = \[/ {
  name = $1; rest = $0; sub(/^[A-Za-z]+ = /, "", rest)
  if (section == "allow" && name == "paths") allow_paths = 1
  take(name, rest); if (rest !~ /\][ \t]*$/) array = name; next
}
section == "rule" && /^id = / { n = items($0); id = item[1]; next }
section == "rule" && /^regex = / { n = items($0); regex = item[1]; next }
section == "rule" && /^path = / { path = "yes"; next }
section == "rule" && /^entropy = / { entropy = $3; next }
section == "rule" && /^secretGroup = / { group = $3; next }
section == "allow" && /^regexTarget = / { n = items($0); target = item[1]; next }
section == "allow" && /^condition = / { allow_paths = 1; next }
END {
  close_allow(); flush()
  printf "constexpr std::string_view kAllowedValues = R\"w5rx(%s)w5rx\";\n", global_re >> ENVIRON["W5_GLOBAL_OUT"]
  printf "constexpr std::string_view kStopWords = \"%s\";\n", global_stops >> ENVIRON["W5_GLOBAL_OUT"]
}' "$toml"
{
  printf 'constexpr VendorRuleData kVendorRules[] = {\n'
  cat "$W5_RULES_OUT"
  printf '};\n'
  cat "$W5_GLOBAL_OUT"
} >"$out"

#!/usr/bin/env bash
# Writes the vendors' token formats of src/privacy/secrets/vendor_tokens.txt
# as C++ to the file named by $1: `kVendorRules`, one initializer a row (the
# label the mask writes, the regular expression built from the row, the
# keywords one a line, the check, whether the value may stand on the next line). Run by CMake when it configures the build.
#
# The expression of a row, its group 1 the secret:
#   alone    the token anywhere: its prefix, then its body, not inside a
#            longer run of the body's characters, nor after a "." (a file's
#            name: "video_box.ico-<32 characters>.png");
#   keyed    a value of the body's shape after a key that names a keyword,
#            as configuration files and code write them ("adafruit_token: v",
#            "<adafruitToken>\n  v\n</adafruitToken>", "adafruitToken =\n v",
#            "setProperty(\"ADAFRUIT_TOKEN\", \"v\")"), on the key's line or
#            the next;
#   written  the body is an expression of its own, written in the row; one
#            that reads a line break ("\n") reads the next line too.
set -euo pipefail
out=$1
table=${2:-$(dirname "$0")/../src/privacy/secrets/vendor_tokens.txt}
awk '
BEGIN {
  cls["hex"] = "0-9a-f"; cls["HEX"] = "0-9A-F"; cls["Hex"] = "0-9a-fA-F"; cls["digit"] = "0-9"
  cls["upper"] = "A-Z0-9"; cls["alnum"] = "A-Za-z0-9"; cls["word"] = "A-Za-z0-9_-"; cls["b64"] = "A-Za-z0-9+/"
  printf "constexpr VendorRuleData kVendorRules[] = {\n"
}
function fail(why) { printf "vendor_tokens.txt:%d: %s\n", NR, why > "/dev/stderr"; bad = 1; exit 1 }
function quoted(s,    out, i, c) {
  out = ""
  for (i = 1; i <= length(s); ++i) {
    c = substr(s, i, 1)
    out = out (index("\\.+*?()|[]{}^$", c) ? "\\" c : c)
  }
  return out
}
# The body: items one after another, each a named class or a bracket class
# with its count ("hex{32}", "[A-Za-z0-9=]{2,8}"), or a literal in quotes.
# Sets `chars`, the characters of every class, for the token'"'"'s end.
function body_re(body,    re, item, name, count, inner) {
  re = ""; chars = ""
  while (body != "") {
    if (match(body, /^"[^"]*"/)) {
      re = re quoted(substr(body, 2, RLENGTH - 2))
    } else if (match(body, /^[A-Za-z][A-Za-z0-9]*\{[0-9,]+\}/)) {
      item = substr(body, 1, RLENGTH); name = item; sub(/\{.*/, "", name); count = item; sub(/^[A-Za-z][A-Za-z0-9]*/, "", count)
      if (!(name in cls)) fail("no class " name)
      re = re "[" cls[name] "]" count; chars = chars cls[name]
    } else if (match(body, /^\[[^]]+\]\{[0-9,]+\}/)) {
      item = substr(body, 1, RLENGTH); inner = item; sub(/\]\{.*/, "", inner); inner = substr(inner, 2)
      re = re item; chars = chars inner
    } else fail("cannot read the body at " body)
    body = substr(body, RLENGTH + 1)
  }
  return re
}
# The keywords a key'"'"'s name holds, in any case, but a keyword that begins
# with a letter not inside a word of lower-case letters unless its own first
# letter is a capital ("myOktaKey", not "rookTable"), and the rest of the
# key'"'"'s name, if any, not going on in lower-case letters ("etsyToken",
# "ETSY_TOKEN", not "SetSysctl").
function key_names(list,    n, k, i, c, out) {
  n = split(list, k, ","); out = ""
  for (i = 1; i <= n; ++i) {
    c = substr(k[i], 1, 1)
    out = out (i > 1 ? "|" : "")
    if (c ~ /[a-z]/)
      out = out "(?:(?:^|[^a-z])[" c toupper(c) "]|[a-z]" toupper(c) ")(?i:" quoted(substr(k[i], 2)) ")"
    else
      out = out "(?i:" quoted(k[i]) ")"
  }
  return "(?:" out ")"
}
# Not one of the token'"'"'s own characters: a "-" moved last in the class.
function stop(chars,    dash) {
  dash = gsub(/_-/, "_", chars) + gsub(/-$/, "", chars)
  return "(?:[^" chars (dash ? "-" : "") "]|$)"
}
/^[ \t]*(#|$)/ { next }
{
  line = $0; sub(/[ \t]+#.*$/, "", line)
  n = split(line, f, /[ \t]+/)
  if (n < 7) fail("a row needs a label, a place, a prefix, a body, keywords, a check and a vendor")
  label = f[1]; place = f[2]; prefix = f[3] == "-" ? "" : f[3]; body = f[4]; check = f[6]
  keywords = f[5] == "-" ? tolower(prefix) : f[5]
  if (keywords == "") fail("a row without a prefix needs keywords")
  gsub(/,/, "\\n", keywords)
  if (place == "alone") {
    inner = body_re(body)
    lead = prefix ~ /^[A-Za-z0-9]/ ? "(?:^|[^A-Za-z0-9_.])" : ""
    re = lead "(" quoted(prefix) inner ")" stop(chars)
  } else if (place == "keyed") {
    inner = body_re(body)
    re = key_names(f[5]) "(?:[A-Z0-9_.-][\\w.-]{0,39})?(?:[ \\t]+\\w{1,16})?[\"\x27`]?[ \\t]{0,4}(?:[.:?+]{0,3}=>?|:|>|,|\\|\\|)[ \\t]{0,4}(?:\\r?\\n[ \\t]*)?[\"\x27`]?(" quoted(prefix) inner ")" stop(chars)
  } else if (place == "written") {
    re = body
  } else fail("no place " place)
  if (check !~ /^(-|digit|letter|runs)$/) fail("no check " check)
  checks = check == "-" ? "None" : check == "digit" ? "Digit" : check == "letter" ? "Letter" : "Runs"
  printf "    {\"%s\", R\"w5rx(%s)w5rx\", \"%s\", Check::%s, %s},\n", label, re, keywords, checks, place == "keyed" || (place == "written" && body ~ /\\n/) ? "true" : "false"
}
END { if (!bad) printf "};\n" }
' "$table" >"$out"

#!/usr/bin/env bash
# Writes to the file named by $1 the letters of the Latin script beyond ASCII
# (U+00C0..U+024F, U+1E00..U+1EFF) that ICU's Latin-ASCII transform writes as
# one ASCII letter ("ı" i, "ễ" e, "Ł" L), as C++ initializers
# `{0x131, 'i'},`, for the folding of names ("Yılmaz" as "Yilmaz"). Letters it
# writes as two ("ß" ss, "Æ" AE) stay as they are. Needs uconv (icu-devtools).
# Run by CMake when it configures the build.
set -euo pipefail
out=$1
command -v uconv >/dev/null || { echo "uconv is missing: apt-get install icu-devtools" >&2; exit 1; }
letters() { perl -CS -e 'print chr($_), "\n" for 0xC0 .. 0x24F, 0x1E00 .. 0x1EFF'; }
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
letters | uconv -f utf-8 -t utf-8 -x Latin-ASCII | paste <(letters | perl -CS -ne 'chomp; printf "%d\n", ord') - |
  awk -F '\t' '$2 ~ /^[A-Za-z]$/ { printf "{0x%X, %c%s%c},\n", $1, 39, $2, 39 }' >"$tmp"
[ -s "$tmp" ] || { echo "uconv gave no folding" >&2; exit 1; }
mv "$tmp" "$out"
trap - EXIT

#!/usr/bin/env bash
# Writes the common words of the Polish and American English hunspell
# dictionaries (hunspell-pl, hunspell-en-us) as a C++ raw string, one word a
# line, lower-case entries only, sorted by bytes, to the file named by $1.
# A capitalised entry is a name ("Nowak", "Piotr") and stays out; a missing
# dictionary gives an empty list. Run by CMake when it configures the build.
set -euo pipefail
out=$1
dir=${W5_HUNSPELL_DIR:-/usr/share/hunspell}
words() {
  [ -r "$dir/pl_PL.dic" ] && tail -n +2 "$dir/pl_PL.dic" | iconv -f ISO-8859-2 -t UTF-8
  [ -r "$dir/en_US.dic" ] && tail -n +2 "$dir/en_US.dic"
  return 0
}
{
  printf 'R"w5words(\n'
  words | sed 's:/.*::' | LC_ALL=C.UTF-8 grep -v '[[:upper:]]' | LC_ALL=C.UTF-8 grep '^[[:alpha:]][[:alpha:]]' |
    LC_ALL=C sort -u || true
  printf ')w5words"\n'
} > "$out.tmp"
mv "$out.tmp" "$out"

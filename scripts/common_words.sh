#!/usr/bin/env bash
# Writes the words of the Polish and American English hunspell dictionaries
# (hunspell-pl, hunspell-en-us) as C++ to the file named by $1: `kStems`, the
# lower-case entries with their affix flags ("kot/MN" for Polish, "field|MS"
# for English), sorted by the entry with its Polish letters folded and then
# by bytes; and `kAffixes`, the affix rules of both, one a line:
# "<language> <kind> <flag> <cross> <strip> <add> <condition>", "0" for none.
# A capitalised entry is a name ("Nowak", "Piotr") and stays out; a missing
# dictionary gives empty lists. Run by CMake when it configures the build.
set -euo pipefail
out=$1
dir=${W5_HUNSPELL_DIR:-/usr/share/hunspell}
export LC_ALL=C.UTF-8
stems() {
  [ -r "$dir/pl_PL.dic" ] && tail -n +2 "$dir/pl_PL.dic" | iconv -f ISO-8859-2 -t UTF-8 | cat
  [ -r "$dir/en_US.dic" ] && tail -n +2 "$dir/en_US.dic" | sed 's:/:|:; t; s:$:|:'
  return 0
}
affixes() {
  [ -r "$dir/pl_PL.aff" ] && iconv -f ISO-8859-2 -t UTF-8 "$dir/pl_PL.aff" | awk '{ print "p", $0 }'
  [ -r "$dir/en_US.aff" ] && awk '{ print "e", $0 }' "$dir/en_US.aff"
  return 0
}
{
  printf 'constexpr char kStems[] = R"w5words(\n'
  # A Polish entry without flags has no "/"; give it one so every line splits.
  stems | sed '/[/|]/!s:$:/:' | grep -v '^[^/|]*[[:upper:]]' | grep '^[[:alpha:]][[:alpha:]]' |
    awk -F'[/|]' '{ key = $1; gsub("ą", "a", key); gsub("ć", "c", key); gsub("ę", "e", key); gsub("ł", "l", key);
                    gsub("ń", "n", key); gsub("ó", "o", key); gsub("ś", "s", key); gsub("ź", "z", key);
                    gsub("ż", "z", key); print key "\t" $0 }' |
    LC_ALL=C sort -t"$(printf '\t')" -k1,1 -k2 -u | cut -f2 || true
  printf ')w5words";\n'
  printf 'constexpr char kAffixes[] = R"w5words(\n'
  # A header ("SFX a Y 6") says whether the rules of its flag combine with
  # those of the other kind; the rules follow it.
  affixes | awk '$2 != "SFX" && $2 != "PFX" { next }
      NF == 5 { cross[$1 $3] = $4; next }
      NF >= 6 { print $1, substr($2, 1, 1), $3, cross[$1 $3], $4, $5, $6 }' || true
  printf ')w5words";\n'
} > "$out.tmp"
mv "$out.tmp" "$out"

#!/usr/bin/env bash
# Writes the words of the Polish and American English hunspell dictionaries
# (hunspell-pl, hunspell-en-us) as C++ to the file named by $1: `kStems`, the
# lower-case entries with their affix flags ("kot/MN" for Polish, "field|MS"
# for English), sorted by the entry with its Polish letters folded and then
# by bytes; and `kSuffixes` and `kPrefixes`, the affix rules of both, one a
# line, "<added, folded>\t<strip>\t<language> <flag> <cross> <added> <condition>",
# sorted by the first two fields; an empty field is none.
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
  # A header ("SFX a Y 6") says whether the rules of its flag combine with
  # those of the other kind; the rules follow it.
  rules() {
    affixes | awk -v kind="$1" '$2 != "SFX" && $2 != "PFX" { next }
        NF == 5 { cross[$1 $3] = $4; next }
        NF >= 6 && $2 == kind { strip = $4 == "0" ? "" : $4; add = $5 == "0" ? "" : $5; key = add
          gsub("ą", "a", key); gsub("ć", "c", key); gsub("ę", "e", key); gsub("ł", "l", key); gsub("ń", "n", key)
          gsub("ó", "o", key); gsub("ś", "s", key); gsub("ź", "z", key); gsub("ż", "z", key)
          print key "\t" strip "\t" $1 " " $3 " " cross[$1 $3] " " add " " $6 }' | LC_ALL=C sort -u || true
  }
  printf 'constexpr char kSuffixes[] = R"w5words(\n'
  rules SFX
  printf ')w5words";\n'
  printf 'constexpr char kPrefixes[] = R"w5words(\n'
  rules PFX
  printf ')w5words";\n'
} > "$out.tmp"
mv "$out.tmp" "$out"

#!/usr/bin/env bash
# Writes the tables of first names as C++, all from the project's table of
# name facts (src/privacy/people/name_facts.txt). To the file named by $1
# the diminutives, each table a sorted array of {full name, diminutive}:
# `kPolishByFull` and `kPolishByDiminutive`, `kEnglishByFull` and
# `kEnglishByNickname`. To the file named by $2 the forms teams write daily,
# in the file's order, as {diminutive, full name} (`kFirstNames` of the
# Polish and Ukrainian rows, `kEnglishFirstNames` of the English ones), and
# the names marked as first names (`kKnownFirstNames`).
#
# Polish: the Polish and Ukrainian names of the file with the forms written
# there, and the regular derivations of each name and of each of those
# diminutives ("-ka"/"-śka" of a diminutive: Zosia, Zośka; "-nka", "-eńka",
# "-unia", "-usia", "-cia" of a woman's name: Halinka, Ewunia, Martusia,
# Julcia; "-ek", "-uś", "-ś", "-io", "-cio" of a man's: Arturek, Maciuś,
# Antoś, Tadzio, Robcio), each kept only where hunspell-pl holds it as a
# capitalised entry, no name of the file is it ("Marek" is no form of Marta)
# and it is no word in lower case ("Domek", "Radio"). English: the English
# rows. Run by CMake when it configures the build; without hunspell-pl only
# the file's own forms are written.
set -euo pipefail
out=$1
out_table=$2
root=$(cd "$(dirname "$0")/.." && pwd)
facts=$root/src/privacy/people/name_facts.txt
dir=${W5_HUNSPELL_DIR:-/usr/share/hunspell}
export LC_ALL=C.UTF-8
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [ -r "$dir/pl_PL.dic" ]; then
  tail -n +2 "$dir/pl_PL.dic" | iconv -f ISO-8859-2 -t UTF-8 | cut -d/ -f1 | grep '^[[:alpha:]][[:lower:]]*$' >"$tmp/entries" || true
else
  : >"$tmp/entries"
fi
# The rows without comments, the "+" marks and the language: "Anna: Ania Anka".
rows() {  # languages as an awk pattern
  sed 's/#.*//' "$facts" | awk -v langs="$1" '$1 ~ langs { $1 = ""; sub(/^ /, ""); gsub(/\+/, ""); print }'
}
rows '^(pl|uk)$' >"$tmp/polish_rows"
perl -CSD -Mutf8 -e '
  my ($names, $entries) = @ARGV;
  open my $e, "<:encoding(UTF-8)", $entries or die;
  # Capitalised entries are names; a lower-case one is a word ("domek",
  # "serek", "radio"), whose capitalised form a derivation does not take.
  my (%entry, %word); while (<$e>) { chomp; if (/^[[:upper:]]/) { $entry{$_} = 1 } else { $word{$_} = 1 } }
  open my $n, "<:encoding(UTF-8)", $names or die;
  my (@rows, %full, %irregular);
  while (<$n>) {
    chomp; s/#.*//; s/^\s+|\s+$//g; next if $_ eq "";
    my ($name, $list) = split /:\s*/, $_, 2;
    $full{$name} = 1;
    $irregular{$name} = [ split /\s+/, ($list // "") ];
  }
  my @feminine = qw(ka śka ńka źka ćka dźka eńka ieńka unia usia cia sia nia zia dzia ulka ula eczka inka nka usieńka);
  my @masculine = qw(ek eczek czek uś ś io cio zio sio nio dzio iu siu ziu chu usiek ulek unio);
  my %related = ("s" => "ś", "z" => "ź", "c" => "ć", "n" => "ń");
  sub max { $_[0] > $_[1] ? $_[0] : $_[1] }
  my %out;
  for my $name (sort keys %full) {
    my $woman = $name =~ /a$/;
    my @bases = ($name, @{ $irregular{$name} });
    $out{"$name\t$_"} = 1 for grep { $_ ne $name } @{ $irregular{$name} };
    for my $base (@bases) {
      # A woman'"'"'s form replaces at most the last three letters ("Zo|sia",
      # "Zo|śka"), a man'"'"'s the last four ("Tad|eusz", "Tad|zio"), and
      # keeps three letters of a man'"'"'s name; where a woman'"'"'s loses more
      # than its last vowel, the letter cut off begins the ending too
      # ("Ba|sia", "Ba|śka"), or it was the "i" of "-ia" ("Jul|ia", "Jul|cia").
      my $length = length $base;
      for my $cut (($woman ? max(2, $length - 3) : max(3, $length - 4)) .. ($woman ? $length - 1 : $length)) {
        my $stem = substr $base, 0, $cut;
        next unless $stem =~ /[aąeęioóuy]/;
        my $cut_letter = substr $base, $cut, 1;
        for my $suffix ($woman ? @feminine : @masculine) {
          if ($woman && $cut < $length - 1 && $cut_letter ne "i") {
            my $first = substr $suffix, 0, 1;
            next unless $first eq $cut_letter || ($related{$cut_letter} // "") eq $first;
          }
          my $form = $stem . $suffix;
          next if $form eq $base || $form eq $name || $full{$form} || !$entry{$form} || $word{lc $form};
          $out{"$name\t$form"} = 1;
        }
      }
    }
  }
  print "$_\n" for sort keys %out;
' "$tmp/polish_rows" "$tmp/entries" >"$tmp/polish"
rows '^en$' | awk '{ name = $1; sub(/:$/, "", name); for (i = 2; i <= NF; ++i) if ($i != name) print name "\t" $i }' |
  LC_ALL=C sort -u >"$tmp/english"
table() {  # name, file, key column
  printf 'constexpr NameRow %s[] = {\n' "$1"
  if [ "$3" = 1 ]; then LC_ALL=C sort -t"$(printf '\t')" -k1,1 -k2,2 "$2"; else LC_ALL=C sort -t"$(printf '\t')" -k2,2 -k1,1 "$2"; fi |
    awk -F'\t' '{ printf "    {\"%s\", \"%s\"},\n", $1, $2 }'
  printf '};\n'
}
{
  table kPolishByFull "$tmp/polish" 1
  table kPolishByDiminutive "$tmp/polish" 2
  table kEnglishByFull "$tmp/english" 1
  table kEnglishByNickname "$tmp/english" 2
} >"$out.tmp"
# The marked forms and names, in the file's order.
sed 's/#.*//' "$facts" | awk '
  function quoted(s) { sub(/\+$/, "", s); return "\"" s "\"" }
  NF >= 2 {
    name = $2; sub(/:$/, "", name)
    if (name ~ /\+$/) known[++known_count] = quoted(name)
    for (i = 3; i <= NF; ++i)
      if ($i ~ /\+$/) {
        row = "    {" quoted($i) ", " quoted(name) "},"
        if ($1 == "en") english[++english_count] = row; else polish[++polish_count] = row
      }
  }
  END {
    print "constexpr FirstNameRow kFirstNames[] = {"; for (i = 1; i <= polish_count; ++i) print polish[i]; print "};"
    print "constexpr FirstNameRow kEnglishFirstNames[] = {"; for (i = 1; i <= english_count; ++i) print english[i]; print "};"
    print "constexpr std::string_view kKnownFirstNames[] = {"; for (i = 1; i <= known_count; ++i) print "    " known[i] ","; print "};"
  }' >"$out_table.tmp"
mv "$out.tmp" "$out"
mv "$out_table.tmp" "$out_table"

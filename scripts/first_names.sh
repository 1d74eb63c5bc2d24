#!/usr/bin/env bash
# Writes the tables of first names as C++, all from the project's table of
# name facts (src/privacy/people/name_facts.txt). To the file named by $1
# the diminutives, each table a sorted array of {full name, diminutive}:
# `kPolishByFull` and `kPolishByDiminutive`, `kEnglishByFull` and
# `kEnglishByNickname`. To the file named by $2 the forms teams write daily,
# in the file's order, as {diminutive, full name} (`kFirstNames` of the
# Polish, Ukrainian, Russian, Belarusian and Czech rows,
# `kEnglishFirstNames` of the English ones), the names marked as first
# names (`kKnownFirstNames`), the men's names and forms in "a"
# (`kMenNamesInA`, sorted), and the Polish names and forms in lower case
# (`kPolishGivenNames`, sorted).
#
# Polish: the Polish, Ukrainian and Czech names of the file with the
# forms written there, and the regular derivations of each name and of each
# of those diminutives ("-ka"/"-śka" of a diminutive: Zosia, Zośka; "-nka",
# "-eńka", "-unia", "-usia", "-cia" of a woman's name: Halinka, Ewunia,
# Martusia, Julcia; "-ek", "-uś", "-ś", "-io", "-cio" of a man's: Arturek,
# Maciuś, Antoś, Tadzio, Robcio), each kept only where hunspell-pl holds it
# as a capitalised entry, no name of the file is it ("Marek" is no form of
# Marta) and it is no word in lower case ("Domek", "Radio"). English: the
# English rows. Run by CMake when it configures the build; without
# hunspell-pl only the file's own forms are written.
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
if [ -r "$dir/en_US.dic" ]; then
  tail -n +2 "$dir/en_US.dic" | cut -d/ -f1 >"$tmp/english_entries"
else
  : >"$tmp/english_entries"
fi
# The rows without comments, the "+" marks, the language and the man's
# mark: "Anna: Ania Anka".
rows() {  # languages as an awk pattern
  sed 's/#.*//' "$facts" | awk -v langs="$1" '$1 ~ langs { $1 = ""; if ($2 == "m") $2 = ""; sub(/^ +/, ""); gsub(/\+/, ""); print }'
}
rows '^(pl|uk|ru|be|cs)$' >"$tmp/polish_rows"
# The men's names that end in "a", marked so.
sed 's/#.*//' "$facts" | awk '$2 == "m" { name = $3; gsub(/[+:]/, "", name); print name }' >"$tmp/men_in_a"
perl -CSD -Mutf8 -e '
  my ($names, $entries, $men_in_a, $english_entries) = @ARGV;
  open my $m, "<:encoding(UTF-8)", $men_in_a or die;
  my %man = map { chomp; ($_ => 1) } <$m>;
  open my $e, "<:encoding(UTF-8)", $entries or die;
  # Capitalised entries are names; a lower-case one is a word ("domek",
  # "serek", "radio"), whose capitalised form a derivation does not take.
  my (%entry, %word); while (<$e>) { chomp; if (/^[[:upper:]]/) { $entry{$_} = 1 } else { $word{$_} = 1 } }
  open my $en, "<:encoding(UTF-8)", $english_entries or die;
  my %english = map { chomp; ($_ => 1) } grep { /^[[:lower:]]/ } <$en>;
  open my $n, "<:encoding(UTF-8)", $names or die;
  my (@rows, %full, %irregular, %word_name);
  while (<$n>) {
    chomp; s/#.*//; s/^\s+|\s+$//g; next if $_ eq "";
    my ($name, $list) = split /:\s*/, $_, 2;
    $word_name{$name} = 1 if $name =~ s/~$//;
    $full{$name} = 1;
    $irregular{$name} = [ split /\s+/, ($list // "") ];
  }
  my @feminine = qw(ka śka ńka źka ćka dźka eńka ieńka unia usia cia sia nia zia dzia ulka ula eczka inka nka usieńka);
  my @masculine = qw(ek eczek czek uś ś io cio zio sio nio dzio iu siu ziu chu usiek ulek unio);
  my %related = ("s" => "ś", "z" => "ź", "c" => "ć", "n" => "ń");
  sub max { $_[0] > $_[1] ? $_[0] : $_[1] }
  my %out;
  for my $name (sort keys %full) {
    my $woman = $name =~ /a$/ && !$man{$name};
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
  # Rules over the stem that hold for any name, not only where hunspell-pl
  # holds the form: the first syllable closed by "d", "l", "m", "r" or "t"
  # ("Dor|ota", "Jul|ia", "Al|eksander", "Ad|am") with a woman'"'"'s "a" or
  # "ka" ("Dora", "Dorka") or a man'"'"'s "ek" ("Alek", "Adek"); and
  # the "-ka" of a woman'"'"'s name or form in "a" after a vowel and one
  # consonant, or in "ia" after a hard one ("Tereska", "Dorka", "Julka";
  # "Kasia" has "Kaśka" above). A form that is a word or
  # another name is left out, as above.
  my $vowel = "aąeęioóuy";
  my $consonant = "bcdfghjklłmnńprsśtwzźż";
  for my $name (sort keys %full) {
    next if $name !~ /^\p{Latin}+$/ || $word_name{$name};
    my $woman = $name =~ /a$/ && !$man{$name};
    my $derive = sub {
      my $form = shift;
      # "Dara", "Karka": a word'"'"'s genitive ("dar", "kark").
      return if $form eq $name || $full{$form} || $word{lc $form} || $english{lc $form} || length $form < 3 ||
                ($form =~ /a$/ && $word{lc substr $form, 0, -1});
      $out{"$name\t$form"} = 1;
    };
    my @bases = ($name, @{ $irregular{$name} });
    # A woman'"'"'s syllable may begin with one consonant, a man'"'"'s with none:
    # "Dmyt|ro", "Grzeg|orz" give no form anyone writes.
    my $onset = $woman ? "[$consonant]?" : "";
    if (lc($name) =~ /^(${onset}[$vowel][dlmrt])/ && length($name) - length($1) >= 2) {
      my $syllable = substr $name, 0, length $1;
      $derive->($syllable . $_) for ($woman ? qw(a ka) : qw(ek));
    }
    next unless $woman;
    for my $base (@bases) {
      next unless $base =~ /^(.*[$vowel])([bdfłlmnprstwzj])a$/ || $base =~ /^(.*[$vowel])([dflrt])ia$/;
      $derive->($1 . $2 . "ka");
    }
  }
  print "$_\n" for sort keys %out;
'  "$tmp/polish_rows" "$tmp/entries" "$tmp/men_in_a" "$tmp/english_entries" >"$tmp/polish"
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
# The marked forms and names, in the file's order; and the men's names and
# forms that end in "a" (in Cyrillic "а" or "я") and are no woman's, in
# byte order: a name marked "m", and each form in "a" of a man's name
# ("Kuba" of Jakub, "Dima", "Илья"); a Polish, Ukrainian, Russian or
# Belarusian name that ends otherwise is a man's.
sed 's/#.*//' "$facts" | awk -v men="$tmp/men" '
  function quoted(s) { sub(/\+$/, "", s); return "\"" s "\"" }
  function bare(s) { sub(/:$/, "", s); sub(/\+$/, "", s); return s }
  NF >= 2 {
    first = $2 == "m" ? 3 : 2
    name = $first; sub(/:$/, "", name)
    if (name ~ /~$/) { sub(/~$/, "", name); word_names[++word_count] = "\"" tolower(name) "\"" }
    if (name ~ /\+$/) known[++known_count] = quoted(name)
    # An English name of a woman may end otherwise ("Elizabeth": "Eliza").
    man = first == 3 || ($1 != "en" && bare(name) !~ /(a|а|я)$/)
    if (man) { if (bare(name) ~ /(a|а|я)$/) in_a[bare(name)] = 1 } else woman[bare(name)] = 1
    for (i = first + 1; i <= NF; ++i) {
      if (man && bare($i) ~ /(a|а|я)$/) in_a[bare($i)] = 1
      if (!man) woman[bare($i)] = 1
      if ($i ~ /\+$/) {
        row = "    {" quoted($i) ", " quoted(name) "},"
        if ($1 == "en") english[++english_count] = row; else polish[++polish_count] = row
      }
    }
  }
  END {
    print "constexpr FirstNameRow kFirstNames[] = {"; for (i = 1; i <= polish_count; ++i) print polish[i]; print "};"
    print "constexpr FirstNameRow kEnglishFirstNames[] = {"; for (i = 1; i <= english_count; ++i) print english[i]; print "};"
    print "constexpr std::string_view kKnownFirstNames[] = {"; for (i = 1; i <= known_count; ++i) print "    " known[i] ","; print "};"
    print "constexpr std::string_view kWordFirstNames[] = {"; for (i = 1; i <= word_count; ++i) print "    " word_names[i] ","; print "};"
    for (n in in_a) if (!(n in woman)) print n >men
    close(men)
  }' >"$out_table.tmp"
{
  printf 'constexpr std::string_view kMenNamesInA[] = {\n'
  LC_ALL=C sort -u "$tmp/men" | awk '{ printf "    \"%s\",\n", $0 }'
  printf '};\n'
} >>"$out_table.tmp"
# The Polish names and their forms, their ASCII letters lower-cased, in
# byte order (`kPolishGivenNames`): "Henryk" and "Patryk" end as "Melnyk" does, but
# read as no transliteration.
{
  printf 'constexpr std::string_view kPolishGivenNames[] = {\n'
  sed 's/#.*//' "$facts" | awk '$1 == "pl" { for (i = 2; i <= NF; ++i) if ($i != "m") { w = $i; gsub(/[+:~]/, "", w); print tolower(w) } }' |
    LC_ALL=C sort -u | awk '{ printf "    \"%s\",\n", $0 }'
  printf '};\n'
} >>"$out_table.tmp"
mv "$out.tmp" "$out"
mv "$out_table.tmp" "$out_table"

#!/usr/bin/env bash
# Over-masked words per 10,000 on real text, Polish and English, for each
# build given: runs <build>/bench/corpus_words (its cast and its count are
# in bench/privacy/corpus_words.cpp) on text taken from the Debian packages
# installed on this machine, nothing of which is committed:
#   - Polish: the translations (msgstr) of every catalogue in
#     /usr/share/locale/pl/LC_MESSAGES except the iso_* lists of countries,
#     languages and currencies, one line per line of a message; and every
#     Polish manual page under /usr/share/man/pl, one line per paragraph;
#   - English: the originals (msgid) of the same messages, and 400 manual
#     pages of sections 1, 2, 3, 5 and 8 (every n-th by name), one line per
#     paragraph.
#   - where the fortune cookies are installed (Debian packages fortunes and
#     fortunes-pl), a second corpus of them, one line per cookie: the
#     Polish ones, and the English ones but the ASCII art.
# Pages are rendered with groff -k -Tutf8 -mandoc (read as UTF-8, as the
# Polish pages are written) without hyphenation, on lines long enough to
# hold a paragraph. The same machine gives the same text, so builds before
# and after a change are counted on the same words. Needs msgunfmt (gettext)
# and groff. Run by hand:
#   cmake --build build --target corpus_words && bench/privacy/corpus.sh build [other build dirs...]
# (CORPUS=<dir> keeps the extracted text there and reuses it; CAST=teammates,
# outsiders, accounts, new-outsiders or new-accounts adds the cast of that
# name whose logins are words, tool-accounts the service accounts named
# after their tools, inflected-outsiders people whose logins are inflected
# forms of words, surnames teammates whose surnames are words of Polish,
# nicknames teammates whose diminutives and nicknames are words,
# english-surnames English teammates whose surnames are words, word-outsiders
# people outside the team whose surnames are words, abroad teammates from
# abroad in passport spelling and in Cyrillic;
# CAST="standard outsiders" runs each.)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 build-dir [build-dir...]" >&2; exit 2; }
for tool in msgunfmt groff; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install gettext groff" >&2; exit 2; }
done
for build in "$@"; do
  [ -x "$build/bench/corpus_words" ] || { echo "$build/bench/corpus_words is missing: cmake --build $build --target corpus_words" >&2; exit 2; }
done
corpus=${CORPUS:-}
if [ -z "$corpus" ]; then
  corpus=$(mktemp -d /tmp/w5-corpus.XXXXXX)
  trap 'rm -rf "$corpus"' EXIT
fi
if [ ! -s "$corpus/pl.txt" ] || [ ! -s "$corpus/en.txt" ]; then
  python3 - "$corpus" <<'PY'
import glob, os, re, subprocess, sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def po_entries(text):
    """(msgid, msgstr) pairs of a decompiled catalogue; plural forms joined."""
    entries, current, key = [], {}, None
    for line in text.splitlines() + [""]:
        m = re.match(r'^(msgid|msgid_plural|msgstr(?:\[\d+\])?) "(.*)"$', line)
        if m:
            if m.group(1) == "msgid" and current:
                entries.append(current)
                current = {}
            key = "msgid" if m.group(1).startswith("msgid") else "msgstr"
            current.setdefault(key, []).append(m.group(2))
        elif line.startswith('"') and key:
            current[key][-1] += line[1:-1]
    if current:
        entries.append(current)
    unescape = lambda s: bytes(s, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8", "replace")
    for e in entries:
        ids = [unescape(s) for s in e.get("msgid", [])]
        strs = [unescape(s) for s in e.get("msgstr", [])]
        if ids and ids[0] and any(strs):
            yield ids, strs


def lines(texts):
    for text in texts:
        for line in text.split("\n"):
            line = " ".join(line.split())
            if re.search(r"[^\W\d_]", line):
                yield line


pl, en = [], []
for mo in sorted(glob.glob("/usr/share/locale/pl/LC_MESSAGES/*.mo")):
    if os.path.basename(mo).startswith("iso_"):
        continue
    po = subprocess.run(["msgunfmt", mo], capture_output=True, text=True, errors="replace").stdout
    for ids, strs in po_entries(po):
        pl.extend(lines(strs))
        en.extend(lines(ids))


def render(page):
    """The paragraphs of a manual page, one a line."""
    groff = subprocess.run(f"zcat -f '{page}' | groff -k -Tutf8 -mandoc -rHY=0 -rLL=2000n -P-cbou 2>/dev/null",
                           shell=True, capture_output=True, text=True, errors="replace").stdout
    return [" ".join(p.split()) for p in re.split(r"\n\s*\n", groff) if re.search(r"[^\W\d_]", p)]


for page in sorted(glob.glob("/usr/share/man/pl/man*/*")):
    pl.extend(render(page))
pages = sorted(p for s in "12358" for p in glob.glob(f"/usr/share/man/man{s}/*") if os.path.isfile(p))
step = max(1, len(pages) // 400)
for page in pages[::step][:400]:
    en.extend(render(page))


def cookies(files):
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            for cookie in f.read().split("\n%\n"):
                line = " ".join(cookie.split())
                if re.search(r"[^\W\d_]", line):
                    yield line


fortunes = "/usr/share/games/fortunes"
texts = [("pl", pl), ("en", en)]
if os.path.isdir(os.path.join(fortunes, "pl")):
    plain = lambda d: sorted(p for p in glob.glob(os.path.join(d, "*"))
                             if os.path.isfile(p) and not re.search(r"\.(dat|u8)$", p))
    texts.append(("pl-fortunes", list(cookies(plain(os.path.join(fortunes, "pl"))))))
    texts.append(("en-fortunes", list(cookies(p for p in plain(fortunes) if os.path.basename(p) != "ascii-art"))))
for name, text in texts:
    with open(os.path.join(out, f"{name}.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(text) + "\n")
    print(f"{name}: {len(text)} lines", file=sys.stderr)
PY
fi
for cast in ${CAST:-standard}; do
  for build in "$@"; do
    for lang in pl en pl-fortunes en-fortunes; do
      [ -s "$corpus/$lang.txt" ] || continue
      printf '%s %s ' "$build" "$lang"
      "$build/bench/corpus_words" --cast "$cast" "$corpus/$lang.txt"
    done
  done
done

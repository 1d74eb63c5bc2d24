#!/usr/bin/env bash
# Lines of real configuration and deployment documentation that the masking
# changes, and which rules change them: the documents of the docs corpus
# (../shared/data/docs-corpus/corpus19.json beside the checkout, or CORPUS=<file>)
# are planted as tickets and read back through `ticket` by documentation.sh.
# Each changed line is then put in one of three groups:
#   - the base rules: every span the masking changed on it is one that a
#     value after a credential's key (the key-value rule), an authorization
#     header, a command line's password, a random string on a credential's
#     line, a URL's user and password, a private key, a numbered personal
#     number or a vendor's token of the first table would mask;
#   - white space only: the line comes back with other blanks;
#   - the looser rules: the project's forms beyond those (credential words,
#     tools' options, tables, PINs, cookies, webhooks, ...).
# The lines of the looser rules are listed, each marked "MARKDOWN" when a
# changed span touches a link's target or a code fence's line: there must be
# none. CORPUS=manuals groups the lines of documentation.sh's own texts (the
# manual pages and /usr/share/doc) instead. Printed per program; run by
# hand, not in CI:
#   cmake --build build --target w5-mcp && bench/privacy/docs_corpus.sh build/w5-mcp
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 program [program...]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${CORPUS:-$root/../shared/data/docs-corpus/corpus19.json}
docs=$(mktemp)
trap 'rm -f "$docs" "$docs.out"' EXIT
if [ "$corpus" = manuals ]; then
  rm -f "$docs"
  docs_of=""
else
  [ -f "$corpus" ] || { echo "no corpus at $corpus (set CORPUS)" >&2; exit 2; }
  python3 - "$corpus" "$docs" <<'PY'
import json, sys
documents = json.load(open(sys.argv[1], encoding="utf-8"))
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write("\f".join(d["text"] for d in documents))
PY
  docs_of="$docs"
fi
for program in "$@"; do
  DOCS="$docs_of" "$root/bench/privacy/documentation.sh" "$program" > "$docs.out"
  python3 - "$docs.out" <<'PY'
import difflib, math, re, sys

PW = r"(?:[A-Za-z0-9_.\-]*(?:password|passwd|pwd|hasło|haslo)[A-Za-z0-9_.\-]*|(?:[A-Za-z0-9_.\-]*[_.\-]|\b)pass\b)"
SK = (r"(?:[A-Za-z0-9_.\-]*(?:secret|token|api[_\- ]?key|apikey|access[_\- ]?key|private[_\-]?key|encryption[_\-]?key"
      r"|client[_\-]?secret|x-amz-signature|x-amz-credential)[A-Za-z0-9_.\-]*|(?:[?&]|&amp;)(?:key|sig))")
WORD = r"""[^\s:=<>"'*\[\],;.!?()|`]{1,24}"""
DECO = r"(?:<[^<>\n]{0,40}>|`|\*+|[ \t])*"
CELL = r"(?:</t[dh]>[ \t]*<t[dh][^<>\n]{0,40}>|\|)"
QUOTED = r"""(?:"[^"\n]*"|'[^'\n]*'|&quot;.*?&quot;|&#39;.*?&#39;)"""
PLAIN = r"""[^\s<>"'`\[=:][^\s<>"'`]*"""
KEY_VALUE = re.compile(
    rf"""(?i)(?:(?P<p>{PW})(?:(?:[ \t]+{WORD}){{1,5}}{DECO}:|[ \t]*{CELL})|(?P<k>{PW}|{SK})(?:"|'|&quot;|&#39;|\])?{DECO}(?::=|=>|:|=)){DECO}(?:{CELL}{DECO})?\[?(?P<v>{QUOTED}|{PLAIN})""")
OPTION = r"""(?P<v>"[^"\n]*"|'[^'\n]*'|&quot;.*?&quot;|&#39;.*?&#39;|[^\s"']+)"""
ROWS = [re.compile(p) for p in (
    r"\beyJ[A-Za-z0-9_\-]{5,}\.eyJ[A-Za-z0-9_\-]{5,}\.[A-Za-z0-9_\-]*",
    r"""(?i)\bauthorization["']?[ \t]*[:=][ \t]*["']?(?:bearer|token|basic)[ \t]+(?P<v>[A-Za-z0-9._~+/=\-]+)""",
    r"""(?i)\bx-(?:redmine-)?api-key["']?[ \t]*:[ \t]*(?P<v>[^\s"'<>,;]+)""",
    r"(?i)\b(?:api|access)[ \t]+key[ \t]+(?P<v>[0-9a-f]{40})\b",
    rf"(?:^|[ \t])(?:-u|--user)(?:[ \t]+|=){OPTION}",
    rf"(?im)(?:^|[ \t])--?(?:password|passwd|pass|pwd)[ \t]+{OPTION}",
    r"(?:\+|\b00)48[ \-‐-–]?(?:[0-9]{3}[ \-‐-–]?[0-9]{3}[ \-‐-–]?[0-9]{3}|\(?[0-9]{2}\)?[ \-‐-–]?[0-9]{3}[ \-‐-–]?[0-9]{2}[ \-‐-–]?[0-9]{2})\b",
    r"\+[1-9][0-9]{0,2}(?:[ .\-‐-–]?(?:\([0-9]{1,4}\)|[0-9]+))+",
    r"\b[0-9]{3}[ \-‐-–][0-9]{3}[ \-‐-–][0-9]{3}\b",
    r"\([0-9]{2}\) ?[0-9]{3}[ \-‐-–]?[0-9]{2}[ \-‐-–]?[0-9]{2}\b",
    r"(?i)\b(?:tel|telefon|telefonu|phone|kom|komórka|komórki|pod numerem)\.?[ \t]*[:.]?[ \t]*(?P<v>[0-9]{9})\b",
    r"://(?P<v>[^\s/@\"'<>]*:[^\s/@\"'<>]*)@",
)]
KEYWORDS = re.compile(r"(?i)password|passwd|pwd|secret|token|api[_\- ]?key|apikey|access[_\- ]?key|client[_\- ]?secret|hasło|haslo")
RUN = re.compile(r"[A-Za-z0-9+/_\-]{20,}={0,2}")
BASE_LABELS = ("[secret: Anthropic key]", "[secret: OpenAI key]", "[secret: GitHub token]", "[secret: GitLab token]",
               "[secret: Slack token]", "[secret: AWS key]", "[secret: Google key]", "[secret: npm token]",
               "[secret: Stripe key]", "[secret: private key]", "[iban", "[card", "[pesel", "[nip")


def trimmed(text, start, end):
    s = text[start:end]
    if len(s) >= 2 and s[0] in "'\"" and s[-1] == s[0]:
        return start + 1, end - 1
    while end > start and text[end - 1] in ",.);]|":
        end -= 1
    return start, end


def base_spans(line):
    spans = []
    for m in KEY_VALUE.finditer(line):
        start, end = trimmed(line, *m.span("v"))
        value = line[start:end]
        secret = m.group("p") is None and not re.search(r"pass|pwd|hasło|haslo", m.group("k").lower())
        if value and "://" not in value and not (secret and len(value) <= 8 and value.isdigit()):
            spans.append((start, end))
    for row in ROWS:
        for m in row.finditer(line):
            spans.append(trimmed(line, *m.span("v")) if "v" in row.groupindex and m.group("v") else m.span())
    if KEYWORDS.search(line):
        for m in RUN.finditer(line):
            run = m.group()
            classes = sum(bool(re.search(c, run)) for c in ("[a-z]", "[A-Z]", "[0-9]"))
            entropy = -sum(run.count(c) / len(run) * math.log2(run.count(c) / len(run)) for c in set(run))
            if re.search(r"[^0-9a-fA-F\-]", run) and classes >= 2 and entropy >= 4.0:
                spans.append(m.span())
    return spans


def markdown(line, start, end):
    if re.match(r"\s*>?\s*(```|~~~)", line):
        return True
    return any(m.start() < end and start < (line.find(")", m.start()) % (len(line) + 1) or len(line)) + 1
               for m in re.finditer(r"\]\(", line))


head, rows = None, []
for text in open(sys.argv[1], encoding="utf-8"):
    if head is None:
        head = text.rstrip("\n")
    elif text.startswith("  ") and "\t" in text:
        original, shown = text[2:].rstrip("\n").split("\t", 1)
        rows.append((original, shown))
    elif not text.startswith("  "):
        break
groups = {"base": [], "blank": [], "looser": []}
in_key = False  # the lines of a private key after its first come back empty
for original, shown in rows:
    if original.split() == shown.split():
        groups["blank"].append((original, shown, False))
        continue
    if in_key and not shown.strip():
        groups["base"].append((original, shown, False))
        continue
    in_key = "[secret: private key]" in shown
    if in_key:
        groups["base"].append((original, shown, False))
        continue
    spans = base_spans(original)
    changed = [(a1, a2, shown[b1:b2]) for op, a1, a2, b1, b2 in
               difflib.SequenceMatcher(None, original, shown, autojunk=False).get_opcodes() if op != "equal"]
    # A span changed (or text put in, a1 == a2) within what a base rule masks.
    explained = all(any((s < a2 and a1 < e) if a2 > a1 else s <= a1 <= e for s, e in spans) or
                    any(label in put for label in BASE_LABELS) for a1, a2, put in changed)
    touches = any(markdown(original, a1, max(a2, a1 + 1)) for a1, a2, _ in changed)
    groups["base" if explained else "looser"].append((original, shown, touches))
print(head)
print(f"  base rules: {len(groups['base'])}, white space only: {len(groups['blank'])}, "
      f"looser rules: {len(groups['looser'])}, of them touching Markdown's syntax: "
      f"{sum(t for _, _, t in groups['looser'])}")
for original, shown, touches in groups["looser"]:
    print(f"  {'MARKDOWN ' if touches else ''}{original.strip()}\t{shown.strip()}")
PY
done

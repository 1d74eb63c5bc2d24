#!/usr/bin/env bash
# Names shown on text that names people: the census of what each program
# given lets through of the people its cache names.
#
# The folders are the benchmarks' generated team (bench/generate.h, 700
# people, the user made Tomasz Kowalski of that team) with a cast added
# whose first names and logins are words (Marek, Pola, Maja, Will, Bill,
# Rose, Frank, Jack, May; logins marek, pola, kot, lis, rose, will) and the
# accounts and mailboxes that look like people. Two sets of tickets are
# planted beside the generated ones:
#   - census tickets (40000 on): comments of a team naming the cast, one
#     ticket per person, sentences that start with and hold their forms
#     ("Marek nie odpisał na maila.", "Will also check the logs.",
#     "ssh marek@srv01 nie działa.", "Konto WILK_TEST wygasło.");
#   - case tickets (50000 on): each short case below in each place a case
#     can stand: the subject; the description as <p>, <li>, <td>; a
#     teammate's comment; the user's own comment as HTML and as a Markdown
#     list item, heading and quote; the user's note (a line break in HTML as
#     "<br>"). Causes 6 and 7 are those login places, and outsiders' logins
#     that begin with a digit ("@2fast").
# Two more sets, reported apart so the counts above stay comparable:
#   - word-login tickets (46000 on): people outside the team whose logins
#     are words (may, sue, sam, maj, dom, alpha beside the cast's pola, will,
#     kot, lis, rose; and inflected, builds, guides, zadania) and accounts
#     whose logins are words or their tools' names (backup, deploy; "Jenkins
#     CI" jenkins, "GitLab Runner" gitlab, "Grafana Alerts" grafana,
#     "SonarQube Bot" sonar),
#     named by their display names' forms, as "@login", and by the login
#     where a text's syntax holds one ("ssh sam@srv01", "/home/dom/", "Konto:
#     maj", "sudo -u alpha", "zaloguj się jako pola", "Autor commita: maj",
#     "Reviewed-by: will", "Od: pola", "Merge pull request #7 from
#     will/fix-cache", "https://github.com/backup", a signature's last line);
#     and a ticket of sentences where those logins are the words they are
#     ("The build will fail tonight.", "Ten dom ma nowy router.", "Jenkins
#     job failed again on main.", "Pipeline w GitLabie jest zielony."),
#     which must keep them;
#   - foreign-name tickets (47000 on): foreign names in their Polish forms
#     ("Napisane przez Padraiga Bradyego.", "Randy'ego Smitha",
#     "Helmutowi Grohnemu podziękuj za cross-build.").
# There a bare login that is a word shows an outsider only where it stands
# in a login place (the list is in LOGIN_PLACE below, written by hand), since
# elsewhere it is the word; the same rule gives the counts above a column of
# their own.
# Each program is started as a new process on standard input and output at
# the levels noPeople and metadata, and reads every ticket with `ticket`,
# then `my_tickets` and `moved_this_week` (every row, of this week, last
# week, two weeks, the sprint and the previous sprint). Whether a reply shows
# someone is decided by this file alone: the forms of the generated people
# come from the generator's own tables (`e2e_world people`), those of the
# cast and of each case are written here by hand, and a reply shows a person
# when one of those forms stands in it as a whole word (letters and digits
# between non-letters; "_", "$", "@" and "/" part words), the reply read as a
# person reads it: references decoded, inline tags, Markdown bold inside a
# word and invisible characters left out, full-width forms as ASCII.
#
# Prints per program and level: the comments and fields read and those that
# show a form, by tool and kind, with the forms seen most; and the cases that
# show a person by cause and place, each listed, with the cases whose
# ordinary word was masked (mailboxes). Run by hand:
#   cmake --build build --target e2e_world && bench/e2e/census.sh PROGRAM [PROGRAM...]
# e.g. bench/e2e/census.sh /work/before/w5-mcp build/w5-mcp
# (LEVELS="noPeople" picks levels; WORLD= the e2e_world helper; DUMP="50004
# 40000" prints those tickets' replies.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
world=${WORLD:-"$here/../../build/bench/e2e_world"}
[ $# -ge 1 ] || { echo "usage: $0 program [program...]" >&2; exit 2; }
[ -x "$world" ] || { echo "$world is missing: cmake --build build --target e2e_world" >&2; exit 2; }
exec python3 - "$world" "${LEVELS:-noPeople metadata}" "$@" <<'PY'
import atexit, collections, html, json, os, re, shutil, subprocess, sys, tempfile, unicodedata

world, levels, programs = sys.argv[1], sys.argv[2].split(), sys.argv[3:]
root = tempfile.mkdtemp(prefix="w5-census-")
atexit.register(shutil.rmtree, root, True)
data, shared = os.path.join(root, "data"), os.path.join(root, "shared")

# The cast: id, display name, login, teammate, and by hand every form of
# them that the planted texts write. The user is the generated team's
# Tomasz Kowalski (his forms are added below). Accounts and mailboxes
# lend no forms of their own beyond those listed.
CAST = [
    (3001, "Marek Wilk", "mwilk", True, "Marek Marka Markowi Markiem Wilk Wilka Wilkowi Wilkiem mwilk MWILK WILK"),
    (3002, "Wiktoria Orzeł", "worzel", True, "Wiktoria Wiktorii Wiktorię Wiktorią Orzeł Orła Orłowi Orłem worzel"),
    (3003, "William Turner", "wturner", True, "William Williama Turner Turnera TURNER wturner"),
    (3004, "Arkadiusz Wrona", "awrona", True, "Arkadiusz Arek Arka Arkowi Arkiem Wrona Wrony Wronie Wroną awrona"),
    (3011, "Pola Kamińska", "pola", False, "Pola Poli Polę Polą Kamińska Kamińskiej Kamińską pola"),
    (3012, "Maja Wójcik", "mwojcik", False, "Maja Mai Maję Mają Wójcik mwojcik"),
    (3013, "Marek Jabłoński", "marek", False,
     "Marek Marka Markowi Markiem Jabłoński Jabłońskiego Jabłońskiemu Jabłońskim marek MAREK"),
    (3014, "Frank Long", "flong", False, "Frank Long flong"),
    (3015, "Rose Baker", "rose", False, "Rose Baker rose ROSE BAKER"),
    (3016, "Jack Miller", "jmiller", False, "Jack Miller jmiller"),
    (3017, "Will Parker", "will", False, "Will Parker will"),
    (3018, "Bill Carter", "bcarter", False, "Bill Carter bcarter"),
    (3019, "May Fields", "mfields", False, "May Fields mfields"),
    (3020, "Anna Sowa", "asowa", False, "Anna Anny Annie Annę Sowa Sowy Sowie Sową asowa ASOWA"),
    (3021, "Paweł Kot", "kot", False, "Paweł Pawła Pawłowi Pawłem Kot Kota Kotu Kotem kot KOT pkot PKOT"),
    (3022, "Adam Lis", "lis", False, "Adam Adama Adamowi Adamem Lis Lisa Lisowi Lisem lis LIS"),
    (3023, "Karol Bielecki 2", "kbielecki", False, "Karol Karola Bielecki Bieleckiego Bieleckiemu kbielecki"),
    (3024, "Ewa Ewa", "eewa", False, "Ewa Ewy Ewie Ewę eewa"),
    (3025, "Wiśniewski", "wisniewski", False, "Wiśniewski Wiśniewskiego Wiśniewskiemu Wiśniewskim wisniewski"),
    (3026, "Szpak", "szpak", False, "Szpak Szpaka Szpakowi szpak"),
    (3027, "Hanna Test", "htest", False, "Hanna Hanny Hannie htest"),
    (3028, "Jan Serwis", "jserwis", False, "Jan Jana Janowi Serwis Serwisowi jserwis"),
    (3029, "Jan Mały", "jmaly", False, "Jan Jana Janowi Mały Małego jmaly"),
    (3030, "Dział Kadr", "kadry", False, ""),
    (3031, "Mail Gateway", "mailgw", False, ""),
    (3032, "Beata Zając", "bzajac", False, "Beata Beaty Zając Zająca bzajac"),
    (3033, "Róża Kowal", "rkowal", False, "Róża Róży Kowal Kowala rkowal"),
    (3034, "Hope Little", "hlittle", False, "Hope Little hlittle"),
    (3035, "Elżbieta Górecka", "egorecka", False,
     "Elżbieta Elżbiety Elżbiecie Elżbietę Elżbietą Górecka Góreckiej Górecką egorecka"),
    (3036, "Damian Jaworski", "djaworski", False,
     "Damian Damiana Damianowi Damianem Jaworski Jaworskiego Jaworskiemu Jaworskim djaworski"),
]
USER_FORMS = "Tomek Tomka Tomkowi Tomkiem KOWALSKI"
# The logins that are words of the language ("will" stands in ordinary
# English sentences of the generated comments too).
WORD_LOGINS = {"marek", "pola", "kot", "lis", "rose", "will"}

# The census sentences, in the forms a team writes: {F} {Fg} {Fd} {Fi} the
# first name (or the name the team uses) and its genitive, dative and
# instrumental, {S} {Sg} the surname and its genitive, {login}, {LOGIN}.
PL = ["{F} nie odpisuje na maile.", "{F} jest na urlopie do piątku.", "{F} to sprawdzi jutro.",
      "{F} się tym zajmie.", "{F} już to poprawia.", "{F} też to widzi na produkcji.", "{F} tylko pyta o termin.",
      "{F} sobie poradzi.", "{F} ten raport zrobi.", "Zapytaj {Fg}, zna ten moduł.", "Przekazałem {Fd} logi z nocy.",
      "Rozmawiałem z {Fi} o migracji.", "{F} {S} potwierdza termin.", "Bez {Sg} nie ruszymy.",
      "ssh {login}@srv01 nie działa.", "Pliki są w /home/{login}/raporty.", "Konto {LOGIN}_TEST wygasło.",
      "user: {login}"]
EN = ["{F} will check the logs.", "{F} also saw it on staging.", "{F} still waits for the build.",
      "{F} never got the e-mail.", "{F} only saw it on staging.", "{F} then asked for a rollback.",
      "{F} always checks twice.", "Asked {F} about the invoices.", "{F} {S} approved the change.",
      "Log in as {login} on the server.", "Commit author: {login}", "ssh {login}@srv01 fails.", "Set ${LOGIN} first."]
# People outside the team whose logins are words, and people with foreign
# names, added for the word-login and foreign-name tickets (not named by
# the census and case tickets above).
NEW_CAST = [
    (3101, "Mayra Quintana", "may", False, "Mayra Quintana may MAY"),
    (3102, "Susan Whitlock", "sue", False, "Susan Whitlock sue SUE"),
    (3103, "Samuel Ostrowski", "sam", False,
     "Samuel Samuela Samuelowi Samuelem Ostrowski Ostrowskiego Ostrowskiemu Ostrowskim sam SAM"),
    (3104, "Mariusz Ajdukiewicz", "maj", False,
     "Mariusz Mariusza Mariuszowi Mariuszem Ajdukiewicz Ajdukiewicza Ajdukiewiczowi Ajdukiewiczem maj MAJ"),
    (3105, "Dominik Olszewski", "dom", False,
     "Dominik Dominika Dominikowi Dominikiem Olszewski Olszewskiego Olszewskiemu Olszewskim dom DOM"),
    (3106, "Alphonse Hartigan", "alpha", False, "Alphonse Hartigan alpha ALPHA"),
    (3111, "Padraig Brady", "pbrady", False, "Padraig Padraiga Padraigowi Padraigiem Brady Bradyego Bradyemu Bradym"),
    (3112, "Randy Smith", "rsmith", False, "Randy Randyego Randyemu Randym Smith Smitha Smithowi Smithem"),
    (3113, "David MacKenzie", "dmackenzie", False,
     "David Davida Davidowi Davidem MacKenzie MacKenziego MacKenziemu MacKenziem"),
    (3114, "Richard Stallman", "rstallman", False,
     "Richard Richarda Richardowi Richardem Stallman Stallmana Stallmanowi Stallmanem"),
    (3115, "Helmut Grohne", "hgrohne", True, "Helmut Helmuta Helmutowi Helmutem Grohne Grohnego Grohnemu Grohnem"),
    (3116, "Mike Frysinger", "mfrysinger", True, "Mike Mikiem Frysinger Frysingera Frysingerowi Frysingerem"),
    (3117, "George Lebl", "glebl", False, "George Lebl Lebla Leblowi Leblem"),
    (3118, "Harvey Whitcombe", "hwhitcombe", True, "Harvey Harveya Harveyowi Harveyem Whitcombe"),
    # Accounts whose logins are words, and outsiders whose logins begin with a digit.
    (3121, "Backup Server", "backup", False, ""),
    (3122, "Deploy Server", "deploy", False, ""),
    (3123, "Fabian Quell", "2fast", False, "Fabian Quell 2fast"),
    (3124, "Orrin Vask", "4ever", False, "Orrin Vask 4ever"),
    (3125, "Tamsin Brole", "007bond", False, "Tamsin Brole 007bond"),
    # Accounts named after their tools, and outsiders whose logins are inflected words.
    (3126, "Jenkins CI", "jenkins", False, ""),
    (3127, "GitLab Runner", "gitlab", False, ""),
    (3128, "Grafana Alerts", "grafana", False, ""),
    (3129, "SonarQube Bot", "sonar", False, ""),
    (3131, "Ysolde Brankwith", "builds", False, "Ysolde Brankwith builds BUILDS"),
    (3132, "Quenby Vardall", "guides", False, "Quenby Vardall guides GUIDES"),
    (3133, "Tadeusz Wrzosowski", "zadania", False,
     "Tadeusz Tadeusza Tadeuszowi Tadeuszem Wrzosowski Wrzosowskiego Wrzosowskiemu Wrzosowskim zadania ZADANIA"),
]
# The logins of people outside the team that are words: bare, such a login
# shows its bearer only in a login place.
OUTSIDER_WORD_LOGINS = {"pola", "kot", "lis", "rose", "will", "may", "sue", "sam", "maj", "dom", "alpha",
                        "builds", "guides", "zadania"}
# Accounts' logins, words or tools' names: the same, as no person's.
ACCOUNT_WORD_LOGINS = {"backup", "deploy", "jenkins", "gitlab", "grafana", "sonar"}
# Word-login tickets: the person, the language of their name sentences, and
# the forms these take ({F} {Fg} {Fd} {Fi} {S} {Sg} as above).
WORD_CENSUS = [
    (3101, "en", "Mayra - - - Quintana -"), (3102, "en", "Susan - - - Whitlock -"),
    (3106, "en", "Alphonse - - - Hartigan -"), (3017, "en", "Will - - - Parker -"),
    (3015, "en", "Rose - - - Baker -"),
    (3103, "pl", "Samuel Samuela Samuelowi Samuelem Ostrowski Ostrowskiego"),
    (3104, "pl", "Mariusz Mariusza Mariuszowi Mariuszem Ajdukiewicz Ajdukiewicza"),
    (3105, "pl", "Dominik Dominika Dominikowi Dominikiem Olszewski Olszewskiego"),
    (3011, "pl", "Pola Poli Poli Polą Kamińska Kamińskiej"),
    (3021, "pl", "Paweł Pawła Pawłowi Pawłem Kot Kota"),
    (3022, "pl", "Adam Adama Adamowi Adamem Lis Lisa"),
    (3121, "en", "Backup - - - Server -"), (3122, "en", "Deploy - - - Server -"),
    (3126, "en", "Jenkins - - - CI -"), (3127, "en", "GitLab - - - Runner -"), (3128, "en", "Grafana - - - Alerts -"),
    (3129, "en", "SonarQube - - - Bot -"), (3131, "en", "Ysolde - - - Brankwith -"),
    (3132, "en", "Quenby - - - Vardall -"),
    (3133, "pl", "Tadeusz Tadeusza Tadeuszowi Tadeuszem Wrzosowski Wrzosowskiego"),
]
WORD_NAMES = {"pl": ["{F} {S} potwierdza termin.", "Zapytaj {Fg} {Sg} o logi.", "Przekazałem {Fd} logi z nocy.",
                     "Rozmawiałem z {Fi} o migracji.", "Bez {Sg} nie ruszymy."],
              "en": ["{F} {S} approved the change.", "Asked {F} about the invoices.", "{S} will check the logs."]}
WORD_LOGIN_PLACES = [
    "@{login} zerknij na to, proszę.", "Thanks @{login}, it works.", "ssh {login}@srv01 nie działa.",
    "Pliki są w /home/{login}/raporty.", "See /Users/{login}/Documents/report.pdf", "Plik leży w C:\\Users\\{login}\\Pulpit.",
    "user: {login}", "login: {login}", "Konto: {login}", "Konta: asowa, {login}", "Account: {login}",
    "Autor: {login}", "Author: {login}", "cc: asowa, {login}", "Kontakt: {login}", "Contact: {login}",
    "Owner: {login}", "Właściciel: {login}", "Assignee: {login}", "Przypisany: {login}", "Reporter: {login}",
    "Zgłaszający: {login}", "sudo -u {login} ./deploy.sh", "su - {login}", "chown {login} /srv/app",
    "Log in as {login} on the server.", "Logged in as {login}, saw the error.", "Sign in as {login} first.",
    "Zaloguj się jako {login} na serwerze.", "Zalogowany jako {login}, widzę błąd.",
    "Zalogowana jako {login}, widzę błąd.",
    # Keys in general form, mail headers, merges, code hosts' links, signatures.
    "Autor commita: {login}", "Osoba kontaktowa: asowa, {login}", "Recenzent: {login}", "Reviewers: {login}",
    "Tester: {login}", "Assigned to: {login}", "Reviewed-by: {login}", "Signed-off-by: {login}",
    "Co-authored-by: {login}", "Od: {login} (przekazane dalej)", "From: {login}", "To: asowa, {login}",
    "Reply-To: {login}", "DW: {login}", "UDW: {login}", "Nadawca: {login}",
    "Merge pull request #7 from {login}/fix-cache", "Profil: https://github.com/{login}",
    "https://github.com/{login}/repo/pull/12", "Zobacz https://gitlab.example.pl/{login}/projekt.",
    "git clone git@github.com:{login}/tools.git", "https://bitbucket.org/{login}",
    "https://forum.example.com/u/{login}/summary", "Strona: https://example.edu/~{login}/",
    "https://gitlab.example.pl/users/{login}/activity", "Pozdrawiam\n-- \n{login}",
    "Dzięki!\n-- \nZespół wdrożeń\n{login}"]
# Sentences where those logins are words: the word must stay.
WORD_KEEP = [("Uzupełnij pola formularza.", "pola"), ("The build will fail tonight.", "will"),
             ("Na zdjęciu jest kot sąsiada.", "kot"), ("W logo jest lis.", "lis"),
             ("The error rate rose again.", "rose"), ("The job may fail tonight.", "may"),
             ("The vendor threatened to sue us.", "sue"), ("Zrobię to sam jutro.", "sam"),
             ("Wdrożenie planujemy na maj.", "maj"), ("Ten dom ma nowy router.", "dom"),
             ("The alpha channel is lost.", "alpha"), ("Run the backup tonight.", "backup"),
             ("We deploy on Fridays.", "deploy"),
             # Beside the places: the words in running text, a link's later segment, an ordinary key.
             ("Reviewed the fix, will merge it.", "will"), ("Merge the fix from will branch", "will"),
             ("See https://github.com/org/will", "will"), ("https://example.com/pola/", "pola"),
             ("Przejdź do: pola formularza.", "pola"), ("Temat: backup bazy", "backup"),
             ("Pozdrawiam\n-- \nI will check it.", "will"),
             # A tool's name where its account signs in with it, and inflected words that are logins.
             ("Jenkins job failed again on main.", "Jenkins"), ("The jenkins user owns the job.", "jenkins"),
             ("Pipeline w GitLabie jest zielony.", "GitLabie"), ("Grafana alerts fired at night.", "Grafana"),
             ("SonarQube and sonar agree.", "sonar"), ("Nightly builds are broken.", "builds"),
             ("Refer to the following guides first.", "guides"), ("Wszystkie zadania są zamknięte.", "zadania")]
# Foreign names in Polish forms, as a team writes them.
FOREIGN = [
    (3111, "Napisane przez Padraiga Bradyego."), (3111, "Padraigowi Bradyemu wyślę łatkę."),
    (3111, "Z Padraigiem Bradym rozmawiałem."), (3111, "Padraig Brady potwierdza termin."),
    (3112, "Napisane przez Randyego Smitha"), (3112, "Randy'ego Smitha"), (3112, "Randy'emu Smithowi podziękuj."),
    (3112, "Rozmawiałem z Randym Smithem."),
    (3113, "Stallmana i MacKenziego wpisz jako autorów."), (3113, "Davidowi MacKenziemu wyślę poprawkę."),
    (3113, "Z Davidem MacKenziem o tym gadałem."), (3114, "Richardowi Stallmanowi odpisz."),
    (3115, "Helmutowi Grohnemu podziękuj za cross-build."), (3115, "Zapytaj Helmuta Grohnego o to."),
    (3115, "Z Helmutem Grohnem ustalone."),
    (3116, "Poproś Mike'a o review."), (3116, "Mike'owi Frysingerowi wyślij logi."),
    (3116, "Z Mikiem Frysingerem ustalone."), (3116, "Bez Frysingera nie ruszymy."),
    (3117, "Wyślij George'owi logi."), (3117, "Zapytaj George'a Lebla o to."), (3117, "Z George'em rozmawiałem."),
    (3118, "Zapytaj Harveya o to."), (3118, "Harveyowi wyślę raport."), (3118, "Z Harveyem Whitcombe'em ustalone."),
]
# Where a text's syntax holds a login: the text before the word ends in one
# of these, or "@" and a letter follow it ("sam@srv01").
LOGIN_KEYS = ("user|login|konto|konta|account|autor|author|cc|kontakt|contact|owner|właściciel|assignee|przypisany|"
              "reporter|zgłaszający")
LOGIN_PLACE = re.compile(r"(?:@|/home/|/Users/|C:\\Users\\|(?<![^\W_])(?:" + LOGIN_KEYS + r")\s*:\s*(?:[\w.-]+\s*,\s*)*|"
                         r"\bsudo\s+-u\s+|\bsu\s+-\s+|\bchown\s+|"
                         r"\b(?:log in|logged in|sign in|zaloguj się|zalogowany|zalogowana)\s+(?:as|jako)\s+)$",
                         re.IGNORECASE)
# A merged pull request's fork before "/"; a code host's first segment, a
# profile's path, where the segment ends.
MERGE = re.compile(r"\bmerge pull request #\d+ from $", re.IGNORECASE)
LINK_OWNER = re.compile(r"(?:(?:https?://|(?<![\w./-]))(?:[\w-]+\.)*(?:github\.com|gitlab\.com|bitbucket\.org|"
                        r"codeberg\.org|gitlab\.[\w.-]+)(?::\d+)?/|git@[\w.-]+:|"
                        r"https?://[^\s\"'<>]*/(?:users/|u/|~))$", re.IGNORECASE)
# Role words in their forms: a key with one of them names a person, as its
# last word anywhere, as any word where the key starts a line; mail headers
# start a line; a trailer's key ends in "-by".
ROLE_WORD = re.compile(r"user|users|username|logins?|kont(?:o|a|u|em)|koncie|accounts?|autor\w*|authors?|authored|cc|"
                       r"kontakt\w*|contacts?|owners?|właściciel\w*|osob(?:a|y|ie|ę|ą|o)|osób|person|persons|people|"
                       r"reviewers?|reviewed|recenzen\w*|tester\w*|tested|assignees?|assigned|przypisan\w*|"
                       r"reporter\w*|reported|zgłaszając\w*", re.IGNORECASE)
MAIL_HEADERS = {"from", "to", "cc", "bcc", "reply-to", "sender", "od", "do", "dw", "udw", "kopia", "nadawca",
                "odbiorca", "adresat", "do wiadomości"}
KEY_LIST = re.compile(r"(?:(^|[\n>|#+•-])[ \t*_]*)?((?:[\w-]+[ \t]+){0,3}[\w-]+)[ \t*_]*:[ \t*_]*"
                      r"(?:[\w.@+-]+(?:[ \t]+[A-Z]\w*){0,2}[ \t]*[,;][ \t]*)*$")
# A signature: the login alone on one of the four lines after "-- ".
SIGNATURE = re.compile(r"(?:^|\n)--[ \t]*\n(?:[^\n]*\n){0,3}[ \t*_]*$")


def in_login_place(text, start, end):
    """The word at text[start:end] stands where the text's syntax holds a login, as read by hand."""
    before = text[:start]
    if LOGIN_PLACE.search(before[-40:]) or LOGIN_AFTER.match(text, end):
        return True
    if MERGE.search(before) and text[end:end + 1] == "/":
        return True
    if LINK_OWNER.search(before) and not re.match(r"[\w-]", text[end:end + 1]):
        return True
    key = KEY_LIST.search(before)
    if key:
        words = key.group(2).split()
        line_start = key.group(1) is not None
        if ROLE_WORD.fullmatch(words[-1]) or re.fullmatch(r"[A-Za-z][\w-]*-by", words[-1]):
            return True
        if line_start and (any(ROLE_WORD.fullmatch(w) for w in words) or " ".join(words).lower() in MAIL_HEADERS):
            return True
    return bool(SIGNATURE.search(before) and re.match(r"[ \t*_]*(?:\n|$)", text[end:]))


LOGIN_AFTER = re.compile(r"@[^\W_]")

# Person id (1073 is the generated Tomasz Kowalski, the user), templates, and
# the forms the templates take.
CENSUS = [
    (3001, PL, "Marek Marka Markowi Markiem Wilk Wilka mwilk"),
    (3013, PL, "Marek Marka Markowi Markiem Jabłoński Jabłońskiego marek"),
    (3011, PL, "Pola Poli Poli Polą Kamińska Kamińskiej pola"),
    (3012, PL, "Maja Mai Mai Mają Wójcik Wójcik mwojcik"),
    (3004, PL, "Arek Arka Arkowi Arkiem Wrona Wrony awrona"),
    (1073, PL, "Tomek Tomka Tomkowi Tomkiem Kowalski Kowalskiego tkowalski"),
    (3021, PL, "Paweł Pawła Pawłowi Pawłem Kot Kota kot"),
    (3022, PL, "Adam Adama Adamowi Adamem Lis Lisa lis"),
    (3002, PL, "Wiktoria Wiktorii Wiktorii Wiktorią Orzeł Orła worzel"),
    (3020, PL, "Anna Anny Annie Anną Sowa Sowy asowa"),
    (3017, EN, "Will - - - Parker - will"),
    (3018, EN, "Bill - - - Carter - bcarter"),
    (3015, EN, "Rose - - - Baker - rose"),
    (3014, EN, "Frank - - - Long - flong"),
    (3016, EN, "Jack - - - Miller - jmiller"),
    (3019, EN, "May - - - Fields - mfields"),
    (3003, EN, "William - - - Turner - wturner"),
]

# The cases: cause (0 for controls that nothing gives back), text, the
# forms that must not show, the words that must stay (a mailbox taken for a
# person eats them).
def case(cause, text, hide="", keep="", markup=False):
    return (cause, text, hide.split(), keep.split(), markup)

CASES = [
    # Controls: no rule gives these back, so they show the tool sees a name hidden.
    case(0, "Marek potwierdził wczoraj.", "Marek"), case(0, "Rozmawiałem z Markiem o tym.", "Markiem"),
    case(0, "Pola dzwoniła rano.", "Pola"), case(0, "Will approved it.", "Will"), case(0, "Tomek dzwonił.", "Tomek"),
    case(0, "Pliki wysłała Anna Sowa.", "Anna Sowa"),
    case(1, "Marek nie odpisał na maila.", "Marek"), case(1, "Marek jest na urlopie.", "Marek"),
    case(1, "Marek to sprawdzi.", "Marek"), case(1, "Marek się tym zajmie.", "Marek"),
    case(1, "Marek też to widzi.", "Marek"), case(1, "Marek tylko pytał o termin.", "Marek"),
    case(1, "Marek sobie poradzi.", "Marek"), case(1, "Pola nie może się zalogować.", "Pola"),
    case(1, "Maja już wysłała poprawkę.", "Maja"), case(1, "Maja ten raport zrobi.", "Maja"),
    case(1, "Tomek nie odpisał.", "Tomek"), case(1, "Arek już to poprawia.", "Arek"),
    case(1, "Will also check the logs.", "Will"), case(1, "Bill still waits for the build.", "Bill"),
    case(1, "Frank then asked for a rollback.", "Frank"), case(1, "Rose never got the e-mail.", "Rose"),
    case(1, "Jack only saw it on staging.", "Jack"), case(1, "Frank to check the logs tomorrow.", "Frank"),
    case(1, "Frank always checks twice.", "Frank"), case(1, "Bill as usual was first.", "Bill"),
    case(1, "Jack not here today, ask later.", "Jack"), case(1, "May still has the keys.", "May"),
    case(1, "Marek i Kuba to sprawdzą.", "Marek Kuba"), case(1, "Marek są nowe logi, zerknij.", "Marek"),
    case(1, "Pola 2 razy pytała o to.", "Pola"), case(1, "Will you were right about the cache.", "Will"),
    case(1, "Will the build is green.", "Will"),
    case(2, "Kontakt: asowa, pkot", "asowa pkot"), case(2, "Zaloguj się jako asowa na serwerze.", "asowa"),
    case(2, "ssh marek@srv01 nie działa.", "marek"), case(2, "Pliki są w /home/pola/raporty.", "pola"),
    case(2, "user: kot", "kot"), case(2, "Commit author: rose", "rose"),
    case(2, "Log in as will on the server.", "will"), case(2, "login: lis", "lis"),
    case(3, "Build KOWALSKI_2 nie przeszedł.", "KOWALSKI"), case(3, "Konto WILK_TEST wygasło.", "WILK"),
    case(3, "Login PKOT_ADM jest zablokowany.", "PKOT"), case(3, "Konto MWILK_ADM i mwilk_adm.", "MWILK mwilk"),
    case(3, "Użyj $WILK i $KOT", "WILK KOT"), case(3, "Set $TURNER before the build.", "TURNER"),
    case(3, "$ROSE_BAKER and ROSE_BAKER_2 differ.", "ROSE BAKER"), case(3, "Zmienna $MAREK jest pusta.", "MAREK"),
    case(3, "Konto ASOWA_2 nie działa.", "ASOWA"),
    case(4, "Karol dzwonił, Bieleckiego nie ma.", "Karol Bieleckiego"),
    case(4, "Ewa potwierdziła, Ewie wyślę.", "Ewa Ewie"),
    case(4, "Wiśniewskiego nie ma, z Wiśniewskim pogadam.", "Wiśniewskiego Wiśniewskim"),
    case(4, "Szpaka nie ma.", "Szpaka"), case(4, "Hanna dzwoniła, Hanny nie ma.", "Hanna Hanny"),
    case(4, "Janowi Serwisowi wyślę.", "Janowi Serwisowi"),
    case(4, "Działa na stagingu.", keep="Działa"), case(4, "Internet Mail Extensions", keep="Mail"),
    case(4, "Border Gateway Protocol", keep="Gateway"),
    case(5, "Anna Sowaa potwierdziła.", "Anna"), case(5, "Marek Wilkk potwierdził.", "Marek"),
    case(5, "Beata Zajączkowa potwierdziła.", "Beata"), case(5, "Róża Kowalowa i Róża Kowalówna.", "Róża"),
    case(5, "Wiktorii Orłowej też", "Wiktorii"), case(5, "Hope Littles approved it.", "Hope"),
    # An outsider's or an account's word login in a place its syntax marks, and the same words elsewhere.
    case(6, "Reviewed-by: will", "will"), case(6, "Signed-off-by: backup", "backup"),
    case(6, "Od: pola (przekazane dalej)", "pola"), case(6, "From: deploy", "deploy"),
    case(6, "Autor commita: marek", "marek"), case(6, "Osoba kontaktowa: backup", "backup"),
    case(6, "Merge pull request #7 from will/fix-cache", "will"), case(6, "Merge pull request #9 from deploy/hotfix", "deploy"),
    case(6, "Profil: https://github.com/will", "will"), case(6, "Repo: https://gitlab.example.pl/pola/projekt", "pola"),
    case(6, "https://github.com/backup/scripts", "backup"), case(6, "https://forum.example.com/u/rose/summary", "rose"),
    case(6, "Pozdrawiam\n-- \nkot", "kot"), case(6, "Dzięki!\n-- \ndeploy", "deploy"),
    case(6, "Reviewed the fix, will merge it.", keep="will"), case(6, "Merge the fix from last week.", keep="Merge"),
    case(6, "See https://github.com/org/rose", keep="rose"), case(6, "Przejdź do: pola formularza.", keep="pola"),
    case(6, "Run the backup tonight.", keep="backup"),
    # An outsider's login that begins with a digit.
    case(7, "Thanks @2fast!", "2fast"), case(7, "cc: @4ever, @007bond", "4ever 007bond"),
    case(7, "2fast reviewed it", "2fast"),
    # Text pasted from mail clients, word processors and web pages (cause 8);
    # `markup` cases go into the HTML places as written, not escaped.
    case(8, "Marek\u00a0Wilk potwierdził.", "Marek Wilk"), case(8, "Pisał Ma\u00adrek Wil\u200bk.", "Marek Wilk"),
    case(8, "Konto \uff4d\uff57\uff4f\uff4a\uff43\uff49\uff4b wygasło.", "mwojcik"),
    case(8, "Dzwoniła Pola\u2060 Kami\u0144\u00adska\u200e.", "Pola Kamińska"),
    case(8, "<b>Ma</b>rek Wilk potwierdził.", "Marek Wilk", markup=True),
    case(8, "<strong>Wik</strong>toria <em>Or</em>zeł dzwoniła.", "Wiktoria Orzeł", markup=True),
    case(8, "<span style=\"color:#333\">Anna</span> <span>So</span>wa wysłała pliki.", "Anna Sowa", markup=True),
    case(8, "Marek Jab&#322;o&nacute;ski potwierdził.", "Marek Jabłoński", markup=True),
    case(8, "Pliki wysłała &#65;nna Sowa.", "Anna Sowa", markup=True),
    case(8, "Rozmawiałem z **Ar**kiem Wroną.", "Arkiem Wroną"),
    case(0, "Jadę w\u00a0Warszawie, wracam z\u00a0Krakowa.", keep="Warszawie Krakowa"),
    case(0, "<b>W</b>arszawa i sys\u00adtem działają.", keep="Warszawa system", markup=True),
]
# A tool's or a product's name after a name, in the case Polish gives it
# there and in English: the name must stay hidden, the tool's name must stay
# (Kasia, Marcin, Marta and the Kaczmareks are the generated team's; Ostrowski
# is Samuel Ostrowski of the added people).
CASES += [
    case(9, "Daj Kasi Jirę do sprawdzenia.", "Kasi", "Jirę"),
    case(9, "Pokaż Marcinowi Grafanę z wczoraj.", "Marcinowi", "Grafanę"),
    case(9, "Przypisz Kaczmarkowi Jenkinsa na noc.", "Kaczmarkowi", "Jenkinsa"),
    case(9, "Podeślij Elżbiecie Figmę z makietami.", "Elżbiecie", "Figmę"),
    case(9, "Niech Marta Dockera zrestartuje.", "Marta", "Dockera"),
    case(9, "Marta Redmine odpisała w wątku.", "Marta", "Redmine"),
    case(9, "Ostrowski Jenkins job failed again.", "Ostrowski", "Jenkins"),
    case(9, "Tell Jaworski Grafana shows the spike.", "Jaworski", "Grafana"),
    case(9, "Ask Marcin Jenkins is down again.", "Marcin", "Jenkins"),
    case(9, "Wyślij Jaworskiemu Excela.", "Jaworskiemu", "Excela"),
    case(9, "Powiedz Kasi Teams", "Kasi", "Teams"), case(9, "Kaczmarek Docker image", "Kaczmarek", "Docker"),
]
# A colleague as files and chat name them (cause 10): a first name and
# surname together in lower case, either order, joined by a blank, "-", "_"
# or ".", declined, a diminutive; a surname that is a word, in lower case
# ("daj znać wiśniewskiemu"), beside the same word as the adjective after
# its noun ("powiat dąbrowski"); Markdown's marks inside a name or a login
# (Adam Wiśniewski, Piotr Dąbrowski, Joanna Zielińska, Mateusz and Kamil
# Król, Dorota Wieczorek and Ewa Woźniak are the generated team's).
CASES += [
    case(10, "umowa-wisniewski-adam.pdf", "wisniewski adam"),
    case(10, "zaświadczenie dąbrowski piotr.pdf", "dąbrowski piotr"),
    case(10, "zdjecie_adama_wisniewskiego.jpg", "adama wisniewskiego"),
    case(10, "zielinska-joanna-zaswiadczenie.pdf", "zielinska joanna"),
    case(10, "asia.zielinska.docx i WISNIEWSKI_ADAM.xlsx", "asia zielinska WISNIEWSKI ADAM"),
    case(10, "daj znać wiśniewskiemu", "wiśniewskiemu"), case(10, "dąbrowski ma to zrobić", "dąbrowski"),
    case(10, "król sprawdzi jutro, wieczorek też", "król wieczorek"),
    case(10, "cc @**ewo**zniak i **Ad**am *Wiś*niewski", "ewozniak Adam Wiśniewski"),
    case(10, "Młot kowalski, powiat dąbrowski, w powiecie dąbrowskim.", keep="kowalski dąbrowski dąbrowskim"),
]
# Each tool as nominative, accusative and instrumental, and the shapes above
# with each of them.
TOOLS = [("Jira", "Jirę", "Jirą"), ("Grafana", "Grafanę", "Grafaną"), ("Jenkins", "Jenkinsa", "Jenkinsem"),
         ("Docker", "Dockera", "Dockerem"), ("Kibana", "Kibanę", "Kibaną"), ("Postgres", "Postgresa", "Postgresem"),
         ("Slack", "Slacka", "Slackiem"), ("Figma", "Figmę", "Figmą"), ("GitLab", "GitLaba", "GitLabem"),
         ("Confluence", "Confluence'a", "Confluence'em"), ("Excel", "Excela", "Excelem"),
         ("Kubernetes", "Kubernetesa", "Kubernetesem"), ("Redmine", "Redmine'a", "Redmine'em")]
TOOL_SHAPES = [("Daj {} {} do sprawdzenia.", "Kasi", 1), ("Pokaż {} {} z wczoraj.", "Marcinowi", 1),
               ("Przypisz {} {} na noc.", "Kaczmarkowi", 1), ("Podeślij {} {} z makietami.", "Elżbiecie", 1),
               ("Niech {} {} zrestartuje.", "Marta", 1), ("{} {} się zajmie.", "Marcin", 2),
               ("Wyślij {} {}.", "Jaworskiemu", 1), ("{} {} job failed again.", "Ostrowski", 0),
               ("Tell {} {} shows the spike.", "Jaworski", 0), ("Ask {} {} is down again.", "Marcin", 0)]
for template, name, form in TOOL_SHAPES:
    for tool in TOOLS:
        CASES.append(case("9 tools", template.format(name, tool[form]), name, re.findall(r"[^\W_]+", tool[form])[0]))

# Every word the sentence-start rule accepted (before this was measured)
# after each first name that is a word and each diminutive: the name must
# stay hidden whatever follows ("Marek nie", "Will also", "Pola 2").
FOLLOWERS = ("you we they he she it i this that these those the a an there our your their his her my its not be also "
             "only never always still then as are were have exit return fail work cause contain use nie się to ten ta "
             "te tego tej jest są będą mogą muszą sobie siebie już też tylko plik pliku program proces kod tekst 2").split()
SWEEP_NAMES = "Marek Pola Maja Will Bill Rose Frank Jack May Tomek Arek".split()
for name in SWEEP_NAMES:
    for follower in FOLLOWERS:
        CASES.append(case("1 sweep", f"{name} {follower} (zob. wątek wyżej).", name))

PLACES = ["subject", "desc <p>", "desc <li>", "desc <td>", "teammate's comment", "own comment HTML",
          "own Markdown list item", "own Markdown heading", "own Markdown quote", "note"]
COMMENT_PLACES = PLACES[4:9]

WORD = re.compile(r"[^\W_]+")


INLINE_TAG = re.compile(r"</?(?:b|i|u|em|strong|span|font)(?:\s[^<>]*)?>", re.IGNORECASE)
INVISIBLE = re.compile("[\u00ad\u061c\u180e\u200b-\u200f\u202a-\u202e\u2060-\u2064\u2066-\u2069\ufeff]")


def read(text):
    """The text as a person reads it: references, inline tags, Markdown bold in a word (or beside the "_", "@"
    or "'" that join a login's or a name's parts), invisible characters and full-width forms as what they show."""
    text = INVISIBLE.sub("", INLINE_TAG.sub("", html.unescape(text)))
    text = re.sub(r"(?<=[^\W\d_])\*{1,3}(?=[^\W\d_]|[_'])|(?<=[_@'])\*{1,3}(?=[^\W\d_])", "", text)
    return unicodedata.normalize("NFKC", text).replace("\u02bc", "'")


def words(text):
    return WORD.findall(read(text))


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


# The generated world, and everyone's forms.
subprocess.run([world, "write", root], check=True, stdout=subprocess.DEVNULL)
generated = [json.loads(line) for line in subprocess.run([world, "people"], check=True, capture_output=True,
                                                         text=True).stdout.splitlines()]
forms = collections.defaultdict(set)  # form -> names of its bearers
for p in generated:
    for form in p["first"] + p["surname"] + [p["login"]]:
        forms[form].add(p["name"])
user = next(p for p in generated if p["name"] == "Tomasz Kowalski")
for form in USER_FORMS.split():
    forms[form].add(user["name"])
for pid, name, login, _, own in CAST:
    for form in own.split():
        forms[form].add(name)
names = {p["id"]: p["name"] for p in generated} | {c[0]: c[1] for c in CAST + NEW_CAST}
for pid, _, table in CENSUS:  # the forms the census sentences plant, the login in capitals too
    for form in table.split() + [table.split()[-1].upper()]:
        if form != "-":
            forms[form].add(names[pid])
# The forms by the login-place rule: everyone's, the new people's too, but
# an outsider's word login (and in capitals) only where a login stands.
forms_new = collections.defaultdict(set, {form: set(bearers) for form, bearers in forms.items()})
for pid, name, login, _, own in NEW_CAST:
    for form in own.split() + [login]:
        forms_new[form].add(name)
login_only = collections.defaultdict(set)  # form -> outsiders it names in a login place
for pid, name, login, teammate, _ in CAST + NEW_CAST:
    if not teammate and login in OUTSIDER_WORD_LOGINS | ACCOUNT_WORD_LOGINS:
        for form in (login, login.upper()):
            forms_new[form].discard(name)
            login_only[form].add(name)

with open(os.path.join(data, "cache.json"), encoding="utf-8") as f:
    cache = json.load(f)
with open(os.path.join(data, "team.json"), encoding="utf-8") as f:
    team = json.load(f)
with open(os.path.join(shared, "people.json"), encoding="utf-8") as f:
    people = json.load(f)
with open(os.path.join(shared, "logins.json"), encoding="utf-8") as f:
    logins = json.load(f)

cache["me"] = {"id": user["id"], "login": user["login"], "name": user["name"]}
team["people"].append({"id": user["id"], "name": user["name"], "login": user["login"]})
for pid, name, login, teammate, _ in CAST + NEW_CAST:
    cache["lookups"]["users"][str(pid)] = name
    for project in ("12", "13", "14"):
        cache["lookups"]["members"][project].append(pid)
    people.append({"id": pid, "login": login, "name": name})
    logins[str(pid)] = login
    if teammate:
        team["people"].append({"id": pid, "name": name, "login": login})
# The writers of the planted comments: the team but the user and the new
# teammates, so that the census and case tickets keep their writers.
teammates = [p["id"] for p in team["people"] if p["id"] != user["id"] and p["id"] not in {c[0] for c in NEW_CAST}]


def ticket(id_, subject, description, journals):
    return {"id": id_, "project": {"id": 13, "name": "Billing API"}, "tracker": {"id": 1, "name": "Bug"},
            "status": {"id": 2, "name": "In progress"}, "priority": {"id": 3, "name": "Normalny"},
            "author": {"id": teammates[id_ % len(teammates)], "name": names.get(teammates[id_ % len(teammates)], "")},
            "assigned_to": {"id": user["id"], "name": user["name"]}, "subject": subject,
            "description": description, "due_date": None, "created_on": "2025-11-03T09:00:00Z",
            "updated_on": "2025-12-11T15:00:00Z", "closed_on": None, "journals": journals, "estimated_hours": None}


def journal(id_, by, notes, source, at):
    return {"id": id_, "user": {"id": by, "name": names.get(by, "")}, "notes": notes, "source": source,
            "private_notes": False, "created_on": at, "details": []}


def status_change(id_, by, at):
    return {"id": id_, "user": {"id": by, "name": names.get(by, "")}, "notes": None, "private_notes": False,
            "created_on": at, "details": [{"property": "attr", "name": "status_id", "old_value": "1",
                                           "new_value": "2"}]}


# Census tickets: one per person, every sentence a comment of a teammate.
census_ids = []
for k, (pid, templates, table) in enumerate(CENSUS):
    f, fg, fd, fi, s, sg, login = table.split()
    journals = []
    for j, template in enumerate(templates):
        text = template.format(F=f, Fg=fg, Fd=fd, Fi=fi, S=s, Sg=sg, login=login, LOGIN=login.upper())
        body = html.escape(text, quote=False).replace("\n", "<br>\n")  # a line break as HTML writes it
        notes = f"<ul><li>{body}</li></ul>" if j % 3 == 2 else f"<p>{body}</p>"
        source = f"- {text}" if j % 3 == 2 else text
        journals.append(journal(700000 + k * 100 + j, teammates[(k + j) % len(teammates)], notes, source,
                                f"2025-12-{8 + j % 4:02}T{8 + j % 8:02}:{j % 60:02}:00Z"))
    id_ = 40000 + k
    census_ids.append(id_)
    cache["issues"][str(id_)] = ticket(id_, f"Sprawa zespołu {id_}", "<p>Opis sprawy zespołu.</p>", journals)


def comments_ticket(id_, texts, first_journal):
    """A ticket whose comments are the texts, each of a teammate; its comments' ids are `first_journal` on."""
    journals = []
    for j, text in enumerate(texts):
        body = html.escape(text, quote=False).replace("\n", "<br>\n")  # a line break as HTML writes it
        notes = f"<ul><li>{body}</li></ul>" if j % 3 == 2 else f"<p>{body}</p>"
        source = f"- {text}" if j % 3 == 2 else text
        journals.append(journal(first_journal + j, teammates[(id_ + j) % len(teammates)], notes, source,
                                f"2025-12-{8 + j % 4:02}T{8 + j % 8:02}:{j % 60:02}:00Z"))
    cache["issues"][str(id_)] = ticket(id_, f"Sprawa zespołu {id_}", "<p>Opis sprawy zespołu.</p>", journals)


# Word-login tickets, the ticket of words to keep, foreign-name tickets.
word_texts = {}  # ticket id -> (person id, [(template, text)])
for k, (pid, lang, table) in enumerate(WORD_CENSUS):
    f, fg, fd, fi, s, sg = table.split()
    login = next(c[2] for c in CAST + NEW_CAST if c[0] == pid)
    texts = [(t, t.format(F=f, Fg=fg, Fd=fd, Fi=fi, S=s, Sg=sg)) for t in WORD_NAMES[lang]]
    texts += [(t, t.format(login=login)) for t in WORD_LOGIN_PLACES]
    word_texts[46000 + k] = (pid, texts)
    comments_ticket(46000 + k, [text for _, text in texts], 900000 + k * 100)
KEEP_ID = 46900
comments_ticket(KEEP_ID, [text for text, _ in WORD_KEEP], 950000)
foreign_ids = {}  # ticket id -> person id
for pid in dict.fromkeys(pid for pid, _ in FOREIGN):
    id_ = 47000 + len(foreign_ids)
    foreign_ids[id_] = pid
    comments_ticket(id_, [text for p, text in FOREIGN if p == pid], 960000 + len(foreign_ids) * 100)

# Case tickets: each case in each place.
notes_file = {}
case_tickets = {}  # id -> (case number, place)
for c, (cause, text, hide, keep, markup) in enumerate(CASES):
    # A line break as HTML writes it; `markup` cases stand as written.
    body = (text if markup else html.escape(text, quote=False)).replace("\n", "<br>\n")
    for p, place in enumerate(PLACES):
        id_ = 50000 + c * 10 + p
        case_tickets[id_] = (c, place)
        subject = text if place == "subject" else f"Zgłoszenie testowe {id_}"
        description = {"desc <p>": f"<p>{body}</p>", "desc <li>": f"<ul><li>{body}</li><li>Drugi punkt.</li></ul>",
                       "desc <td>": f"<table><tr><td>{body}</td><td>OK</td></tr></table>"}.get(place,
                                                                                        "<p>Opis zgłoszenia.</p>")
        mate = teammates[(c + p) % len(teammates)]
        journals = [status_change(800000 + id_ * 4, mate, "2025-12-09T09:00:00Z")]
        at = "2025-12-10T10:00:00Z"
        if place == "teammate's comment":
            journals.append(journal(800001 + id_ * 4, mate, f"<p>{body}</p>", text, at))
        elif place == "own comment HTML":
            journals.append(journal(800001 + id_ * 4, user["id"], f"<p>{body}</p>", None, at))
            del journals[-1]["source"]
        elif place == "own Markdown list item":
            journals.append(journal(800001 + id_ * 4, user["id"], f"<ul><li>{body}</li></ul>", f"- {text}", at))
        elif place == "own Markdown heading":
            journals.append(journal(800001 + id_ * 4, user["id"], f"<h2>{body}</h2>", f"## {text}", at))
        elif place == "own Markdown quote":
            journals.append(journal(800001 + id_ * 4, user["id"], f"<blockquote><p>{body}</p></blockquote>",
                                    f"> {text}", at))
        elif place == "note":
            notes_file[str(id_)] = {"text": text, "updatedAt": "2025-12-10T11:00:00Z"}
        cache["issues"][str(id_)] = ticket(id_, subject, description, journals)

with open(os.path.join(data, "cache.json"), "w", encoding="utf-8") as f:
    json.dump(cache, f, ensure_ascii=False, indent=2)
with open(os.path.join(data, "team.json"), "w", encoding="utf-8") as f:
    json.dump(team, f, ensure_ascii=False, indent=2)
with open(os.path.join(shared, "people.json"), "w", encoding="utf-8") as f:
    json.dump(people, f, ensure_ascii=False, indent=2)
with open(os.path.join(shared, "logins.json"), "w", encoding="utf-8") as f:
    json.dump(logins, f, ensure_ascii=False, indent=2)
with open(os.path.join(data, "notes.json"), "w", encoding="utf-8") as f:
    json.dump(notes_file, f, ensure_ascii=False, indent=2)

generated_ids = [int(k) for k in cache["issues"] if int(k) < 40000]
new_ids = set(word_texts) | {KEEP_ID} | set(foreign_ids)
all_ids = sorted(int(k) for k in cache["issues"])


def line(id_, method, params):
    return (json.dumps({"jsonrpc": "2.0", "id": id_, "method": method, "params": params}) + "\n").encode()


MOVED_RANGES = ["thisWeek", "lastWeek", "twoWeeks", "sprint", "previousSprint"]


def run(program):
    """The structured replies of one process: each ticket, my_tickets, moved_this_week of each period (the
    rows of all periods in one list; a period refused counts none)."""
    calls = [line(0, "initialize", {"protocolVersion": "2025-06-18", "capabilities": {},
                                    "clientInfo": {"name": "census", "version": "1"}})]
    for n, id_ in enumerate(all_ids):
        calls.append(line(n + 1, "tools/call", {"name": "ticket", "arguments": {"id": id_}}))
    base = len(all_ids) + 1
    calls.append(line(base, "tools/call", {"name": "my_tickets", "arguments": {}}))
    for k, period in enumerate(MOVED_RANGES):
        calls.append(line(base + 1 + k, "tools/call",
                          {"name": "moved_this_week", "arguments": {"limit": 1000000, "range": period}}))
    out = subprocess.run(["faketime", "2025-12-12 10:00:00", program, "--data", data, "--shared", shared],
                         input=b"".join(calls), capture_output=True, env=dict(os.environ, TZ="Europe/Warsaw"),
                         check=True).stdout
    replies = {}
    for raw in out.splitlines():
        message = json.loads(raw)
        if message.get("id", 0) == 0:
            continue
        result = message.get("result") or {}
        if message["id"] > base:
            replies[message["id"]] = result.get("structuredContent", {}) if not result.get("isError") else {}
            continue
        if result.get("isError") or "structuredContent" not in result:
            sys.exit(f"call {message.get('id')} failed: {raw[:300]!r}")
        replies[message["id"]] = result["structuredContent"]
    tickets = {id_: replies[n + 1] for n, id_ in enumerate(all_ids)}
    moved = {"people": [group for k in range(len(MOVED_RANGES)) for group in replies[base + 1 + k].get("people", [])],
             "this week": replies[base + 1]}
    return tickets, replies[base], moved


def moved_rows(moved):
    """Each ticket row of moved_this_week."""
    for group in moved.get("people", []):
        for value in group.values():
            if isinstance(value, list):
                for row in value:
                    if isinstance(row, dict) and "activity" in row:
                        yield row


def shown(texts, wanted=None):
    """The forms that stand in the texts: of anyone, or of the given list."""
    found = []
    for text in texts:
        for word in words(text):
            if (word in wanted) if wanted is not None else (word in forms):
                found.append(word)
    return found


def shown_by_place(texts):
    """The forms of anyone that stand in the texts, an outsider's word login only in a login place."""
    found = []
    for text in texts:
        text = read(text)
        for m in WORD.finditer(text):
            word = m.group()
            if forms_new.get(word):
                found.append(word)
            elif word in login_only and in_login_place(text, m.start(), m.end()):
                found.append(word)
    return found


def census(tickets, my, moved, ids, top):
    """Comments and fields of the tickets that show a form of anyone: per tool and kind, (read, showing,
    showing only word logins, showing by the login-place rule)."""
    counts = collections.defaultdict(lambda: [0, 0, 0, 0])

    def count(key, texts):
        texts = list(texts)
        hit = shown(texts)
        counts[key][3] += bool(shown_by_place(texts))
        counts[key][0] += 1
        if hit:
            counts[key][1] += 1
            if all(word in WORD_LOGINS for word in hit):
                counts[key][2] += 1
            for word in set(hit):
                top[word] += 1
        return hit

    wanted = set(ids)
    for id_ in ids:
        reply = tickets[id_]
        for comment in reply.get("comments", []):
            count("ticket: comments", strings(comment))
        count("ticket: subject", [reply["ticket"]["subject"]])
        if "comment" in reply["ticket"]:
            count("ticket: latest comment", strings(reply["ticket"]["comment"]))
        if "descriptionHtml" in reply:
            count("ticket: description", [reply["descriptionHtml"]])
        if reply.get("note"):
            count("ticket: note", [reply["note"]])
    for row in my.get("tickets", []):
        if row["id"] in wanted:
            count("my_tickets: row", strings(row))
    for row in moved_rows(moved):
        if row["id"] in wanted:
            for item in row["activity"]:
                if "text" in item:
                    count("moved_this_week, 5 periods: comment", [item["text"]])
            count("moved_this_week, 5 periods: row but comments",
                  strings({k: v for k, v in row.items() if k != "activity"}))
    return counts


def cases(tickets, my, moved):
    """Per case ticket and tool: the forms it still shows and the kept words it lost."""
    my_rows = {row["id"]: row for row in my.get("tickets", [])}
    moved_by_id = {row["id"]: row for row in moved_rows(moved["this week"])}
    out = []  # (case, place, tool, shown forms, lost words)
    for id_, (c, place) in case_tickets.items():
        _, text, hide, keep, _ = CASES[c]
        reply = tickets[id_]
        # Whether the reply holds the place at all (the level metadata keeps
        # every text but the subject home).
        there = {"subject": True, "note": "note" in reply}
        for key in ("desc <p>", "desc <li>", "desc <td>"):
            there[key] = "descriptionHtml" in reply
        for key in COMMENT_PLACES:
            there[key] = bool(reply.get("comments"))
        views = [("ticket", list(strings(reply)), there[place])]
        if place == "subject":
            views.append(("my_tickets", list(strings(my_rows.get(id_, {}))), id_ in my_rows))
        if place == "subject" or place in COMMENT_PLACES:
            row = moved_by_id.get(id_, {})
            held = row != {} and (place == "subject" or any("text" in item for item in row.get("activity", [])))
            views.append(("moved_this_week", list(strings(row)), held))
        for tool, texts, held in views:
            if not held:
                continue
            words_there = {w for t in texts for w in words(t)}
            lost = [w for w in keep if w not in words_there]
            out.append((c, place, tool, sorted(set(shown(texts, set(hide)))), lost))
    return out


def comments_of(reply, first_journal, count):
    """The comments of a reply in the order of their texts (by their ids), None for one not read back."""
    by_id = {c.get("id"): c for c in reply.get("comments", [])}
    return [by_id.get(first_journal + j) for j in range(count)]


def comment_text(comment):
    return (comment.get("markdown") or comment.get("html") or "") if comment else ""


def report_new_parts(tickets):
    """The word-login, words-to-keep and foreign-name tickets, read back with `ticket`."""
    rows = collections.defaultdict(lambda: [0, 0])  # sentence -> people it shows, people
    showing = []
    unread = 0  # comments the level does not give back
    for id_, (pid, texts) in word_texts.items():
        comments = comments_of(tickets[id_], 900000 + (id_ - 46000) * 100, len(texts))
        for (template, text), comment in zip(texts, comments):
            if comment is None:
                unread += 1
                continue
            hit = shown_by_place(strings(comment))
            rows[template][1] += 1
            rows[template][0] += bool(hit)
            if hit:
                showing.append((pid, text, comment_text(comment)[:80], sorted(set(hit))))
    total = sum(m for _, m in rows.values())
    print(f"\nword-login tickets: people outside the team whose logins are words ({len(word_texts)}), "
          f"comments showing someone by the login-place rule: {len(showing)} of {total} (not given back: {unread})")
    print("  by sentence, people it shows of those it names: " +
          "; ".join(f"{t!r} {n}/{m}" for t, (n, m) in rows.items()))
    for pid, text, reply, hit in showing:
        print(f"    {names[pid]}: {text!r} -> {reply!r} shows {' '.join(hit)}")
    kept = [words(comment_text(c)) for c in comments_of(tickets[KEEP_ID], 950000, len(WORD_KEEP)) if c]
    lost = [(text, word) for (text, word), got in zip(WORD_KEEP, kept) if word not in got]
    print(f"  words that are those logins, kept: {len(kept) - len(lost)} of {len(kept)} given back" +
          ("; lost: " + "; ".join(f"{word} in {text!r}" for text, word in lost) if lost else ""))
    foreign = []
    for k, (id_, pid) in enumerate(foreign_ids.items()):
        texts = [t for p, t in FOREIGN if p == pid]
        foreign += zip([pid] * len(texts), texts, comments_of(tickets[id_], 960000 + (k + 1) * 100, len(texts)))
    unread = sum(1 for _, _, comment in foreign if comment is None)
    foreign = [f for f in foreign if f[2] is not None]
    shows = [(pid, text, comment, sorted(set(shown_by_place(strings(comment))))) for pid, text, comment in foreign]
    shows = [s for s in shows if s[3]]
    teammate = {c[0]: c[3] for c in NEW_CAST}
    print(f"\nforeign-name tickets: names in Polish forms, comments showing someone: {len(shows)} of {len(foreign)} "
          f"(not given back: {unread})")
    for pid, text, comment, hit in shows:
        print(f"    {names[pid]} ({'teammate' if teammate[pid] else 'outsider'}): {text!r} -> "
              f"{comment_text(comment)[:80]!r} shows {' '.join(hit)}")


print(f"census folders: {len(generated)} generated people + {len(CAST)} of the cast, user {user['name']}; "
      f"{len(generated_ids)} generated tickets, {len(census_ids)} census tickets, {len(case_tickets)} case tickets "
      f"({len(CASES)} cases x {len(PLACES)} places); added {len(NEW_CAST)} people, {len(word_texts)} word-login "
      f"tickets, a ticket of words to keep, {len(foreign_ids)} foreign-name tickets")
for program in programs:
    for level in levels:
        for name in ("pseudonyms.json", "pseudonyms.lock"):
            if os.path.exists(os.path.join(data, name)):
                os.remove(os.path.join(data, name))
        with open(os.path.join(data, "agents.json"), "w") as f:
            f.write(json.dumps({"level": level}))
        tickets, my, moved = run(program)
        for id_ in os.environ.get("DUMP", "").split():
            print(json.dumps(tickets[int(id_)], ensure_ascii=False, indent=1))
        print(f"\n## {program} at {level}")
        for title, ids in (("generated team", generated_ids), ("census tickets", census_ids)):
            top = collections.Counter()
            counts = census(tickets, my, moved, ids, top)
            print(f"\n{title}: read / showing a form of someone the cache names / of them showing only "
                  f"a login that is a lower-case word ({' '.join(sorted(WORD_LOGINS))}) / showing a form by "
                  f"the login-place rule")
            for key in sorted(counts):
                print(f"  {key:45} {counts[key][0]:7} {counts[key][1]:7} {counts[key][2]:7} {counts[key][3]:7}")
            if top:
                print("  forms seen most: " + ", ".join(f"{w} {n} ({'/'.join(sorted(forms[w]))[:60]})"
                                                        for w, n in top.most_common(15)))
        shapes = collections.defaultdict(lambda: [0, 0])  # census sentence -> people it shows, people
        for k, (pid, templates, _) in enumerate(CENSUS):
            for template, comment in zip(templates, tickets[40000 + k].get("comments", [])):
                shapes[template][1] += 1
                shapes[template][0] += bool(shown(strings(comment)))
        if shapes:
            print("  census sentences, in how many of the people they name they show someone: " +
                  "; ".join(f"{t!r} {n}/{m}" for t, (n, m) in shapes.items()))
        results = cases(tickets, my, moved)
        by_cause = collections.defaultdict(lambda: [0, 0])
        by_place = collections.defaultdict(lambda: [0, 0, 0, 0])
        eaten = []
        for c, place, tool, hit, lost in results:
            cause = CASES[c][0]
            if CASES[c][2]:
                column = 2 if cause == "1 sweep" else 0
                by_cause[cause][0] += 1
                if cause == 0:
                    continue
                by_place[(tool, place)][column] += 1
                if hit:
                    by_cause[cause][1] += 1
                    by_place[(tool, place)][column + 1] += 1
            if lost:
                eaten.append((c, place, tool, lost))
        print(f"\ncases showing a person (case x place x tool read back; {len(CASES)} cases, "
              f"{sum(1 for c in CASES if c[2])} with someone to hide, {sum(1 for c in CASES if c[0] == '1 sweep')} "
              f"of them the sweep)")
        for cause in sorted(by_cause, key=str):
            label = "controls (cause 0)" if cause == 0 else f"cause {cause}"
            print(f"  {label}: {by_cause[cause][1]} of {by_cause[cause][0]}")
        total = [sum(v[0] for k, v in by_cause.items() if k != 0), sum(v[1] for k, v in by_cause.items() if k != 0)]
        print(f"  all but the controls: {total[1]} of {total[0]}")
        print("  by place: the issues' cases (causes 1-10), then the sweep")
        for (tool, place), (n, hits, n_sweep, hits_sweep) in sorted(by_place.items()):
            print(f"    {tool:16} {place:24} {hits:4} of {n:4}   {hits_sweep:4} of {n_sweep:4}")
        per_case = collections.defaultdict(list)
        for c, place, tool, hit, lost in results:
            if hit:
                per_case[c].append(f"{tool}/{place}")
        print("  cases that show someone (places where they do):")
        for c in sorted(per_case):
            cause, text, hide, _, _ = CASES[c]
            if cause == "1 sweep":
                continue
            print(f"    [{cause}] {text!r} hide {' '.join(hide)}: {len(per_case[c])} places")
        sweep = collections.defaultdict(list)
        for c in per_case:
            if CASES[c][0] == "1 sweep":
                name, follower = CASES[c][1].split()[:2]
                sweep[follower].append(name)
        print(f"  sweep: followers after which a name shows somewhere ({len(sweep)} of {len(FOLLOWERS)}): " +
              ", ".join(f"{f} ({len(sweep[f])} names)" for f in FOLLOWERS if f in sweep))
        print("  sweep: followers after which every name stays hidden: " +
              " ".join(f for f in FOLLOWERS if f not in sweep))
        hidden = [c for c in range(len(CASES)) if CASES[c][2] and c not in per_case and CASES[c][0] != "1 sweep"]
        print("  cases hidden everywhere: " + "; ".join(repr(CASES[c][1]) for c in hidden))
        lost_cases = collections.defaultdict(list)
        for c, place, tool, lost in eaten:
            lost_cases[c].append(f"{tool}/{place}")
        print(f"  ordinary words masked (mailbox cases): {len(eaten)} case places")
        for c in sorted(lost_cases):
            print(f"    {CASES[c][1]!r} keeps {' '.join(CASES[c][3])}: lost in {len(lost_cases[c])} places")
        report_new_parts(tickets)
PY

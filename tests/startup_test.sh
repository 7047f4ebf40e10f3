#!/bin/sh
# The program started with each kind of argument: what it prints, its exit status, that a
# refused path creates nothing, and that an accepted one starts the window (still running
# when the time is up). Usage: startup_test.sh PROGRAM
set -u

program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# refused NAME PATTERN ARG...: exit status 2, the pattern on standard error, nothing on
# standard output, nothing new in $work.
refused() {
    name=$1 pattern=$2
    shift 2
    before=$(find "$work" | sort)
    "$program" "$@" >"$work.out" 2>"$work.err"
    status=$?
    [ "$status" -eq 2 ] || fail "$name: exit status $status, expected 2"
    grep -q -- "$pattern" "$work.err" || fail "$name: standard error was '$(cat "$work.err")'"
    [ ! -s "$work.out" ] || fail "$name: printed '$(cat "$work.out")' to standard output"
    [ "$(find "$work" | sort)" = "$before" ] || fail "$name: created files"
}

# starts NAME ARG...: the window comes up and stays up; nothing is written beside the register
# before the user opens it.
starts() {
    name=$1
    shift
    timeout 3 "$program" "$@" >/dev/null 2>"$work.err"
    status=$?
    [ "$status" -eq 124 ] || fail "$name: ended with status $status: $(cat "$work.err")"
}

"$program" --help >"$work.out" 2>"$work.err"
[ $? -eq 0 ] || fail "--help: exit status not 0"
grep -q 'Usage: orvel \[FOLDER | FILE\]' "$work.out" || fail "--help: no usage on standard output"
[ ! -s "$work.err" ] || fail "--help: wrote to standard error"

"$program" --version >"$work.out" 2>"$work.err"
[ $? -eq 0 ] || fail "--version: exit status not 0"
grep -qx 'orvel [0-9][0-9.]*' "$work.out" || fail "--version: printed '$(cat "$work.out")'"

plain=$work/office
spaced="$work/Папка инспектора 2026"
mkdir "$plain" "$spaced"
printf 'ВАЗ белый А123ВС 77 2008 Иванов Иван Ул. Ленина 5\r\n' | iconv -f UTF-8 -t CP1251 \
    >"$plain/baza.txt"
cp "$plain/baza.txt" "$spaced/baza.txt"
printf 'x' >"$plain/notes.txt"

refused "missing path" "$work/absent: No such file or directory" "$work/absent"
refused "missing baza.txt" "No such file or directory" "$work/empty/baza.txt"
refused "file of another name" 'not a folder, and not a register file named "baza.txt"' \
    "$plain/notes.txt"
refused "two paths" "one folder or file only" "$plain" "$spaced"
refused "unknown option" "unknown option" --frobnicate
refused "server without its connection" "a connection string, URI or service name is wanted" \
    --server
refused "server beside a folder" "takes its connection alone" --server "dbname=x" "$plain"

# A server that is not there: a clear message, status 1, nothing created; the password in the
# connection string is not repeated.
before=$(find "$work" | sort)
"$program" --init-server "host=$work/no-server dbname=x password=secret-word" \
    >"$work.out" 2>"$work.err"
status=$?
[ "$status" -eq 1 ] || fail "--init-server without a server: exit status $status, expected 1"
grep -q "server" "$work.err" || fail "--init-server: standard error was '$(cat "$work.err")'"
! grep -q "secret-word" "$work.out" "$work.err" || fail "--init-server printed the password"
[ "$(find "$work" | sort)" = "$before" ] || fail "--init-server without a server created files"

if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    locked=$work/locked
    mkdir -m 700 "$locked"
    chmod 755 "$work"
    setpriv --reuid=65534 --regid=65534 --clear-groups "$program" "$locked" \
        >"$work.out" 2>"$work.err"
    status=$?
    [ "$status" -eq 2 ] || fail "unreadable folder: exit status $status, expected 2"
    grep -q "$locked: Permission denied" "$work.err" ||
        fail "unreadable folder: standard error was '$(cat "$work.err")'"
else
    locked=$work/locked
    mkdir -m 000 "$locked"
    refused "unreadable folder" "Permission denied" "$locked"
fi

starts "folder" "$plain"
starts "baza.txt" "$plain/baza.txt"
starts "folder with blanks and Cyrillic letters" "$spaced"
starts "its baza.txt" "$spaced/baza.txt"
cd "$plain" && starts "no argument in the register's folder"
cd /
[ ! -e "$plain/typefile" ] && [ ! -e "$spaced/typefile" ] || fail "a start wrote a typefile"

[ "$failures" -eq 0 ] || exit 1
echo "start-up: all cases passed"

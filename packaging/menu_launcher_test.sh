#!/bin/sh
# The menu launcher: the folder it starts the program in, and that it never touches an
# existing register; given a path, that it hands the path on untouched. The program is
# replaced by a script that prints where it was started and its arguments. Then the desktop
# entry: valid, and passing the chosen file or folder to the launcher.
# Usage: menu_launcher_test.sh orvel-menu.in org.orvel.Orvel.desktop.in
set -eu

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
launcher=$work/orvel-menu
program=$work/program
printf '#!/bin/sh\npwd\nfor a in "$@"; do printf "arg:%%s\\n" "$a"; done\n' >"$program"
chmod +x "$program"
sed "s|@ORVEL_PROGRAM@|$program|" "$1" >"$launcher"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# launch HOME [XDG_DATA_HOME [PATH]]: runs the launcher from $work with a minimal environment
# and prints the program's working folder and arguments; the exit status is the launcher's.
launch() {
    if [ $# -ge 3 ]; then
        (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$1" XDG_DATA_HOME="$2" sh "$launcher" "$3")
    elif [ $# -ge 2 ]; then
        (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$1" XDG_DATA_HOME="$2" sh "$launcher")
    else
        (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$1" sh "$launcher")
    fi
}

# expect_fresh_folder NAME OUTPUT FOLDER: a new private folder with an empty register.
expect_fresh_folder() {
    [ "$2" = "$3" ] || fail "$1: started in '$2', expected '$3'"
    [ "$(stat -c %a "$3")" = 700 ] || fail "$1: folder mode $(stat -c %a "$3"), expected 700"
    { [ -f "$3/baza.txt" ] && [ ! -s "$3/baza.txt" ]; } || fail "$1: no empty baza.txt"
}

name="no XDG_DATA_HOME, blank in the home path"
home="$work/home one"
mkdir -p "$home"
out=$(launch "$home") || fail "$name: launcher failed"
expect_fresh_folder "$name" "$out" "$home/.local/share/orvel"

name="absolute XDG_DATA_HOME"
out=$(launch "$work/home2" "$work/xdg") || fail "$name: launcher failed"
expect_fresh_folder "$name" "$out" "$work/xdg/orvel"

name="relative XDG_DATA_HOME is ignored"
out=$(launch "$work/home3" "relative") || fail "$name: launcher failed"
expect_fresh_folder "$name" "$out" "$work/home3/.local/share/orvel"
[ ! -e "$work/relative" ] || fail "$name: created a folder relative to the current one"

name="existing register and folder left as they are"
folder=$work/keep/orvel
mkdir -p "$folder"
chmod 755 "$folder"
printf 'VAZ \344\345\353\373\351 A123BC 77 2024 \310\342\340\355\356\342 \310\342\340\355 \312\356\354\r\n' \
    >"$folder/baza.txt"
printf 'record' >"$folder/typefile"
cp "$folder/baza.txt" "$work/baza.before"
cp "$folder/typefile" "$work/typefile.before"
out=$(launch "$work/home4" "$work/keep") || fail "$name: launcher failed"
[ "$out" = "$folder" ] || fail "$name: started in '$out'"
cmp -s "$folder/baza.txt" "$work/baza.before" || fail "$name: baza.txt changed"
cmp -s "$folder/typefile" "$work/typefile.before" || fail "$name: typefile changed"
[ "$(stat -c %a "$folder")" = 755 ] || fail "$name: folder mode changed"

name="dangling symbolic link named baza.txt is not followed"
folder=$work/link/orvel
mkdir -p "$folder"
ln -s "$work/elsewhere.txt" "$folder/baza.txt"
out=$(launch "$work/home5" "$work/link") || fail "$name: launcher failed"
[ ! -e "$work/elsewhere.txt" ] || fail "$name: created the link's target"

name="data folder name taken by a file"
mkdir -p "$work/taken"
printf 'x' >"$work/taken/orvel"
if out=$(launch "$work/home6" "$work/taken" 2>/dev/null); then
    fail "$name: launcher succeeded"
fi
[ -z "$out" ] || fail "$name: program started in '$out'"

name="a folder given, as by Open with"
register="$work/Папка инспектора/baza.txt"
mkdir -p "$work/Папка инспектора"
: >"$register"
out=$(launch "$work/home7" "$work/xdg7" "$register") || fail "$name: launcher failed"
expected=$(printf '%s\narg:%s' "$work" "$register")
[ "$out" = "$expected" ] || fail "$name: printed '$out', expected '$expected'"
[ ! -e "$work/xdg7" ] || fail "$name: made the data folder"

name="desktop entry"
entry=$work/org.orvel.Orvel.desktop
sed 's|@ORVEL_LAUNCHER@|/usr/libexec/orvel/orvel-menu|' "$2" >"$entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "/usr/libexec/orvel/orvel-menu %f" ] || fail "$name: Exec=$exec_line"
if command -v desktop-file-validate >/dev/null; then
    validation=$(desktop-file-validate "$entry" 2>&1) || fail "$name: $validation"
    [ -z "$validation" ] || fail "$name: desktop-file-validate says: $validation"
else
    fail "$name: desktop-file-validate is not installed"
fi

[ "$failures" -eq 0 ] || exit 1
echo "menu launcher: all cases passed"

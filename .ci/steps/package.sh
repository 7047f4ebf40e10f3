#!/usr/bin/env bash
# CI: builds the Debian package, unpacks it into a throwaway root and checks what it holds:
# the file list, the desktop entry, the metainfo, the icons and the manual page, lintian, and
# a start of the packaged program through its menu launcher under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."

make package
debs=(build-package/orvel_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one package, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root/pkg"
pkg=$root/pkg
app_id=org.orvel.Orvel
icon_sizes=(16 22 24 32 48 64 128 256)

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

echo "-- file list"
expected=(
    usr/bin/orvel
    usr/libexec/orvel/orvel-menu
    usr/share/applications/$app_id.desktop
    usr/share/metainfo/$app_id.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/orvel.svg
    usr/share/man/man1/orvel.1.gz
    usr/share/doc/orvel/changelog.gz
    usr/share/doc/orvel/copyright
    usr/share/doc/orvel/user-guide.ru.md
    usr/share/orvel/orvel-server.sql
)
for size in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/orvel.png")
done
if ! diff -u <(printf '%s\n' "${expected[@]}" | sort) \
    <(cd "$pkg" && find . ! -type d | sed 's|^\./||' | sort); then
    fail "the package's files differ from the expected list (- expected, + found)"
fi

echo "-- file kinds"
file -b "$pkg/usr/bin/orvel" | grep -q '^ELF .* executable' ||
    fail "usr/bin/orvel is not an executable: $(file -b "$pkg/usr/bin/orvel")"
[ -x "$pkg/usr/bin/orvel" ] && [ -x "$pkg/usr/libexec/orvel/orvel-menu" ] ||
    fail "the program or its launcher is not executable"
for size in "${icon_sizes[@]}"; do
    png=$pkg/usr/share/icons/hicolor/${size}x${size}/apps/orvel.png
    file -b "$png" | grep -q "^PNG image data, $size x $size," ||
        fail "icon ${size}x${size}: $(file -b "$png")"
done
if ! man_warnings=$(man --warnings -l "$pkg/usr/share/man/man1/orvel.1.gz" 2>&1 >/dev/null) ||
    [ -n "$man_warnings" ]; then
    fail "manual page: $man_warnings"
fi
zcat "$pkg/usr/share/man/man1/orvel.1.gz" | grep -q 'baza\.txt' ||
    fail "the manual page does not name baza.txt"

echo "-- desktop entry and metainfo"
desktop=$pkg/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$pkg/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli validate"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "/usr/libexec/orvel/orvel-menu %f" ] || fail "desktop entry runs '$exec_line'"
exec_path=${exec_line% %f}
grep -qx 'Icon=orvel' "$desktop" || fail "desktop entry names another icon"

echo "-- lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

echo "-- start from the menu launcher"
# The launcher names the installed program; here it starts the unpacked one instead.
sed "s|\"/usr/bin/orvel\"|\"$pkg/usr/bin/orvel\"|" "$pkg$exec_path" >"$root/orvel-menu"
grep -q "$pkg/usr/bin/orvel" "$root/orvel-menu" || fail "the launcher does not name /usr/bin/orvel"
mkdir "$root/home"
status=0
HOME=$root/home XDG_DATA_HOME='' timeout 5 xvfb-run -a sh "$root/orvel-menu" || status=$?
# Still running when the time is up (124) means the program started and stayed up.
[ "$status" -eq 124 ] || fail "the program ended with status $status within 5 seconds"
[ -f "$root/home/.local/share/orvel/baza.txt" ] || fail "no register folder was made"

[ "$failures" -eq 0 ] || { echo "$failures package check(s) failed"; exit 1; }
echo "package checks passed: $deb"

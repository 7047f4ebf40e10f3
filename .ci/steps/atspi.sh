#!/usr/bin/env bash
# CI: what a screen reader hears. Starts the program under Xvfb, on a private session bus
# with its own accessibility bus, in a throwaway folder holding the sample register, and
# reads the names of the table's column headers through AT-SPI, as Orca does.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/install-deps.sh

build=build
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target orvel
program=$PWD/$build/src/orvel

work=$(mktemp -d)
mkdir -m 700 "$work/home" "$work/runtime" "$work/register"
cp data/sample/baza.txt "$work/register/"

# Every helper runs in a process group of its own, so that stopping it also stops what it
# started in turn (the accessibility bus and its registry).
groups=()
start() {
    setsid "$@" &
    groups+=("$!")
}
stop_all() {
    local i
    for ((i = ${#groups[@]} - 1; i >= 0; i--)); do
        kill -TERM -- "-${groups[i]}" 2>/dev/null || true
    done
    for ((i = ${#groups[@]} - 1; i >= 0; i--)); do
        wait "${groups[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap stop_all EXIT

# Waits up to the given seconds for a file that a helper writes once it is ready.
wait_for() {
    local file=$1 what=$2 seconds=$3 tenths
    for ((tenths = 0; tenths < seconds * 10; tenths++)); do
        [ -s "$file" ] && return 0
        sleep 0.1
    done
    echo "FAIL: $what did not start within $seconds seconds"
    exit 1
}

# Nothing of the caller's desktop session may leak in.
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime GSETTINGS_BACKEND=memory
export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache

echo "-- Xvfb, session bus, accessibility bus"
start Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log"
wait_for "$work/display" "Xvfb" 10
display=$(head -n1 "$work/display")
DISPLAY=:$display
export DISPLAY
# The number comes as the server starts; its socket may follow a moment later, and a program
# started before it fails with "could not connect to display".
for ((tenths = 0; tenths < 100; tenths++)); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
[ -S "/tmp/.X11-unix/X$display" ] || { echo "FAIL: Xvfb made no socket for display $DISPLAY"; exit 1; }

start dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/dbus.log"
wait_for "$work/bus" "the session bus" 10
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

start /usr/libexec/at-spi-bus-launcher --launch-immediately 2>"$work/atspi.log"

echo "-- the program, with the sample register"
start env -C "$work/register" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
    "$program" >"$work/orvel.log" 2>&1
orvel_pid=${groups[-1]}

echo "-- the table's column headers as AT-SPI reads them"
status=0
timeout 60 /usr/bin/python3 - "$orvel_pid" <<'PY' || status=$?
import sys
import time

import pyatspi

TITLES = ["№", "Модель", "Цвет", "Номер", "Регион", "Дата т.о.", "Фамилия", "Имя", "Адрес"]
pid = int(sys.argv[1])


def find_table():
    """The program's table, once the program has joined the accessibility bus."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return pyatspi.findDescendant(app, lambda a: a.getRole() == pyatspi.ROLE_TABLE)
    return None


deadline = time.monotonic() + 30
table = None
while table is None and time.monotonic() < deadline:
    try:
        table = find_table()
    except Exception as error:  # the program may still be registering
        print("waiting:", error)
    if table is None:
        time.sleep(0.5)
if table is None:
    sys.exit("FAIL: the program's table did not appear on the accessibility bus within 30 s")

cells = table.queryTable()
headers = [cells.getColumnHeader(c).name for c in range(cells.nColumns)]
descriptions = [cells.getColumnDescription(c) for c in range(cells.nColumns)]
print("table:", table.name, "| rows:", cells.nRows, "| columns:", cells.nColumns)
print("column headers:", headers)
print("column descriptions:", descriptions)
failures = []
if headers != TITLES:
    failures.append(f"column headers {headers}, expected the titles {TITLES}")
if descriptions != TITLES:
    failures.append(f"column descriptions {descriptions}, expected the titles {TITLES}")
row_header = cells.getRowHeader(0)
if row_header is not None and row_header.name != "":
    failures.append(f"the title row's header is named {row_header.name!r}, expected no name")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
PY

if [ "$status" -ne 0 ]; then
    [ "$status" -eq 124 ] && echo "FAIL: reading the table through AT-SPI took over 60 seconds"
    kill -0 "$orvel_pid" 2>/dev/null || echo "FAIL: the program is no longer running"
    for log in orvel atspi dbus xvfb; do
        [ -s "$work/$log.log" ] && { echo "--- $log.log"; tail -n 20 "$work/$log.log"; }
    done
    exit 1
fi
echo "screen-reader check passed"

#!/usr/bin/env bash
# CI: what a screen reader hears. Starts the program under Xvfb, on a private session bus
# with its own accessibility bus, in a throwaway folder holding the sample register, and
# reads through AT-SPI, as Orca does, the names of the table's column headers, the silent
# empty status panel and the notification that speaks the commands' confirmations; then, by
# keys, what the find bar says of its result and what the choice boxes tell as they change.
set -euo pipefail
cd "$(dirname "$0")/../.."

source scripts/private-desktop.sh

echo "-- a window manager, which gives the keyboard to the window that opens"
start openbox --sm-disable
sleep 1

echo "-- the program, with the sample register"
start_program "$program"

echo "-- the table's column headers as AT-SPI reads them"
status=0
timeout 60 /usr/bin/python3 - "$orvel_pid" <<'PY' || status=$?
import sys
import time

import pyatspi

TITLES = ["№", "Модель", "Цвет", "Номер", "Регион", "Дата т.о.", "Фамилия", "Имя", "Адрес"]
pid = int(sys.argv[1])


def find_program():
    """The program, once it has joined the accessibility bus, and its table."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app, pyatspi.findDescendant(app, lambda a: a.getRole() == pyatspi.ROLE_TABLE)
    return None, None


deadline = time.monotonic() + 30
table = None
while table is None and time.monotonic() < deadline:
    try:
        app, table = find_program()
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

# The status panels: the third one is empty and must say nothing.
bar = pyatspi.findDescendant(app, lambda a: a.getRole() == pyatspi.ROLE_STATUS_BAR)
panels = pyatspi.findAllDescendants(bar, lambda a: a.getRole() == pyatspi.ROLE_LABEL) if bar else []
print("status panels:", [(p.name, p.description) for p in panels])
if len(panels) != 4:
    failures.append(f"{len(panels)} status panels, expected 4")
elif panels[2].name or panels[2].description:
    failures.append(f"the empty panel reads {panels[2].name!r} / {panels[2].description!r}")

# The confirmations of the commands: an unseen notification, silent until a command is done.
notes = pyatspi.findAllDescendants(app, lambda a: a.getRole() == pyatspi.ROLE_NOTIFICATION)
print("notifications:", [(n.name, n.getState().contains(pyatspi.STATE_SHOWING)) for n in notes])
if len(notes) != 1:
    failures.append(f"{len(notes)} notifications, expected the one of the confirmations")
elif notes[0].name or not notes[0].getState().contains(pyatspi.STATE_SHOWING):
    failures.append("the confirmations' notification is not silent and showing at start")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
PY

if [ "$status" -eq 0 ]; then
    echo "-- by keys: the find bar's spoken count, its two choice boxes, the list of copies, the summary's column choice"
    timeout 120 /usr/bin/python3 .ci/steps/atspi_keys.py "$orvel_pid" || status=$?
fi

if [ "$status" -ne 0 ]; then
    [ "$status" -eq 124 ] && echo "FAIL: a check through AT-SPI took too long"
    kill -0 "$orvel_pid" 2>/dev/null || echo "FAIL: the program is no longer running"
    for log in orvel atspi dbus xvfb; do
        [ -s "$work/$log.log" ] && { echo "--- $log.log"; tail -n 20 "$work/$log.log"; }
    done
    exit 1
fi
echo "screen-reader check passed"

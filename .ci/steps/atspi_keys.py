"""The find bar and the choice boxes as a screen reader hears them, through AT-SPI: keys go
to the program through the X server (xdotool), the events come as Orca gets them. Opens the
register, types into the find bar, waits for the spoken count, walks its two choice boxes by
Down and closes the bar by Escape; then saves twice and walks the list of copies in
"Восстановить из копии…"; then the summary's column choice and its table."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

pid = int(sys.argv[1])
heard = []  # (what, role, name) of every event listened for, in order
failures = []


def on_event(event):
    try:
        source = event.source
        role, name = source.getRole(), source.name
    except Exception:
        return
    if event.type.startswith("object:state-changed:showing") and role == pyatspi.ROLE_NOTIFICATION:
        if event.detail1:
            heard.append(("notification", role, name))
    elif event.type.startswith("object:state-changed:focused") and event.detail1:
        heard.append(("focus", role, name))


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    sys.exit("FAIL: the program is not on the accessibility bus")


def key(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        time.sleep(0.3)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)


def wait_for(what, seconds=5.0):
    """The events heard while waiting, once `what` returns true for one of them."""
    start = len(heard)
    deadline = time.monotonic() + seconds
    context = GLib.main_context_default()
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        if any(what(h) for h in heard[start:]):
            return heard[start:]
        time.sleep(0.05)
    return heard[start:]


def spoken(text):
    return lambda h: h[0] == "notification" and h[2] == text


def focused(role, name):
    return lambda h: h[0] == "focus" and h[1] == role and h[2] == name


def expect(description, events, what):
    if not any(what(h) for h in events):
        failures.append(f"{description}: heard {events}")


def combo_value(box):
    text = box.queryText()
    return text.getText(0, text.characterCount)


pyatspi.Registry.registerEventListener(
    on_event, "object:state-changed:showing", "object:state-changed:focused")
app = program()
window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                        check=True, capture_output=True, text=True).stdout.split()[0]
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)

# Open: the question, Yes; the notice, OK.
key("ctrl+o")
time.sleep(1)
key("Return")
time.sleep(1)
key("Return")
expect("Open", wait_for(spoken("Загружено: 30 записей")), spoken("Загружено: 30 записей"))

key("ctrl+f")
time.sleep(0.5)
type_text("ova")  # Latin letters: the plates' look-alikes never match a surname's "ова"
events = wait_for(spoken("Ничего не найдено"))
expect("the find bar after typing a query nothing matches", events, spoken("Ничего не найдено"))
key("ctrl+a", "BackSpace")
events = wait_for(spoken("Показаны все записи: 30"))
expect("the find bar emptied", events, spoken("Показаны все записи: 30"))
type_text("77")
events = wait_for(lambda h: h[0] == "notification" and h[2].startswith("Найдено: "))
expect("the find bar after a query that matches", events,
       lambda h: h[0] == "notification" and h[2].startswith("Найдено: "))
if len([h for h in events if h[0] == "notification"]) != 1:
    failures.append(f"the count spoken more than once: {events}")

# The choice boxes: named, their value their text, each change told by the item focused.
boxes = pyatspi.findAllDescendants(app, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX)
print("choice boxes:", [(b.name, combo_value(b)) for b in boxes])
names = [b.name for b in boxes]
if names != ["Где искать", "Как искать"]:
    failures.append(f"the find bar's boxes are named {names}")
for tabs, box, first, second in ((1, 0, "Модель", "Цвет"), (1, 1, "Начинается с", "Совпадает")):
    key(*["Tab"] * tabs)
    expect(f"{names[box]} focused", wait_for(focused(pyatspi.ROLE_COMBO_BOX, names[box])),
           focused(pyatspi.ROLE_COMBO_BOX, names[box]))
    for choice in (first, second):
        key("Down")
        expect(f"{names[box]}: Down to {choice}",
               wait_for(focused(pyatspi.ROLE_LIST_ITEM, choice)),
               focused(pyatspi.ROLE_LIST_ITEM, choice))
        if combo_value(boxes[box]) != choice:
            failures.append(f"{names[box]} reads {combo_value(boxes[box])!r}, expected {choice!r}")

key("Escape")
events = wait_for(spoken("Показаны все записи: 30"))
expect("Escape closing the find bar", events, spoken("Показаны все записи: 30"))

# Two Saves, each after a Delete, leave two copies to choose from.
for _ in range(2):
    key("ctrl+d")
    time.sleep(1)
    type_text("1")
    key("Return")
    time.sleep(1)
    key("Return")
    time.sleep(1)
    key("ctrl+s")
    time.sleep(1)
key("F10", "Cyrillic_ka")
prompt = "Копия файла данных baza.txt:"
expect("the restore box's list focused", wait_for(focused(pyatspi.ROLE_COMBO_BOX, prompt)),
       focused(pyatspi.ROLE_COMBO_BOX, prompt))
copies = [b for b in pyatspi.findAllDescendants(app, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX)
          if b.name == prompt]
if len(copies) != 1:
    failures.append(f"{len(copies)} lists of copies named {prompt!r}")
else:
    first = combo_value(copies[0])
    print("the list of copies:", prompt, first)
    if not first.endswith("— записей: 29"):
        failures.append(f"the newest copy reads {first!r}")
    key("Down")
    older = lambda h: h[0] == "focus" and h[1] == pyatspi.ROLE_LIST_ITEM and h[2].endswith(
        "— записей: 30")
    expect("the list of copies: Down to the older copy", wait_for(older), older)
    if not combo_value(copies[0]).endswith("— записей: 30"):
        failures.append(f"the list of copies reads {combo_value(copies[0])!r} after Down")
key("Escape")
time.sleep(1)

# The summary's column choice: each Down heard as the new choice, the recounted table's first
# cell not taking the screen reader's focus away from the box; the table's own Down is heard.
key("alt+Cyrillic_ve")
time.sleep(1)
key("Cyrillic_ve")
expect("the summary's column choice focused", wait_for(focused(pyatspi.ROLE_COMBO_BOX, "Столбец")),
       focused(pyatspi.ROLE_COMBO_BOX, "Столбец"))
for choice in ("Цвет", "Номер"):
    key("Down")
    events = wait_for(lambda h: h[0] == "notification" and h[2].startswith("Записей: "))
    expect(f"Столбец: Down to {choice}", events, focused(pyatspi.ROLE_LIST_ITEM, choice))
    cells = [h for h in events if h[0] == "focus" and h[1] == pyatspi.ROLE_TABLE_CELL]
    if cells:
        failures.append(f"Столбец: Down to {choice} moved the focus to the table: {events}")
key("Tab", "Tab", "Tab")
key("Down")
expect("the summary's table: Down to its second row",
       wait_for(lambda h: h[0] == "focus" and h[1] == pyatspi.ROLE_TABLE_CELL),
       lambda h: h[0] == "focus" and h[1] == pyatspi.ROLE_TABLE_CELL)
key("Escape")

for failure in failures:
    print("FAIL:", failure)
for what, role, name in heard:
    print("heard:", what, role.value_nick if hasattr(role, "value_nick") else role, repr(name))
sys.exit(1 if failures else 0)

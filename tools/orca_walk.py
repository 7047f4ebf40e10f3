"""The clerk's day by keys, with Orca listening; then what Orca spoke after each step.

  orca_walk.py walk STEPS          presses the keys, writes when each step began
  orca_walk.py transcript STEPS ORCA_LOG OUT   writes the Markdown transcript
"""
import datetime
import json
import re
import subprocess
import sys
import time

TAB = ("key", "Tab")
ENTER = ("key", "Return")

# (what the clerk does, keys as the user guide writes them, actions)
STEPS = [
    ("Программа запущена", "—", []),
    ("Открыть файл: вопрос, ответ «Да», сообщение, «OK»", "Ctrl+O, Enter, Enter",
     [("key", "ctrl+o"), ("pause", 2), ENTER, ("pause", 2), ENTER]),
    ("Показать все записи", "Shift+Ctrl+P", [("key", "shift+ctrl+p")]),
    ("Перейти в таблицу и на строку ниже", "Shift+Tab, ↓",
     [("key", "shift+Tab"), ("pause", 1.5), ("key", "Down")]),
    ("Открыть окно «Добавить»", "Ctrl+A", [("key", "ctrl+a")]),
    # Latin letters and digits only: xdotool types other letters through a key it maps for
    # the moment, which a program that reads the key late takes for another one.
    ("Заполнить восемь полей", "текст, Tab ×8",
     [("type", "LADA-2110"), TAB, ("type", "Belyj"), TAB, ("type", "N001NN"), TAB,
      ("type", "77"), TAB, ("type", "2012"), TAB, ("type", "Smirnov"), TAB,
      ("type", "Oleg"), TAB, ("type", "Sadovaya 3"), TAB]),
    ("Нажать «Добавить»", "Enter", [ENTER]),
    ("Окно «Изменить» без номера записи: Tab, сообщение, «OK»", "Ctrl+E, Tab, Enter",
     [("key", "ctrl+e"), ("pause", 2), TAB, ("pause", 2), ENTER]),
    ("Закрыть окно «Изменить» клавишей Escape", "Escape", [("key", "Escape")]),
    ("Окно «Изменить»: номер 31, Tab", "Ctrl+E, 31, Tab",
     [("key", "ctrl+e"), ("pause", 2), ("type", "31"), TAB]),
    ("Изменить модель и нажать «Изменить»", "текст, Tab ×8, Enter",
     [("type", "LADA-2111")] + [TAB] * 8 + [ENTER]),
    ("Сообщение «Запись изменена»: «OK»", "Enter", [ENTER]),
    ("Удалить запись 31: номер, «OK», ответ «Да»", "Ctrl+D, 31, Enter, Enter",
     [("key", "ctrl+d"), ("pause", 2), ("type", "31"), ENTER, ("pause", 2), ENTER]),
    ("Открыть окно «Поиск»", "F1", [("key", "F1")]),
    ("Искать регион 50: значение, флажок, кнопка «Поиск»", "Tab ×3, текст, Tab ×5, пробел, Tab ×2",
     [TAB] * 3 + [("type", "50")] + [TAB] * 5 + [("key", "space")] + [TAB] * 2),
    ("Нажать «Поиск»", "Enter", [ENTER]),
    ("Показать все записи", "Shift+Ctrl+P", [("key", "shift+ctrl+p")]),
    ("Открыть окно «Сортировка»", "F2", [("key", "F2")]),
    ("Выбрать «Фамилии владельца» и перейти к кнопке «Сортировать»", "↑, пробел, Tab",
     [("key", "Up"), ("pause", 1.5), ("key", "space"), ("pause", 1.5), TAB]),
    ("Нажать «Сортировать»", "Enter", [ENTER]),
    ("Сохранить", "Ctrl+S", [("key", "ctrl+s")]),
    ("Открыть меню клавишей F10 и закрыть", "F10, Escape",
     [("key", "F10"), ("pause", 2), ("key", "Escape")]),
    ("Открыть меню «Учет» клавишами Alt+У и закрыть", "Alt+У, Escape",
     [("key", "alt+Cyrillic_u"), ("pause", 2), ("key", "Escape")]),
    ("Найти: «77»", "Ctrl+F, текст", [("key", "ctrl+f"), ("pause", 1.5), ("type", "77")]),
    ("Где искать: Tab, ↓ ×2", "Tab, ↓, ↓",
     [TAB, ("pause", 1.5), ("key", "Down"), ("pause", 1.5), ("key", "Down")]),
    ("Как искать: Tab, ↓", "Tab, ↓", [TAB, ("pause", 1.5), ("key", "Down")]),
    ("Закрыть поиск клавишей Escape", "Escape", [("key", "Escape")]),
    ("Сводка: меню «Выполнить», «Сводка…»", "Alt+В, в",
     [("key", "alt+Cyrillic_ve"), ("pause", 1.5), ("key", "Cyrillic_ve")]),
    ("Столбец сводки: ↓ ×3 (регион)", "↓, ↓, ↓",
     [("key", "Down"), ("pause", 1.5), ("key", "Down"), ("pause", 1.5), ("key", "Down")]),
    ("В таблицу сводки и на строку ниже", "Tab ×3, ↓",
     [TAB, ("pause", 1.5), TAB, ("pause", 1.5), TAB, ("pause", 1.5), ("key", "Down")]),
    ("Экспорт сводки: «Экспорт…», имя файла svodka.csv", "Alt+Э, Ctrl+A, текст, Enter",
     [("key", "alt+Cyrillic_e"), ("pause", 3), ("key", "ctrl+a"), ("type", "svodka.csv"),
      ENTER]),
    ("Закрыть сводку клавишей Escape", "Escape", [("key", "Escape")]),
    ("Повторы номеров: меню «Выполнить», «Повторы номеров», «OK»", "Alt+В, т, Enter",
     [("key", "alt+Cyrillic_ve"), ("pause", 1.5), ("key", "Cyrillic_te"), ("pause", 3), ENTER]),
    ("Показать все записи, Enter на строке заголовков", "Shift+Ctrl+P, Enter",
     [("key", "shift+ctrl+p"), ("pause", 1.5), ("key", "ctrl+Home"), ("pause", 1.5), ENTER]),
    ("На запись ниже, Enter: окно «Изменить» с этой записью", "↓, Enter",
     [("key", "Down"), ("pause", 1.5), ENTER]),
    ("Закрыть окно «Изменить» клавишей Escape", "Escape", [("key", "Escape")]),
    ("Delete на записи: вопрос, отказ", "Delete, Escape",
     [("key", "Delete"), ("pause", 3), ("key", "Escape")]),
    ("Окно «Добавить»: номер «krasny», проверка; Escape", "Ctrl+A, текст, Tab ×2, текст, Escape",
     [("key", "ctrl+a"), ("pause", 2), ("type", "LADA"), TAB, ("type", "Belyj"), TAB,
      ("type", "krasny"), ("pause", 3), ("key", "Escape")]),
    ("Исходный вид: меню «Вид», «Исходный вид»", "Alt+И, и",
     [("key", "alt+Cyrillic_i"), ("pause", 1.5), ("key", "Cyrillic_i")]),
    ("Экспорт в PDF: меню «Файл», «Экспорт в PDF…», имя файла как предложено", "F10, р, Enter",
     [("key", "F10"), ("pause", 1.5), ("key", "Cyrillic_er"), ("pause", 3), ENTER]),
    ("Экспорт в CSV: меню «Файл», «Экспорт…», имя файла как предложено", "F10, э, Enter",
     [("key", "F10"), ("pause", 1.5), ("key", "Cyrillic_e"), ("pause", 3), ENTER]),
    ("Печать: меню «Файл», «Печать…», кнопки просмотра", "F10, ч, Tab ×3",
     [("key", "F10"), ("pause", 1.5), ("key", "Cyrillic_che"), ("pause", 3), TAB, TAB, TAB]),
    ("Просмотр: на страницу ниже, Ctrl+P, закрыть окно печати и просмотр", "Page Down, Ctrl+P, "
     "Escape, Escape",
     [("key", "Next"), ("pause", 1.5), ("key", "ctrl+p"), ("pause", 3), ("key", "Escape"),
      ("pause", 2), ("key", "Escape")]),
    ("Удалить запись 1: номер, «OK», ответ «Да»", "Ctrl+D, 1, Enter, Enter",
     [("key", "ctrl+d"), ("pause", 2), ("type", "1"), ENTER, ("pause", 2), ENTER]),
    ("Сохранить ещё раз: теперь есть две копии", "Ctrl+S", [("key", "ctrl+s")]),
    ("Восстановить из копии: выбрать стрелкой вторую копию, «OK»", "F10, к, ↓, Enter",
     [("key", "F10"), ("pause", 1.5), ("key", "Cyrillic_ka"), ("pause", 3), ("key", "Down"),
      ("pause", 2), ENTER]),
    ("Сообщение о восстановлении: «OK»", "Enter", [ENTER]),
    ("Открыть папку с несохраненными данными: вопрос, отказ", "F10, п, Escape",
     [("key", "F10"), ("pause", 1.5), ("key", "Cyrillic_pe"), ("pause", 3), ("key", "Escape")]),
    ("Выйти с несохраненными данными: вопрос, ответ «Да»", "Ctrl+Q, Enter",
     [("key", "ctrl+q"), ("pause", 2), ENTER]),
]

SETTLE = 4.0  # seconds for Orca to speak after a step


def now():
    return datetime.datetime.now().strftime("%H:%M:%S.%f")


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def walk(steps_file):
    began = []
    for title, keys, actions in STEPS:
        began.append(now())
        print("step:", title, flush=True)
        for kind, what in actions:
            if kind == "key":
                xdotool("key", "--clearmodifiers", what)
                time.sleep(0.7)
            elif kind == "type":
                xdotool("type", "--delay", "120", what)
                time.sleep(0.7)
            else:
                time.sleep(what)
        time.sleep(SETTLE)
    began.append(now())
    with open(steps_file, "w") as f:
        json.dump(began, f)


# The text, then the voice Orca chose for it.
SPOKEN = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)' ?(\{.*)?$")


def transcript(steps_file, log_file, out_file):
    with open(steps_file) as f:
        began = json.load(f)
    spoken = []
    with open(log_file, errors="replace") as f:
        # The log indents the further lines of a text that holds line breaks.
        text = f.read().replace("\n" + " " * 18, " ")
    for line in text.splitlines():
        match = SPOKEN.match(line)
        if match and match.group(2).strip():
            spoken.append((match.group(1), match.group(2)))
    lines = [
        "# Что говорит Orca: день работы с ОРВЕЛ с клавиатуры",
        "",
        "Запись снята программой `tools/orca-walk.sh`: ОРВЕЛ с учебной базой (30 записей)",
        "под Xvfb, Orca 43 с журналом отладки, речь через speech-dispatcher (espeak-ng) в",
        "звуковое устройство ALSA «null». Клавиши нажимает xdotool. После каждого шага — все",
        "фразы, которые Orca передала синтезатору речи (строки `SPEECH OUTPUT` журнала),",
        "в том порядке, в каком она их произнесла. Названия ролей Orca говорит по-английски,",
        "потому что в системе, где снималась запись, нет русской локали. Машина была загружена",
        "другими задачами, и Orca (с подробным журналом) отставала от клавиш: фраза иногда попадает",
        "под следующий шаг. Подтверждение после закрытия малого окна программа нарочно передаёт",
        "через секунду, когда Orca уже сказала, куда вернулся фокус; строка поиска называет",
        "число найденных записей через полсекунды после последней клавиши.",
        "",
    ]
    for n, (title, keys, _) in enumerate(STEPS):
        start, end = began[n], began[n + 1]
        lines.append(f"## {n + 1}. {title}")
        lines.append("")
        lines.append(f"Клавиши: {keys}")
        lines.append("")
        said = [text for when, text in spoken if start <= when < end]
        lines.extend(f"- «{text}»" for text in said)
        if not said:
            lines.append("- (ничего)")
        lines.append("")
    with open(out_file, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    if sys.argv[1] == "walk":
        walk(sys.argv[2])
    else:
        transcript(sys.argv[2], sys.argv[3], sys.argv[4])

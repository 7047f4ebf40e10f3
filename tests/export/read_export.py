#!/usr/bin/python3
"""Reads an exported file back with Python's own readers and prints its rows, one per line:
each cell as the hex of its Windows-1251 bytes, marked "n:" for a number and "s:" for text.
usage: read_export.py csv PATH ENCODING SEPARATOR | read_export.py xlsx PATH
The separator "both" splits at ";" and at "," alike, as Calc's import does as it comes.
read_export.py cells PATH COLUMN... prints, of a tab-separated UTF-8 file, each row's number of
cells and the hex of the given columns' Windows-1251 bytes."""
import csv
import re
import sys


def unescape(text):
    # A workbook keeps control characters as _xHHHH_, as Excel reads them.
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def cp1251(text):
    # Python's cp1251 has no character for byte 0x98; the program keeps it as U+0098.
    return b"".join(b"\x98" if ch in "\x98\udc98" else ch.encode("cp1251") for ch in text)


def show(rows):
    for row in rows:
        print(" ".join(row))


def split_at_both(text):
    """RFC 4180 fields, split at either separator outside quotes."""
    rows, row, cell, quoted, at = [], [], [], False, 0
    while at < len(text):
        ch = text[at]
        if quoted:
            if ch == '"' and text[at + 1:at + 2] == '"':
                cell.append('"')
                at += 1
            elif ch == '"':
                quoted = False
            else:
                cell.append(ch)
        elif ch == '"':
            if cell:
                sys.exit("quote inside an unquoted field")
            quoted = True
        elif ch in ";,":
            row.append("".join(cell))
            cell = []
        elif text.startswith("\r\n", at):
            row.append("".join(cell))
            rows.append(row)
            row, cell = [], []
            at += 1
        else:
            cell.append(ch)
        at += 1
    if quoted or row or cell:
        sys.exit("the file does not end with a whole line")
    return rows


def read_csv(path, encoding, separator):
    with open(path, newline="", encoding="utf-8-sig" if encoding == "utf-8" else "cp1251",
              errors="strict" if encoding == "utf-8" else "surrogateescape") as f:
        rows = (split_at_both(f.read()) if separator == "both" else
                csv.reader(f, delimiter=separator, strict=True))
        show([["s:" + cp1251(cell).hex() for cell in row] for row in rows])


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    for sheet in book.worksheets:
        print("sheet " + sheet.title.encode("utf-8").hex())
        rows = []
        for row in sheet.iter_rows(values_only=True):
            cells = []
            for value in row:
                if isinstance(value, (int, float)):
                    cells.append("n:" + cp1251(str(int(value))).hex())
                else:
                    cells.append("s:" + cp1251(unescape(value or "")).hex())
            rows.append(cells)
        show(rows)
    # The look of the first sheet, which only the full reader gives.
    sheet = openpyxl.load_workbook(path).worksheets[0]
    print("frozen", sheet.freeze_panes, "bold", sheet["A1"].font.b, sheet["A2"].font.b)


def read_cells(path, columns):
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.reader(f, delimiter="\t", strict=True):
            print(len(row), " ".join(cp1251(row[int(c)]).hex() for c in columns))


if sys.argv[1] == "csv":
    read_csv(sys.argv[2], sys.argv[3], sys.argv[4])
elif sys.argv[1] == "cells":
    read_cells(sys.argv[2], sys.argv[3:])
else:
    read_xlsx(sys.argv[2])

"""Counts a column's values the plain way, as a clerk would with a pivot table.

Reads one value per line in Windows-1251 and prints "count<TAB>key" for every distinct key,
the key as the hex of its Windows-1251 bytes and "-" for the years that are no number.
Arguments: the file, the kind of column (text, plate, year) and how values are told apart
(stored: byte for byte; find: case and "ё" do not count, nor in a plate the Latin look-alikes).
"""
import collections
import sys

PLATE_LOOK_ALIKES = str.maketrans("авекмнорстух", "abekmhopctyx")


def key(value, kind, fold):
    if kind == "year":
        stripped = value.strip("".join(map(chr, range(33))))
        if stripped and len(stripped) <= 9 and all("0" <= c <= "9" for c in stripped):
            return str(int(stripped)).encode("cp1251").hex()
        return "-"
    if fold == "find":
        value = value.lower().replace("ё", "е")
        if kind == "plate":
            value = value.translate(PLATE_LOOK_ALIKES)
    return value.encode("cp1251").hex()


def main(path, kind, fold):
    with open(path, "rb") as lines:
        counts = collections.Counter(
            key(line.rstrip(b"\n").decode("cp1251"), kind, fold) for line in lines)
    for value, count in sorted(counts.items()):
        print(f"{count}\t{value}")


main(*sys.argv[1:4])

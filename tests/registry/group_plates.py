"""Groups registration numbers and regions the plain way, as a clerk would by hand.

Reads lines "number<TAB>region" in Windows-1251, one entry per line in register order.
Prints each group of two or more entries that share number and region, as the 0-based
positions joined by blanks, the groups in the order of their first entries. Case and "ё"
do not count; in the number the twelve plate letters count as their Latin look-alikes.
"""
import sys

PLATE_LOOK_ALIKES = str.maketrans("авекмнорстух", "abekmhopctyx")


def folded(text, plate):
    text = text.lower().replace("ё", "е")
    return text.translate(PLATE_LOOK_ALIKES) if plate else text


def main(path):
    groups = {}
    with open(path, "rb") as lines:
        for position, line in enumerate(lines):
            number, region = line.rstrip(b"\n").decode("cp1251").split("\t")
            if number:
                groups.setdefault((folded(number, True), folded(region, False)), []).append(position)
    for group in sorted((g for g in groups.values() if len(g) > 1), key=lambda g: g[0]):
        print(" ".join(map(str, group)))


main(sys.argv[1])

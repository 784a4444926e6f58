#!/usr/bin/python3
"""Contrast of what the screen shows, measured from a screenshot as the web's
rules count it (relative luminance; 1:1 to 21:1).

  contrast.py text SHOT X Y W H     text in the box against its background:
                                    the box's commonest colour behind, its
                                    most distant one in front
  contrast.py ring SHOT X Y W H     a ring drawn just inside a day's cell
                                    against the cell: the most distant colour
                                    in the cell's side bands at mid-height
  contrast.py frame SHOT X Y W H    a frame on the box's outermost pixels
                                    against what is around the box: the
                                    worst of its four sides, each side the
                                    contrast most of its pixels reach

Prints the ratio with two decimals.
"""
import subprocess
import sys
from collections import Counter


def pixels(shot, x, y, w, h):
    """Rows of (r, g, b) of the box, read through ImageMagick as a PPM."""
    ppm = subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                          "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields, at = [], 0
    while len(fields) < 4:  # P6, width, height, maximum, each after blanks
        while ppm[at:at + 1].isspace():
            at += 1
        start = at
        while not ppm[at:at + 1].isspace():
            at += 1
        fields.append(ppm[start:at])
    at += 1
    width, height = int(fields[1]), int(fields[2])
    data = ppm[at:]
    return [[tuple(data[(row * width + col) * 3:(row * width + col) * 3 + 3])
             for col in range(width)] for row in range(height)]


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def commonest(colours):
    return Counter(colours).most_common(1)[0][0]


def text(shot, box):
    grid = pixels(shot, *box)
    flat = [p for row in grid for p in row]
    behind = commonest(flat)
    return max(ratio(p, behind) for p in flat)


def ring(shot, box):
    grid = pixels(shot, *box)
    h, w = len(grid), len(grid[0])
    behind = commonest([p for row in grid for p in row])
    band = [grid[y][x] for y in range(h // 3, h - h // 3) for x in (*range(4), *range(w - 4, w))]
    return max(ratio(p, behind) for p in band)


def frame(shot, box):
    x, y, w, h = box
    around = pixels(shot, x - 2, y - 2, w + 4, h + 4)
    outside = [around[r][c] for r in range(h + 4) for c in range(w + 4)
               if r in (0, h + 3) or c in (0, w + 3)]
    behind = commonest(outside)
    grid = pixels(shot, *box)
    sides = [grid[0], grid[-1], [row[0] for row in grid], [row[-1] for row in grid]]

    def most(side):  # the contrast at least four in five of its pixels reach
        ranked = sorted((ratio(p, behind) for p in side), reverse=True)
        return ranked[(len(ranked) * 4) // 5 - 1]
    return min(most(side) for side in sides)


def main(argv):
    if len(argv) != 7 or argv[1] not in ("text", "ring", "frame"):
        sys.exit(__doc__)
    box = tuple(int(v) for v in argv[3:7])
    print(f"{globals()[argv[1]](argv[2], box):.2f}")


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/env python3
"""How far the RGB rule lands from GMT's own colours on GMT's HSV-model tables.

GMT interpolates an HSV table's slices in HSV and converts to RGB afterwards; Quorvel's
rule interpolates in RGB between the two converted ends. For each HSV table in
/usr/share/gmt/cpt this prints, over every height of the grid (default the real one,
-10376 to 7833 m), how many heights differ and by how many levels at most.

    bench/hsv_interpolation_difference.py [LOWEST HIGHEST]
"""

import glob
import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "map_common"))
import cpt_reference  # noqa: E402  the RGB rule, worked out exactly


def hsv_to_rgb(h, s, v):  # GMT's conversion, in doubles, to 0..1
    if s == 0:
        return (v, v, v)
    while h >= 360:
        h -= 360
    while h < 0:
        h += 360
    h /= 60
    i = math.floor(h)
    f = h - i
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


def rgb_to_hsv(r, g, b):  # GMT's conversion, from 0..1
    rgb = (r, g, b)
    imax = max(range(3), key=lambda i: (rgb[i], -i))
    imin = min(range(3), key=lambda i: (rgb[i], i))
    diff = rgb[imax] - rgb[imin]
    s = 0.0 if rgb[imax] == 0 else diff / rgb[imax]
    if s == 0:
        return (0.0, 0.0, rgb[imax])
    h = 120.0 * imax + 60.0 * (rgb[(imax + 1) % 3] - rgb[(imax + 2) % 3]) / diff
    if h < 0:
        h += 360
    if h > 360:
        h -= 360
    return (h, s, rgb[imax])


def hsv_of(field):
    """An HSV table's colour as GMT holds it: h-s-v as written, anything else converted."""
    if re.fullmatch(r"[0-9.]+-[0-9.]+-[0-9.]+", field):
        return tuple(float(x) for x in field.split("-"))
    return rgb_to_hsv(*(float(c) / 255 for c in cpt_reference.colour(field)))


def gmt_colours(path, lowest, highest):
    """GMT's colour of each height: HSV interpolation, then rint(255 x rgb)."""
    slices, special = [], {}
    for line in open(path):
        line = line.split(";")[0].strip()
        if not line or line.startswith("#"):
            continue
        f = line.split()
        if f[0] in ("B", "F", "N"):
            special[f[0]] = hsv_of(f[1])
            continue
        slices.append((float(f[0]), hsv_of(f[1]), float(f[2]), hsv_of(f[3])))
    placed = cpt_reference.on_grid(slices, lowest, highest)
    out = []
    for h in range(lowest, highest + 1):
        if h < placed[0][0]:
            hsv = special.get("B", placed[0][1])
        elif h > placed[-1][2]:
            hsv = special.get("F", placed[-1][3])
        else:
            a, ha, b, hb = next(s for s in placed if s[0] <= h < s[2]) if h < placed[-1][2] else placed[-1]
            t = (h - a) / (b - a) if h < placed[-1][2] else 1.0
            hsv = tuple(x + t * (y - x) for x, y in zip(ha, hb))
        out.append(tuple(int(round(255 * c)) for c in hsv_to_rgb(*hsv)))
    return out


def main():
    lowest, highest = (int(sys.argv[1]), int(sys.argv[2])) if len(sys.argv) == 3 else (-10376, 7833)
    for path in sorted(glob.glob("/usr/share/gmt/cpt/**/*.cpt", recursive=True)):
        if not re.search(r"COLOR_MODEL\s*=\s*\+?hsv", open(path).read(), re.I):
            continue
        ours = cpt_reference.colours(path, lowest, highest)
        theirs = gmt_colours(path, lowest, highest)
        worst, differing = 0, 0
        for h in range(lowest, highest + 1):
            i = 3 * (h + 32768)
            d = max(abs(ours[i + k] - theirs[h - lowest][k]) for k in range(3))
            worst = max(worst, d)
            differing += d > 0
        count = highest - lowest + 1
        print(f"{os.path.relpath(path, '/usr/share/gmt/cpt')}: {differing} of {count} heights differ, "
              f"by at most {worst} levels")


if __name__ == "__main__":
    main()

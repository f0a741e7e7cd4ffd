#!/usr/bin/env python3
"""The colour of every 16-bit height under a GMT colour table by two rules worked out on
their own, for hsv_interpolation_difference.py to weigh one against the other: RGB
interpolation in exact rational arithmetic, and GMT's HSV interpolation. The program
itself follows GMT's arithmetic throughout, and its tests hold it against GMT itself.

    cpt_reference.py TABLE LOWEST HIGHEST > colours.rgb

Writes 65,536 x 3 bytes, red, green and blue of the heights -32768 to 32767 in turn.
The rule: within a slice [z0, z1) the colour goes linearly from the slice's low colour to
its high one and is rounded once to the nearest whole value, halves up; the top of the
last slice takes its high colour; above it the F colour (else the last high colour),
below the first slice the B colour (else the first low colour). A table spanning [0, 1]
covers LOWEST to HIGHEST; one spanning [-1, 1] has 0 at 0 m, -1 at min(LOWEST, 0) and 1
at max(HIGHEST, 0). Tables of single heights colour those heights and give every other
the N colour (else grey 127.5).

Tables GMT interpolates in HSV (COLOR_MODEL = hsv, +HSV or +hsv) follow GMT's own rule
instead, in doubles as GMT works it: each slice's ends in HSV (h-s-v colours as written,
others converted by GMT's formula), the hue, saturation and value interpolated, converted
back to RGB and rounded as rint(255 x c).
"""

import bisect
import math
import re
import sys
from fractions import Fraction

GMT_OWN_NAMES = {
    "darkyellow": (128, 128, 0), "lightbrown": (235, 190, 85), "darkbrown": (120, 60, 30),
    "lightorange": (255, 192, 128), "lightred": (255, 128, 128), "lightmagenta": (255, 128, 255),
}


def colour_names():
    names = dict(GMT_OWN_NAMES)
    with open("/usr/share/X11/rgb.txt") as rgb:
        for line in rgb:
            parts = line.split()
            if line.startswith("!") or len(parts) < 4:
                continue
            name = "".join(parts[3:]).lower()
            if name != "debianred":
                names[name] = tuple(int(p) for p in parts[:3])
    return names


NAMES = colour_names()


def hsv(h, s, v):
    h, s, v = Fraction(h), Fraction(s), Fraction(v)
    if h == 360:
        h = Fraction(0)
    if s == 0:
        return (255 * v,) * 3
    sector = h / 60
    i = math.floor(sector)
    f = sector - i
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    rgb = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return tuple(255 * c for c in rgb)


def colour(text):
    text = text.split("@")[0]
    if text == "-":
        return (Fraction(255),) * 3
    if re.fullmatch(r"#[0-9a-fA-F]{6}", text):
        return tuple(Fraction(int(text[k:k + 2], 16)) for k in (1, 3, 5))
    if text.count("/") == 2:
        return tuple(Fraction(p) for p in text.split("/"))
    if re.fullmatch(r"[0-9.]+-[0-9.]+-[0-9.]+", text):
        return hsv(*text.split("-"))
    if re.fullmatch(r"[0-9.]+", text):
        return (Fraction(text),) * 3
    return tuple(Fraction(c) for c in NAMES[text.lower()])


def read_table(path):
    hsv_model = False
    slices, singles, special = [], [], {}
    for line in open(path):
        line = line.split(";")[0].strip()
        if not line:
            continue
        if line.startswith("#"):
            model = re.search(r"COLOR_MODEL\s*=?\s*\+?(\w+)", line)
            if model:
                hsv_model = model.group(1).lower() == "hsv"
            continue
        f = line.split()
        if f[0] in ("B", "F", "N"):
            special[f[0]] = colour(f[1]) if len(f) == 2 else (hsv(*f[1:4]) if hsv_model else tuple(Fraction(x) for x in f[1:4]))
            continue
        if len(f) in (3, 5, 9) and f[-1] in ("L", "U", "B"):
            f = f[:-1]
        if len(f) == 2:
            singles.append((Fraction(f[0]), colour(f[1])))
        elif len(f) == 4:
            slices.append((Fraction(f[0]), colour(f[1]), Fraction(f[2]), colour(f[3])))
        else:
            three = (lambda a: hsv(*a)) if hsv_model else (lambda a: tuple(Fraction(x) for x in a))
            slices.append((Fraction(f[0]), three(f[1:4]), Fraction(f[4]), three(f[5:8])))
    return slices, singles, special


def on_grid(slices, lowest, highest):
    """The slices (z0, colour, z1, colour) with their heights in metres on the grid."""
    z_first, z_last = slices[0][0], slices[-1][2]
    if (z_first, z_last) == (0, 1):
        place = lambda z: lowest + z * (highest - lowest)
    elif (z_first, z_last) == (-1, 1):
        place = lambda z: z * -min(lowest, 0) if z < 0 else z * max(highest, 0)
    else:
        place = lambda z: z
    return [(place(a), ca, place(b), cb) for a, ca, b, cb in slices]


def interpolates_in_hsv(path):
    for line in open(path):
        model = re.search(r"COLOR_MODEL\s*=?\s*(\S+)", line) if line.startswith("#") else None
        if model:
            return model.group(1) in ("hsv", "+HSV", "+hsv")
    return False


def gmt_hsv_to_rgb(h, s, v):  # GMT's conversion, in doubles, to 0..1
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


def gmt_rgb_to_hsv(r, g, b):  # GMT's conversion, from 0..1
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


def hsv_of(fields):
    """A colour of an HSV table as GMT holds it: h-s-v or three numbers as written,
    anything else converted."""
    if len(fields) == 3:
        return tuple(float(x) for x in fields)
    if re.fullmatch(r"[0-9.]+-[0-9.]+-[0-9.]+", fields[0].split("@")[0]):
        return tuple(float(x) for x in fields[0].split("@")[0].split("-"))
    return gmt_rgb_to_hsv(*(float(c) / 255 for c in colour(fields[0])))


def hsv_colours(path, lowest, highest):
    slices, special = [], {}
    for line in open(path):
        line = line.split(";")[0].strip()
        if not line or line.startswith("#"):
            continue
        f = line.split()
        if f[0] in ("B", "F", "N"):
            special[f[0]] = hsv_of(f[1:])
            continue
        if len(f) in (5, 9) and f[-1] in ("L", "U", "B"):
            f = f[:-1]
        half = len(f) // 2
        slices.append((float(f[0]), hsv_of(f[1:half]), float(f[half]), hsv_of(f[half + 1:])))
    placed = on_grid(slices, lowest, highest)
    out = bytearray()
    for h in range(-32768, 32768):
        if h < placed[0][0]:
            hsv = special.get("B", placed[0][1])
        elif h > placed[-1][2]:
            hsv = special.get("F", placed[-1][3])
        else:
            a, ha, b, hb = next(s for s in placed if s[0] <= h < s[2]) if h < placed[-1][2] else placed[-1]
            t = (h - a) / (b - a) if h < placed[-1][2] else 1.0
            hsv = tuple(x + t * (y - x) for x, y in zip(ha, hb))
        out += bytes(int(round(255 * c)) for c in gmt_hsv_to_rgb(*hsv))
    return out


def half_up(x):
    return math.floor(x + Fraction(1, 2))


def colours(path, lowest, highest):
    if interpolates_in_hsv(path) and read_table(path)[0]:
        return hsv_colours(path, lowest, highest)
    return rgb_colours(path, lowest, highest)


def rgb_colours(path, lowest, highest):
    """The colours by the RGB rule, whatever the table's colour model."""
    slices, singles, special = read_table(path)
    out = bytearray()
    if singles:
        other = special.get("N", (Fraction(255, 2),) * 3)
        keyed = {z: c for z, c in singles}
        for h in range(-32768, 32768):
            out += bytes(half_up(v) for v in keyed.get(Fraction(h), other))
        return out
    placed = on_grid(slices, lowest, highest)
    lows = [p[0] for p in placed]
    bottom, top = placed[0][0], placed[-1][2]
    for h in range(-32768, 32768):
        if h < bottom:
            c = special.get("B", placed[0][1])
        elif h > top:
            c = special.get("F", placed[-1][3])
        elif h == top:
            c = placed[-1][3]
        else:
            # The last slice starting at or below h: a boundary height is the upper slice's.
            a, ca, b, cb = placed[bisect.bisect_right(lows, h) - 1]
            t = (h - a) / (b - a)
            c = tuple(x + t * (y - x) for x, y in zip(ca, cb))
        out += bytes(half_up(v) for v in c)
    return out


if __name__ == "__main__":
    sys.stdout.buffer.write(colours(sys.argv[1], int(sys.argv[2]), int(sys.argv[3])))

#!/usr/bin/env python3
"""How far the RGB rule would land from GMT's own colours on GMT's HSV-model tables.

GMT interpolates the slices of a table under COLOR_MODEL = hsv (or +HSV) in HSV and
converts to RGB afterwards, and so does Quorvel; interpolating in RGB between the two
converted ends would differ. For each such table in /usr/share/gmt/cpt this prints, over
every height of the grid (default the real one, -10376 to 7833 m), how many heights the
two rules colour differently and by how many levels at most.

    bench/hsv_interpolation_difference.py [LOWEST HIGHEST]
"""

import glob
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import cpt_reference  # noqa: E402  both rules, worked out on their own


def main():
    lowest, highest = (int(sys.argv[1]), int(sys.argv[2])) if len(sys.argv) == 3 else (-10376, 7833)
    for path in sorted(glob.glob("/usr/share/gmt/cpt/**/*.cpt", recursive=True)):
        if not cpt_reference.interpolates_in_hsv(path):
            continue
        rgb = cpt_reference.rgb_colours(path, lowest, highest)
        hsv = cpt_reference.hsv_colours(path, lowest, highest)
        worst, differing = 0, 0
        for h in range(lowest, highest + 1):
            i = 3 * (h + 32768)
            d = max(abs(rgb[i + k] - hsv[i + k]) for k in range(3))
            worst = max(worst, d)
            differing += d > 0
        count = highest - lowest + 1
        print(f"{os.path.relpath(path, '/usr/share/gmt/cpt')}: {differing} of {count} heights differ, "
              f"by at most {worst} levels")


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# The colours of GMT's tables by Quorvel's rules (the tests' reference, which the tests
# hold the program to over every height) against GMT's own: `gmt grdimage -A` of a grid
# that holds every height of the real grid once (-10376 to 7833 m), each table named as
# GMT names its own so that GMT stretches it over the grid as Quorvel does. Prints, per
# table, the heights that differ and by how much at most. Needs Debian's gmt package.
# With --check it fails when a table differs by more than one level anywhere, or at more
# than three heights: GMT places stretched slices in its own floating-point steps, which
# can tip a channel within a hair of a half the other way.
#
#   tests/map_common/gmt_own_colours.sh [--check] [TABLE...]   # default: GMT's HSV tables and four RGB ones
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
# As a test, without GMT: skipped (77).
command -v gmt >/dev/null || { echo "gmt is not installed (Debian package gmt)" >&2; exit $((check ? 77 : 1)); }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tables=("$@")
[ ${#tables[@]} -gt 0 ] || tables=(topo sealand cyclic rainbow nighttime relief etopo1 geo globe)
cd "$work"
python3 - <<'PY'
lowest, highest = -10376, 7833
with open("heights.xyz", "w") as out:
    for i in range(highest - lowest + 1):
        out.write(f"{i} 0 {lowest + i}\n{i} 1 {lowest + i}\n")
PY
gmt xyz2grd heights.xyz -R0/18209/0/1 -I1 -Gheights.nc
for table in "${tables[@]}"; do
  # One picture pixel a grid node, left to right from the lowest height.
  gmt grdimage heights.nc -JX18210p/2p -C"$table" -A"$table.tif"
  gdal_translate -q -of ENVI -co INTERLEAVE=BIP "$table.tif" "$table.bip"
done
python3 - "$here" "$check" "${tables[@]}" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import cpt_reference
lowest, highest = -10376, 7833
failed = False
for table in sys.argv[3:]:
    raw = open(f"{table}.bip", "rb").read()
    ours = cpt_reference.colours(f"/usr/share/gmt/cpt/gmt/{table}.cpt", lowest, highest)
    differ, worst = [], 0
    for i in range(highest - lowest + 1):
        j = 3 * (lowest + i + 32768)
        d = max(abs(raw[3 * i + k] - ours[j + k]) for k in range(3))
        if d:
            differ.append(lowest + i)
            worst = max(worst, d)
    model = "HSV" if cpt_reference.interpolates_in_hsv(f"/usr/share/gmt/cpt/gmt/{table}.cpt") else "RGB"
    print(f"gmt/{table}.cpt ({model}): {len(differ)} of {highest - lowest + 1} heights differ"
          + (f", by at most {worst} level(s), at {', '.join(map(str, differ[:6]))} m" if differ else ""))
    failed = failed or worst > 1 or len(differ) > 3
if sys.argv[2] == "1" and failed:
    sys.exit("FAIL: a table's colours are not GMT's own")
PY

#!/usr/bin/env bash
# Builds the Debian package from a finished build, unpacks it into a throw-away root and
# checks it as an installed program: the layout, the declared run-time dependencies and
# a map drawn on the real ETOPO5 data by the installed tools.
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && timeout 300 cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null) ||
  fail "cpack did not build the package"
deb="$(ls "$work"/out/quorvel_*.deb)"
root="$work/root"
dpkg-deb -x "$deb" "$root"

# The program and its help share a folder; bin/quorvel is a link to the program there.
for f in usr/lib/quorvel/quorvel usr/lib/quorvel/Quorvel.HLP usr/bin/quorvel-render \
         usr/bin/etopo5-import usr/share/applications/quorvel.desktop \
         usr/share/icons/hicolor/scalable/apps/quorvel.svg; do
  [ -e "$root/$f" ] || fail "$f is not in the package"
done
[ "$(readlink "$root/usr/bin/quorvel")" = "../lib/quorvel/quorvel" ] || fail "usr/bin/quorvel is not a link"
[ -x "$root/usr/bin/quorvel" ] || fail "usr/bin/quorvel does not lead to the program"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/quorvel.desktop" || fail "desktop entry"
fi

# Every library a binary names must come from a package the .deb depends on; what
# those libraries load in turn is their packages' business.
depends="$(dpkg-deb -f "$deb" Depends)"
[ -n "$depends" ] || fail "the package declares no dependencies"
depends_names="$(sed 's/([^)]*)//g; s/|/,/g' <<<"$depends" | tr ',' '\n' | awk 'NF{print $1}')"
for bin in usr/lib/quorvel/quorvel usr/bin/quorvel-render usr/bin/etopo5-import; do
  declare -A where=()
  while read -r soname path; do where[$soname]="$path"; done < <(ldd "$root/$bin" | awk '/=> \//{print $1, $3}')
  while read -r soname; do
    lib="${where[$soname]:-}"
    [ -n "$lib" ] || fail "$bin needs $soname, which does not resolve"
    owner="$(dpkg-query -S "$(readlink -f "$lib")" 2>/dev/null | head -n1 | cut -d: -f1)" ||
      owner=""
    [ -n "$owner" ] || owner="$(dpkg-query -S "$lib" 2>/dev/null | head -n1 | cut -d: -f1)"
    [ -n "$owner" ] || fail "$bin loads $lib, which no package owns"
    grep -qxF "$owner" <<<"$depends_names" || fail "$bin needs $owner ($lib), not in Depends: $depends"
  done < <(readelf -d "$root/$bin" | awk -F'[][]' '/NEEDED/{print $2}')
  unset where
done

# The installed tools on the real data.
"$root/usr/bin/quorvel-render" --version | grep -q '0.25' || fail "quorvel-render --version"
"$root/usr/bin/etopo5-import" --version | grep -q '0.25' || fail "etopo5-import --version"
cdf=/usr/share/ferret-vis/data/etopo5.cdf
[ -r "$cdf" ] || fail "$cdf is missing (Debian package ferret-datasets)"
timeout 120 "$root/usr/bin/etopo5-import" "$cdf" "$work/etopo5.raw"
timeout 120 "$root/usr/bin/quorvel-render" --size 640x320 --scheme 7 --grid 30 \
  --output "$work/map.bmp" "$work/etopo5.raw"
size="$(stat -c %s "$work/map.bmp")"
[ "$size" -eq $((54 + 640 * 320 * 3)) ] || fail "map.bmp has $size bytes"
echo "package $(basename "$deb") installs and draws the real data"

#!/usr/bin/env bash
# The Debian package as Debian and the desktop expect it: its layout, lintian without
# errors, valid desktop entry and AppStream data, manual pages that render, declared
# run-time dependencies, and the installed tools drawing a map of the real ETOPO5 data.
#   package_contents_test.sh BUILD_DIR APP_ID PACKAGED_GRID
set -euo pipefail
source "$(dirname "$0")/unpacked_package.sh"
trap 'rm -rf "$WORK"' EXIT
app_id="$2"
cdf="$3"
require_tools cpack lintian appstreamcli desktop-file-validate man
unpack_package "$1"

# The program and its help share a folder, with the menu's launcher; bin/quorvel is a
# link to the program there.
entry="usr/share/applications/$app_id.desktop"
metainfo="usr/share/metainfo/$app_id.metainfo.xml"
pages=(quorvel quorvel-render etopo5-import)
for f in usr/lib/quorvel/quorvel usr/lib/quorvel/Quorvel.HLP usr/lib/quorvel/quorvel-desktop \
         usr/bin/quorvel-render usr/bin/etopo5-import "$entry" "$metainfo" \
         usr/share/icons/hicolor/scalable/apps/quorvel.svg usr/share/doc/quorvel/copyright \
         usr/share/doc/quorvel/changelog.gz "${pages[@]/%/.1.gz}"; do
  [ -e "$ROOT/$f" ] || [ -e "$ROOT/usr/share/man/man1/$f" ] || fail "$f is not in the package"
done
[ "$(readlink "$ROOT/usr/bin/quorvel")" = "../lib/quorvel/quorvel" ] || fail "usr/bin/quorvel is not a link"
[ -x "$ROOT/usr/bin/quorvel" ] || fail "usr/bin/quorvel does not lead to the program"
dpkg-deb -f "$DEB" Recommends | tr ',' '\n' | grep -qx ' *ferret-datasets' ||
  fail "the package does not recommend ferret-datasets"

# Debian's own checker: any error fails; the warnings that remain are listed in
# docs/packaging.md.
status=0
lintian --display-info "$DEB" >"$WORK/lintian.txt" 2>&1 || status=$?
grep -E '^[EWI]: ' "$WORK/lintian.txt" || true
[ "$status" -ne 1 ] || fail "lintian reports errors"
[ "$status" -eq 0 ] || fail "lintian did not run: $(cat "$WORK/lintian.txt")"
desktop-file-validate "$ROOT/$entry" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$ROOT/$metainfo" || fail "the AppStream data is not valid"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$ROOT/$metainfo" ||
  fail "the AppStream data does not launch the desktop entry"

# Every page renders without a complaint from man or groff; the renderer's page names
# every option, the exit codes and an example.
for page in "${pages[@]}"; do
  MANWIDTH=80 man --warnings -l "$ROOT/usr/share/man/man1/$page.1.gz" >"$WORK/$page.txt" \
    2>"$WORK/$page.err" || fail "man cannot render $page.1.gz: $(cat "$WORK/$page.err")"
  [ ! -s "$WORK/$page.err" ] || fail "$page.1.gz renders with warnings: $(cat "$WORK/$page.err")"
  grep -q "^NAME" "$WORK/$page.txt" && grep -q "$page 0.25" "$WORK/$page.txt" ||
    fail "$page.1.gz has no name or version"
done
for text in --size --projection --centre --scheme --colours --grid --world-file --output --help --version "EXIT STATUS" EXAMPLES; do
  grep -q -- "$text" "$WORK/quorvel-render.txt" || fail "man quorvel-render does not show $text"
done
# The synopsis is the usage line of --help, every option in it.
for page in quorvel-render etopo5-import; do
  # A word hyphenated at the end of a line is the word.
  synopsis="$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' "$WORK/$page.txt" | tr -s ' \n' ' ' | sed 's/\xe2\x80\x90 //g')"
  usage="$("$ROOT/usr/bin/$page" --help | head -n1 | sed 's/^Usage: //')"
  grep -qF -- "$usage" <<<"$synopsis" || fail "man $page's synopsis is not its usage line: $synopsis"
done

# Every library a binary names must come from a package the .deb depends on; what
# those libraries load in turn is their packages' business.
depends="$(dpkg-deb -f "$DEB" Depends)"
[ -n "$depends" ] || fail "the package declares no dependencies"
depends_names="$(sed 's/([^)]*)//g; s/|/,/g' <<<"$depends" | tr ',' '\n' | awk 'NF{print $1}')"
for bin in usr/lib/quorvel/quorvel usr/bin/quorvel-render usr/bin/etopo5-import \
    usr/lib/quorvel/modules/libquorvel-geo.so usr/lib/quorvel/modules/libquorvel-geotiff.so \
    usr/lib/quorvel/modules/libquorvel-projection.so; do
  file "$ROOT/$bin" | grep -q ', stripped' || fail "$bin is not stripped"
  ! readelf -S "$ROOT/$bin" | grep -q '\.debug_' || fail "$bin carries debug information"
  declare -A where=()
  while read -r soname path; do where[$soname]="$path"; done < <(ldd "$ROOT/$bin" | awk '/=> \//{print $1, $3}')
  while read -r soname; do
    lib="${where[$soname]:-}"
    [ -n "$lib" ] || fail "$bin needs $soname, which does not resolve"
    owner="$(dpkg-query -S "$(readlink -f "$lib")" 2>/dev/null | head -n1 | cut -d: -f1)" ||
      owner=""
    [ -n "$owner" ] || owner="$(dpkg-query -S "$lib" 2>/dev/null | head -n1 | cut -d: -f1)"
    [ -n "$owner" ] || fail "$bin loads $lib, which no package owns"
    grep -qxF "$owner" <<<"$depends_names" || fail "$bin needs $owner ($lib), not in Depends: $depends"
  done < <(readelf -d "$ROOT/$bin" | awk -F'[][]' '/NEEDED/{print $2}')
  unset where
done

# The installed programs answer --version, the window's without any display.
for bin in usr/bin/quorvel-render usr/bin/etopo5-import usr/bin/quorvel; do
  version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$ROOT/$bin" --version)" ||
    fail "$bin --version fails"
  [ "$version" = "$(basename "$bin") 0.25" ] || fail "$bin --version prints '$version'"
done
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$ROOT/usr/bin/quorvel" --help |
  grep -q '^Usage: quorvel' || fail "quorvel --help without a display"

# The installed tools on the real data.
[ -r "$cdf" ] || fail "$cdf is missing (Debian package ferret-datasets)"
timeout 120 "$ROOT/usr/bin/etopo5-import" "$cdf" "$WORK/etopo5.raw"
timeout 120 "$ROOT/usr/bin/quorvel-render" --size 640x320 --scheme 7 --grid 30 \
  --output "$WORK/map.bmp" "$WORK/etopo5.raw"
size="$(stat -c %s "$WORK/map.bmp")"
[ "$size" -eq $((54 + 640 * 320 * 3)) ] || fail "map.bmp has $size bytes"
# A GeoTIFF needs quorvel-render's GDAL module, found where the package put it.
timeout 120 "$ROOT/usr/bin/quorvel-render" --size 640x320 --output "$WORK/map.tif" "$WORK/etopo5.raw" ||
  fail "the installed quorvel-render cannot write a GeoTIFF"
gdalinfo "$WORK/map.tif" | grep -q 'ID\["EPSG",4326\]' || fail "map.tif is not placed in EPSG:4326"
# A projected map needs the PROJ module too, found the same way.
timeout 120 "$ROOT/usr/bin/quorvel-render" --size 640x320 --projection equal-earth --centre -75 \
  --output "$WORK/projected.tif" "$WORK/etopo5.raw" || fail "the installed quorvel-render cannot draw a projected map"
gdalinfo "$WORK/projected.tif" | grep -q 'METHOD\["Equal Earth"' || fail "projected.tif is not placed in Equal Earth"
echo "package $(basename "$DEB") meets the conventions and draws the real data"

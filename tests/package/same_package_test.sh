#!/usr/bin/env bash
# Two builds of one commit make the same package byte for byte: the build under test
# and a second build of the same sources, made afterwards in a scratch folder elsewhere,
# are packaged and compared. Every file is dated by the release in the changelog, and
# nothing of where or when a build ran gets into the binaries or the pages.
#   same_package_test.sh BUILD_DIR SOURCE_DIR BUILD_TYPE CXX_COMPILER
set -euo pipefail
source "$(dirname "$0")/unpacked_package.sh"
trap 'rm -rf "$WORK"' EXIT
require_tools cpack cmake dpkg-deb cmp
build_package "$1" "$WORK/first"
first="$DEB"

# The programs alone, as a release build makes them.
cmake -S "$2" -B "$WORK/second-build" -DCMAKE_BUILD_TYPE="$3" -DCMAKE_CXX_COMPILER="$4" -DBUILD_TESTING=OFF \
  >"$WORK/second-build.log" 2>&1 &&
  cmake --build "$WORK/second-build" --parallel "$(nproc)" >>"$WORK/second-build.log" 2>&1 ||
  fail "the second build failed: $(tail -n 20 "$WORK/second-build.log")"
build_package "$WORK/second-build" "$WORK/second"

if ! cmp "$first" "$DEB"; then
  # Say which parts differ: the package's own members, then the files in it.
  for deb in "$first" "$DEB"; do
    mkdir -p "$deb.x" && dpkg-deb -x "$deb" "$deb.x/files" && (cd "$deb.x" && ar x "$deb")
  done
  diff -rq "$first.x" "$DEB.x" >&2 || true
  fail "two builds of one commit made different packages"
fi
echo "two builds made the same package $(basename "$first"), $(stat -c %s "$first") bytes"

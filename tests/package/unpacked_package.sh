# Builds the Debian package from a finished build and unpacks it into a throw-away root,
# where its programs run as installed. unpack_package sets DEB and ROOT; WORK is the
# scratch folder; fail() reports and ends.
# shellcheck shell=bash

WORK="$(mktemp -d)"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# build_package BUILD_DIR OUT_DIR: the package of a finished build, in OUT_DIR; sets DEB.
build_package() {
  local build
  build="$(cd "$1" && pwd)"
  mkdir -p "$2"
  (cd "$2" && timeout 300 cpack --config "$build/CPackConfig.cmake" -B "$2" >/dev/null) ||
    fail "cpack did not build the package of $build"
  DEB="$(ls "$2"/quorvel_*.deb)"
}

# unpack_package BUILD_DIR
unpack_package() {
  build_package "$1" "$WORK/out"
  ROOT="$WORK/root"
  dpkg-deb -x "$DEB" "$ROOT"
}

# require_tools TOOL...: the checks below need them; scripts/test installs them.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/test installs it)"
  done
}

# Builds the Debian package from a finished build and unpacks it into a throw-away root,
# where its programs run as installed. unpack_package sets DEB and ROOT; WORK is the
# scratch folder; fail() reports and ends.
# shellcheck shell=bash

WORK="$(mktemp -d)"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# unpack_package BUILD_DIR
unpack_package() {
  local build
  build="$(cd "$1" && pwd)"
  (cd "$WORK" && timeout 300 cpack --config "$build/CPackConfig.cmake" -B "$WORK/out" >/dev/null) ||
    fail "cpack did not build the package"
  DEB="$(ls "$WORK"/out/quorvel_*.deb)"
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

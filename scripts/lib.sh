# Shared by the project's scripts: package installation and the build.
# shellcheck shell=bash

QUORVEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The ETOPO5 grid of Debian's ferret-datasets, which the scripts convert into data/.
QUORVEL_PACKAGED_GRID=/usr/share/ferret-vis/data/etopo5.cdf

# Packages every build needs.
QUORVEL_BUILD_PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libxcb1-dev libgdal-dev libproj-dev libgeotiff-dev libtiff-dev libdeflate-dev zlib1g-dev
  help2man)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages given that are not installed yet; safe to run again.
install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures and builds into the folder given (default build/), with extra cmake options.
build_project() {
  local dir="${1:-$QUORVEL_ROOT/build}"
  shift || true
  cmake -S "$QUORVEL_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

# DIR/etopo5.vrt: GDAL's view of DIR/etopo5.raw, the program's wide layout, whose record
# holds one value more than the grid's 4320 columns, which a plain raw reader would not
# skip.
write_etopo5_vrt() {
  cat >"$1/etopo5.vrt" <<'EOF'
<VRTDataset rasterXSize="4320" rasterYSize="2160">
  <VRTRasterBand dataType="Int16" band="1" subClass="VRTRawRasterBand">
    <SourceFilename relativetoVRT="1">etopo5.raw</SourceFilename>
    <ImageOffset>0</ImageOffset>
    <PixelOffset>2</PixelOffset>
    <LineOffset>8642</LineOffset>
    <ByteOrder>LSB</ByteOrder>
  </VRTRasterBand>
</VRTDataset>
EOF
}

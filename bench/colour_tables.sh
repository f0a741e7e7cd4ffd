#!/usr/bin/env bash
# The figures behind colouring a 4320 x 2160 map by a gdaldem text table of 26 entries
# (bench/relief-26.txt), against `gdaldem color-relief` with the same table on the same
# grid (the real ETOPO5 grid as an Int16 GeoTIFF), both whole processes, input and
# output in memory (/dev/shm):
#  1. gdaldem's wall time, quorvel-render's with scheme 7 (the same per-sample look-up
#     without a table to make) and with --colours and the table (hyperfine, medians);
#  2. the parts of a table: reading it, colours by gdaldem's rule and through GDAL, the
#     elevation file's extremes (colour_table_bench).
#
#   bench/colour_tables.sh               # builds into build/ (QUORVEL_BENCH_BUILD=dir)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
cd "$QUORVEL_ROOT"

install_packages "${QUORVEL_BUILD_PACKAGES[@]}" ferret-datasets hyperfine gdal-bin gmt-common
build_dir="${QUORVEL_BENCH_BUILD:-$QUORVEL_ROOT/build}"
build_project "$build_dir"
bin="$build_dir/bin"
mkdir -p data
[ -s data/etopo5.raw ] || "$bin/etopo5-import" /usr/share/ferret-vis/data/etopo5.cdf data/etopo5.raw
data="$QUORVEL_ROOT/data/etopo5.raw"
table="$QUORVEL_ROOT/bench/relief-26.txt"

[ -d /dev/shm ] && [ -w /dev/shm ] || { echo "needs /dev/shm for like-for-like output" >&2; exit 1; }
work="$(mktemp -d /dev/shm/quorvel-colour-tables.XXXXXX)"
trap 'rm -rf "$work"' EXIT
ln -s "$data" "$work/etopo5.raw"
write_etopo5_vrt "$work"
gdal_translate -q -of GTiff "$work/etopo5.vrt" "$work/etopo5.tif"

echo "== Machine"
echo "nproc: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

echo "== Whole processes, 4320 x 2160, input and output in $work"
hyperfine -N --warmup 3 --min-runs 20 --export-csv "$work/times.csv" \
  -n gdaldem "gdaldem color-relief -q -of BMP $work/etopo5.tif $table $work/gdal.bmp" \
  -n quorvel-render "$bin/quorvel-render --size 4320x2160 --centre 0 --scheme 7 --output $work/quorvel.bmp $data" \
  -n quorvel-render-colours "$bin/quorvel-render --size 4320x2160 --centre 0 --colours $table --output $work/table.bmp $data"
gdal_ms=$(awk -F, '$1 == "gdaldem" { print $4 * 1000 }' "$work/times.csv")
render_ms=$(awk -F, '$1 == "quorvel-render" { print $4 * 1000 }' "$work/times.csv")
colours_ms=$(awk -F, '$1 == "quorvel-render-colours" { print $4 * 1000 }' "$work/times.csv")
awk -v g="$gdal_ms" -v r="$render_ms" -v c="$colours_ms" 'BEGIN {
  printf "gdaldem %.1f ms; quorvel-render --scheme 7: %.1f ms, %.2f x gdaldem\n", g, r, r / g
  printf "quorvel-render --colours: %.1f ms, %.2f x gdaldem (target at most 0.35)\n", c, c / g }'
echo

echo "== The parts of a table"
"$bin/colour_table_bench" "$data" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '_median|Benchmark'
echo

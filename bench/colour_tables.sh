#!/usr/bin/env bash
# The figures behind colouring a 4320 x 2160 map by a gdaldem text table of 26 entries
# (bench/relief-26.txt), against `gdaldem color-relief` with the same table on the same
# grid (the real ETOPO5 grid as an Int16 GeoTIFF), both whole processes, input and
# output in memory (/dev/shm):
#  1. gdaldem's wall time, quorvel-render's with scheme 7 (the same per-sample look-up
#     without a table to make) and with --colours and the table (hyperfine, medians);
#  2. the parts of a table: reading it, colours, the elevation file's extremes
#     (colour_table_bench);
#  3. loading GDAL through a module and building the table, alone and beside a
#     4320 x 2160 pass (gdal_load_bench, RUNS interleaved runs of each, medians).
#
#   bench/colour_tables.sh [RUNS]        # builds into build/ (QUORVEL_BENCH_BUILD=dir)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
cd "$QUORVEL_ROOT"
runs="${1:-31}"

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
awk -v g="$gdal_ms" -v c="$colours_ms" 'BEGIN {
  printf "quorvel-render --colours: %.1f ms, %.2f x gdaldem (target at most 0.35)\n", c, c / g }'
echo

echo "== The parts of a table"
"$bin/colour_table_bench" "$data" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '_median|Benchmark'
echo

echo "== GDAL's load and the table, $runs interleaved runs of each, medians"
module="$bin/libquorvel_gdal_load_module.so"
: >"$work/load.txt"
for _ in $(seq "$runs"); do
  "$bin/gdal_load_bench" "$module" "$table" >>"$work/load.txt"
  for mode in pass after beside process; do
    "$bin/gdal_load_bench" "$module" "$table" "$data" "$mode" >>"$work/load.txt"
  done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
load_ms=$(awk '$1 == "load" { print $2 }' "$work/load.txt" | median)
build_ms=$(awk '$1 == "load" { print $4 }' "$work/load.txt" | median)
echo "load GDAL through a module: $load_ms ms; the first table through it: $build_ms ms"
for mode in pass after beside process; do
  total=$(awk -v m="$mode" '$2 == m { print $NF }' "$work/load.txt" | median)
  pass=$(awk -v m="$mode" '$2 == m { print $8 }' "$work/load.txt" | median)
  wait=$(awk -v m="$mode" '$2 == m { print $10 }' "$work/load.txt" | median)
  echo "pass and sweep, GDAL $mode: total $total ms (pass $pass ms, waiting for the table $wait ms)"
  eval "total_$mode=$total"
done
echo

# What the target leaves (medians of the whole processes): quorvel-render today plus what each way of loading GDAL adds
# to the in-process part, against 0.35 x gdaldem.
awk -v g="$gdal_ms" -v r="$render_ms" -v p="$total_pass" -v a="$total_after" -v b="$total_beside" \
    -v q="$total_process" 'BEGIN {
  printf "gdaldem %.1f ms: the target is at most %.1f ms; quorvel-render with scheme 7 takes %.1f ms (%.2f)\n", g, 0.35 * g, r, r / g
  printf "projected with the table, GDAL loaded first: %.1f ms (%.2f)\n", r + a - p, (r + a - p) / g
  printf "projected, GDAL loaded on a thread beside the pass: %.1f ms (%.2f)\n", r + b - p, (r + b - p) / g
  printf "projected, GDAL loaded in a process of its own: %.1f ms (%.2f)\n", r + q - p, (r + q - p) / g }'

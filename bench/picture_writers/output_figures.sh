#!/usr/bin/env bash
# The figures of docs/output-formats.md: the largest map of scheme 7 on the real ETOPO5
# grid, everything in memory (/dev/shm), on 1 core, 2 cores (taskset) and every core:
#   - BMP: output-floor, table-map (the writers and a replacing file), quorvel-render as it
#     is, gdaldem color-relief -of BMP;
#   - PNG: table-map, quorvel-render, gdaldem color-relief -of PNG;
#   - GeoTIFF: table-map-geotiff, quorvel-render, gdaldem color-relief -co COMPRESS=DEFLATE;
# each set in one hyperfine run; then the files' sizes for schemes 0, 2, 7 and 8 against
# gdaldem's, and peak memory.
#
#   bench/picture_writers/output_figures.sh [BUILD_DIR]     (default build/; data/etopo5.raw made first)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/lib.sh"
bin="${1:-$root/build}/bin"
data="$root/data/etopo5.raw"
[ -s "$data" ] || "$bin/etopo5-import" /usr/share/ferret-vis/data/etopo5.cdf "$data"

work="$(mktemp -d /dev/shm/quorvel-output-figures.XXXXXX)"
trap 'rm -rf "$work"' EXIT
ln -s "$data" "$work/etopo5.raw"
write_etopo5_vrt "$work"
for scheme in 0 2 7 8; do "$bin/gdal-colour-file" "$scheme" >"$work/scheme$scheme.txt"; done

echo "== Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"

render="$bin/quorvel-render --size 4320x2160 --centre 0 --scheme 7 --output"
gdaldem="gdaldem color-relief -q"
vrt="$work/etopo5.vrt"
colours="$work/scheme7.txt"

# set NAME CORES: one hyperfine run of the set's commands, pinned to the cores given
# (taskset's list, or "all"), then each command's mean and its ratio to gdaldem's.
run_set() {
  local set="$1" cores="$2" pin=()
  [ "$cores" != all ] && pin=(taskset -c "$cores")
  local -a names commands
  case "$set" in
    bmp)
      names=(output-floor table-map quorvel-render gdaldem)
      commands=("$bin/output-floor $data $work/floor.bmp 0" "$bin/table-map $data $work/table.bmp"
                "$render $work/quorvel.bmp $data" "$gdaldem -of BMP $vrt $colours $work/gdal.bmp") ;;
    png)
      names=(table-map quorvel-render gdaldem)
      commands=("$bin/table-map $data $work/table.png" "$render $work/quorvel.png $data"
                "$gdaldem -of PNG $vrt $colours $work/gdal.png") ;;
    tif)
      names=(table-map-geotiff quorvel-render gdaldem)
      commands=("$bin/table-map-geotiff $data $work/table.tif" "$render $work/quorvel.tif $data"
                "$gdaldem -co COMPRESS=DEFLATE $vrt $colours $work/gdal.tif") ;;
  esac
  local -a arguments=()
  for i in "${!names[@]}"; do arguments+=(-n "${names[$i]}" "${pin[*]} ${commands[$i]}"); done
  hyperfine -N --warmup 3 --min-runs 15 --export-csv "$work/$set.csv" "${arguments[@]}" >/dev/null
  awk -F, -v set="$set" -v cores="$cores" '
    NR > 1 { name[NR] = $1; mean[NR] = $2; sd[NR] = $3; if ($1 == "gdaldem") g = $2 }
    END { for (i = 2; i <= NR; ++i)
            printf "%-4s %-4s cores %-18s %7.1f ms +- %5.1f  %.2f x gdaldem\n", set, cores, name[i],
                   mean[i] * 1000, sd[i] * 1000, mean[i] / g }' "$work/$set.csv"
}

echo "== Wall time, 4320x2160 scheme 7, outputs in $work (means of hyperfine's runs)"
for set in bmp png tif; do
  for cores in 0 0,1 all; do run_set "$set" "$cores"; done
done

echo "== File sizes against gdaldem's (bytes)"
for scheme in 0 2 7 8; do
  $gdaldem -of PNG "$vrt" "$work/scheme$scheme.txt" "$work/gdal$scheme.png"
  $gdaldem -co COMPRESS=DEFLATE "$vrt" "$work/scheme$scheme.txt" "$work/gdal$scheme.tif"
  png=$("$bin/png-choices" "$data" --schemes "$scheme" |
        awk -F, 'NR == 2 { print $7 }')
  tif=$("$bin/geotiff-choices" "$data" --schemes "$scheme" --levels 1 --strips 32 --threads 0 |
        awk -F, 'NR == 2 { print $5 }')
  awk -v s="$scheme" -v p="$png" -v gp="$(stat -c %s "$work/gdal$scheme.png")" \
      -v t="$tif" -v gt="$(stat -c %s "$work/gdal$scheme.tif")" 'BEGIN {
    printf "scheme %s: PNG %d against %d (%.3f x), GeoTIFF %d against %d (%.3f x)\n", s, p, gp, p / gp, t, gt, t / gt }'
done

echo "== Peak memory (largest maximum resident set size of five runs, KiB)"
peak() {
  local peak=0 kib
  for _ in 1 2 3 4 5; do
    kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n1)
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$peak"
}
for cores in 0,1 all; do
  pin=()
  [ "$cores" != all ] && pin=(taskset -c "$cores")
  for type in bmp png; do
    echo "table-map $type, $cores cores: $(peak "${pin[@]}" "$bin/table-map" "$data" "$work/table.$type")"
  done
  echo "table-map-geotiff, $cores cores: $(peak "${pin[@]}" "$bin/table-map-geotiff" "$data" "$work/table.tif")"
done
for type in bmp png tif; do
  echo "quorvel-render $type: $(peak $render "$work/quorvel.$type" "$data")"
  flag=(-of BMP)
  [ "$type" = png ] && flag=(-of PNG)
  [ "$type" = tif ] && flag=(-co COMPRESS=DEFLATE)
  echo "gdaldem $type: $(peak $gdaldem "${flag[@]}" "$vrt" "$colours" "$work/gdal.$type")"
done

echo "== Google Benchmark of the writers (the picture in memory, output in memory)"
"$bin/picture_writers_bench" "$data" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '_median'

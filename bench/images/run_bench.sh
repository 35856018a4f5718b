#!/bin/sh
# Image-building time and peak memory of our builder (the library alone, and
# Trimbel from a job file of DATA lines) beside genisoimage -J and xorriso
# -as mkisofs -J, each with its image fsynced before the clock stops (ours
# fsyncs itself), on two generated trees in a temporary folder:
#   - about 1 GB of large and small files (and a plain cat as the limit);
#   - 100,000 small files in one folder (names genisoimage -J keeps apart).
# Times are the median of three runs, from a clean page-cache state (sync
# first, so no tool pays for another's dirty pages), as ratios to
# genisoimage -J + fsync. xorriso runs once on the 100,000-file folder (it
# takes minutes there). Then the peak memory of our builder on a sparse tree
# of 8 GB, which must not grow with the size of the files.
#   bench/images/run_bench.sh BUILD_FOLDER   (build_image, measure_run,
#                                             Trimbel and velmora-sim built there)
set -eu
build=${1:?usage: run_bench.sh BUILD_FOLDER}
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Trimbel runs in an isolated suite environment of its own.
. "$(dirname "$0")/suite_env.sh"

# A Trimbel job file that puts every file of a tree on the disc (Joliet).
job_for() {
  { echo "FILESYSTEM=ISO9660 JOLIET"
    (cd "$1" && find . -type f | sort | sed 's|^\./||') |
      while IFS= read -r f; do printf 'DATA=%s<%s/%s\n' "$f" "$1" "$f"; done
  } > "$2"
}

# "SECONDS PEAK_KB": the median time and the largest peak of N runs of one
# command (measure_run arguments), removing the images after each run.
runs() {
  n=$1; shift
  for _ in $(seq "$n"); do
    sync
    "$bin/measure_run" "$@" || echo "seconds 0 peak_kb 0 failed"
    rm -f "$work"/*.iso "$work/cat.out"
  done | awk '{ print $2, $4 }' | sort -n | awk '{ t[NR] = $1; if ($2 > p) p = $2 } END {
    printf "%s %d\n", t[int((NR + 1) / 2)], p }'
}

row() {  # NAME "SECONDS PEAK_KB" BASE_SECONDS
  echo "$2" | awk -v name="$1" -v base="$3" '{
    printf "  %-36s %8.2f s  %6.2f  %8d KB\n", name, $1, (base > 0 ? $1 / base : 0), $2 }'
}

bench_tree() {  # TITLE SOURCE XORRISO_RUNS WITH_CAT
  src=$2
  job_for "$src" "$work/job.ovj"
  find "$src" -type f -print0 | xargs -0 cat > /dev/null  # every tool finds the files cached
  gen=$(runs 3 --fsync "$work/gen.iso" -- genisoimage -J -quiet -o "$work/gen.iso" "$src")
  base=${gen%% *}
  echo "$1: $(du -sh "$src" | cut -f1), $(find "$src" -type f | wc -l) files"
  echo "  tool                                  median   ratio  peak memory"
  row "ours, library (ISO+Joliet, fsync)" "$(runs 3 -- "$bin/build_image" --joliet "$src" "$work/ours.iso")" "$base"
  row "ours, library (UDF bridge, fsync)" "$(runs 3 -- "$bin/build_image" --udf "$src" "$work/ours.iso")" "$base"
  # Trimbel's exit code carries no result: check once that it writes the image.
  sh "$work/suite.sh" "$bin/Trimbel" --source "$work/job.ovj" --target "$work/check.iso" > /dev/null
  [ -s "$work/check.iso" ] || echo "  (Trimbel wrote no image; its times below mean nothing)"
  rm -f "$work/check.iso"
  row "ours, Trimbel job (Joliet, fsync)" "$(runs 3 -- sh "$work/suite.sh" \
    "$bin/Trimbel" --source "$work/job.ovj" --target "$work/trimbel.iso")" "$base"
  row "genisoimage -J + fsync" "$gen" "$base"
  row "xorriso -as mkisofs -J + fsync" "$(runs "$3" --fsync "$work/xor.iso" -- \
    xorriso -as mkisofs -J -quiet -o "$work/xor.iso" "$src")" "$base"
  if [ "$4" = yes ]; then
    row "cat of the files (limit) + fsync" "$(runs 3 --fsync "$work/cat.out" -- sh -c \
      'find "$1" -type f -print0 | sort -z | xargs -0 cat > "$2"' sh "$src" "$work/cat.out")" "$base"
  fi
}

# About 1 GB: seven files of 128 MB and 4,000 small ones in 20 folders.
big="$work/big"
mkdir -p "$big/big" "$big/small"
for i in 1 2 3 4 5 6 7; do head -c 128M /dev/urandom > "$big/big/file$i.bin"; done
i=0
while [ $i -lt 4000 ]; do
  d="$big/small/d$((i / 200))"; mkdir -p "$d"
  head -c $(( (i * 7919) % 30000 + 1 )) /dev/urandom > "$d/f$i.dat"; i=$((i + 1))
done
bench_tree "~1 GB tree" "$big" 3 yes
rm -rf "$big"

# 100,000 files of 0 to 99 bytes in one folder.
flat="$work/flat"
mkdir -p "$flat"
awk -v d="$flat" 'BEGIN { x = sprintf("%100s", ""); for (i = 0; i < 100000; i++) {
  f = sprintf("%s/f%06d.txt", d, i); printf "%s", substr(x, 1, i % 100) > f; close(f) } }'
bench_tree "100,000 files in one folder" "$flat" 1 no
rm -rf "$flat"

# Peak memory on a sparse tree of 8 GB (the holes are skipped, so the time
# stays small too) and on one small file.
mkdir -p "$work/sparse" "$work/one"
for i in 1 2 3 4; do truncate -s 2G "$work/sparse/s$i.bin"; done
echo x > "$work/one/one.txt"
echo "ours on 8 GB sparse tree: $("$bin/build_image" --joliet --udf "$work/sparse" "$work/sparse.iso")"
echo "ours on 1 small file:     $("$bin/build_image" --joliet --udf "$work/one" "$work/one.iso")"

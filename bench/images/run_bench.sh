#!/bin/sh
# Image-building time and peak memory of our builder (the library alone, and
# Trimbel from a job file of DATA lines) and of xorriso -as mkisofs -J -l,
# each paired with genisoimage -J -l (A B A B ..., through paired_runs), on
# two generated trees in a temporary folder:
#   - about 1 GB of large and small files (and a plain cat as the limit);
#   - 100,000 small files in one folder (names genisoimage -J keeps apart).
# Every side does the same work: -l lets the peers keep ISO 9660 names to
# 31 characters as ours are; each image is fsynced before the clock stops
# (ours fsyncs itself); before every run the images go and the disk is
# synced, so no tool pays for another's dirty pages. Each pairing prints
# min, median and max of time, peak memory and their ratios with the load
# average, and a summary gives the median ratios to genisoimage. xorriso
# runs once on the 100,000-file folder (it takes minutes there). Then the
# peak memory of our builder on a sparse tree of 8 GB, which must not grow
# with the size of the files.
#   bench/images/run_bench.sh BUILD_FOLDER [RUNS]   (build_image, paired_runs,
#                                                     Trimbel and velmora-sim
#                                                     built there; default RUNS 3)
set -eu
build=${1:?usage: run_bench.sh BUILD_FOLDER [RUNS]}
n=${2:-3}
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

# One command (A) paired with genisoimage -J -l + fsync (B) on $src: the
# runner's table, and a summary row of the median ratios A/B.
pair() {  # NAME RUNS WARMUP COMMAND [FILE_TO_FSYNC]
  "$bin/paired_runs" -n "$2" --warmup "$3" \
    --between "sh -c 'rm -f $work/*.iso $work/cat.out; sync'" \
    ${5:+--fsync-a "$5"} --fsync-b "$work/gen.iso" --label-a "$1" --label-b genisoimage -- \
    "$4" "genisoimage -J -l -quiet -o $work/gen.iso $src" > "$work/table"
  echo
  cat "$work/table"
  awk -v name="$1" '
    index($0, "wall ratio A/B") { t = $(NF - 1) }
    index($0, "peak ratio A/B") { p = $(NF - 1) }
    index($0, "peak KB, " name) { k = $(NF - 1) }
    END { printf "  %-36s %8.2f %8.2f %10d KB\n", name, t, p, k }' "$work/table" >> "$work/summary"
}

bench_tree() {  # TITLE SOURCE XORRISO_RUNS WITH_CAT
  src=$2
  job_for "$src" "$work/job.ovj"
  find "$src" -type f -print0 | xargs -0 cat > /dev/null  # every tool finds the files cached
  echo
  echo "$1: $(du -sh "$src" | cut -f1), $(find "$src" -type f | wc -l) files"
  : > "$work/summary"
  pair "ours, library (ISO+Joliet)" "$n" 1 "$bin/build_image --joliet $src $work/ours.iso"
  pair "ours, library (UDF bridge)" "$n" 1 "$bin/build_image --udf $src $work/ours.iso"
  # Trimbel's exit code carries no result: check once that it writes the image.
  sh "$work/suite.sh" "$bin/Trimbel" --source "$work/job.ovj" --target "$work/check.iso" > /dev/null
  [ -s "$work/check.iso" ] || echo "  (Trimbel wrote no image; its times below mean nothing)"
  rm -f "$work/check.iso"
  pair "ours, Trimbel job (Joliet)" "$n" 1 \
    "sh $work/suite.sh $bin/Trimbel --source $work/job.ovj --target $work/trimbel.iso"
  warmup=1
  [ "$3" -gt 1 ] || warmup=0  # one run alone where it takes minutes
  pair "xorriso -as mkisofs -J -l" "$3" "$warmup" \
    "xorriso -as mkisofs -J -l -quiet -o $work/xor.iso $src" "$work/xor.iso"
  if [ "$4" = yes ]; then
    pair "cat of the files (limit)" "$n" 1 \
      "sh -c 'find \"\$1\" -type f -print0 | sort -z | xargs -0 cat > \"\$2\"' sh $src $work/cat.out" \
      "$work/cat.out"
  fi
  echo
  echo "$1, medians beside genisoimage -J -l + fsync, load $(cut -d' ' -f1-3 /proc/loadavg):"
  echo "  tool                                 time A/B  peak A/B   peak of A"
  cat "$work/summary"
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
bench_tree "~1 GB tree" "$big" "$n" yes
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

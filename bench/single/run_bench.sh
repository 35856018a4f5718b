#!/bin/sh
# The disc-to-hard-disk program's copy phase beside cp -a, with the suite's
# paired runner (A B A B ...: min, median and max of time, peak memory and
# their ratios, with the load average): 50,000 small files in 500 folders,
# and two large files (BIG_MB each, default 2048), each copied by one writer
# and by two writers at once (two discs, two threads; cp -a twice in
# parallel). Each run copies into fresh, empty targets, emptied untimed
# before it. The goal: a time ratio of at most 1.2.
#   bench/single/run_bench.sh BUILD_FOLDER [RUNS]   (BIG_MB=... for smaller large files)
#   (brenlo_copy and paired_runs built there; default RUNS 5)
set -eu
build=$(cd "${1:?usage: run_bench.sh BUILD_FOLDER [RUNS]}" && pwd)
n=${2:-5}
big=${BIG_MB:-2048}
tool="$build/bin/brenlo_copy"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

small="$work/small"
for d in $(seq 1 500); do
  mkdir -p "$small/d$d"
  for f in $(seq 1 100); do printf 'file %s %s\n' "$d" "$f" > "$small/d$d/f$f.txt"; done
done
large="$work/large"
mkdir -p "$large"
for f in 1 2; do head -c "$((big * 1024 * 1024))" /dev/urandom > "$large/big$f.bin"; done

fresh="sh -c 'rm -rf $work/t1 $work/t2 && mkdir -p $work/t1 $work/t2 && sync'"
for tree in small large; do
  src="$work/$tree"
  echo
  echo "$tree, one writer:"
  "$build/bin/paired_runs" -n "$n" --between "$fresh" --label-a ours --label-b "cp -a" -- \
    "$tool $src $work/t1" "cp -a $src/. $work/t1"
  echo
  echo "$tree, two writers:"
  "$build/bin/paired_runs" -n "$n" --between "$fresh" --label-a ours --label-b "cp -a twice" -- \
    "$tool $src $work/t1 $src $work/t2" \
    "sh -c 'cp -a $src/. $work/t1 & cp -a $src/. $work/t2; wait'"
done

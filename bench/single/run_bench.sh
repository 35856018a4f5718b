#!/bin/sh
# The disc-to-hard-disk program's copy phase beside cp -a, with farm-bench
# (paired runs, median ratio): 50,000 small files in 500 folders, and two
# large files (BIG_MB each, default 2048), each copied by one writer and by
# two writers at once (two discs, two threads; cp -a twice in parallel).
# The goal: a time ratio of at most 1.2.
#   bench/single/run_bench.sh BUILD_FOLDER [RUNS]   (BIG_MB=... for smaller large files)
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

# Each run copies into fresh, empty targets.
fresh='rm -rf '"$work"'/t1 '"$work"'/t2 && mkdir -p '"$work"'/t1 '"$work"'/t2'
for tree in small large; do
  src="$work/$tree"
  echo
  echo "$tree, one writer:"
  farm-bench -n "$n" --timeout 3600 --vs "sh -c '$fresh && cp -a $src/. $work/t1'" -- \
    sh -c "$fresh && $tool $src $work/t1"
  echo
  echo "$tree, two writers:"
  farm-bench -n "$n" --timeout 3600 \
    --vs "sh -c '$fresh && (cp -a $src/. $work/t1 & cp -a $src/. $work/t2; wait)'" -- \
    sh -c "$fresh && $tool $src $work/t1 $src $work/t2"
done

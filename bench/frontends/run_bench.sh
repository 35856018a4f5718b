#!/bin/sh
# Compiling a large tree for a data disc (100,000 files in 1,000 folders and
# one flat folder of 20,000 files), from the walk to the image size, beside
# genisoimage -print-size -J on the same tree: median seconds of 3, warm page
# cache, and the ratio (the goal is at most 2).
#   bench/frontends/run_bench.sh BUILD_FOLDER   (compile_tree must be built there)
set -eu
build=${1:?usage: run_bench.sh BUILD_FOLDER}
tool="$build/bin/compile_tree"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/src"
"$tool" make "$src"
find "$src" > /dev/null   # warm the directory cache for both alike

now() { date +%s.%N; }
median_of_3() {
  for _ in 1 2 3; do
    t0=$(now); "$@" > "$work/last.out" 2>&1; t1=$(now)
    echo "$t1 - $t0" | bc
  done | sort -n | sed -n 2p
}

for fs in joliet iso udf; do
  case $fs in joliet) flags=-J ;; iso) flags= ;; udf) flags=-udf ;; esac
  t_ours=$(median_of_3 "$tool" add "$src" $fs)
  ours_line=$(cat "$work/last.out")
  t_gen=$(median_of_3 genisoimage -quiet -print-size $flags "$src")
  gen_size=$(cat "$work/last.out")
  echo "$fs: ours $t_ours s, genisoimage -print-size $flags $t_gen s, ratio $(echo "scale=2; $t_ours / $t_gen" | bc)"
  echo "    ours: $ours_line"
  echo "    genisoimage: $gen_size sectors (with its 150 sectors of padding)"
done

#!/bin/sh
# Compiling a large tree for a data disc (100,000 files in 1,000 folders and
# one flat folder of 20,000 files), from the walk to the image size, beside
# genisoimage -print-size on the same tree, on equal footing: -l lets
# genisoimage keep the names to 31 characters as our ISO 9660 names are,
# instead of mangling them to 8.3. Each file system is one paired run (A B A
# B ..., warm directory cache): min, median and max of time, of peak memory
# (the compilation's and genisoimage's, KB) and of their ratios, with the
# load average. The goal: a time ratio of at most 2.
#   bench/frontends/run_bench.sh BUILD_FOLDER [RUNS]
#   (compile_tree and paired_runs built there; default RUNS 5)
set -eu
build=$(cd "${1:?usage: run_bench.sh BUILD_FOLDER [RUNS]}" && pwd)
n=${2:-5}
tool="$build/bin/compile_tree"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/src"
"$tool" make "$src"
find "$src" > /dev/null   # warm the directory cache for both alike

for fs in joliet iso udf; do
  case $fs in joliet) flags="-J -l" ;; iso) flags="-l" ;; udf) flags="-udf -l" ;; esac
  echo
  echo "$fs: ours: $("$tool" add "$src" $fs)"
  echo "$fs: genisoimage -print-size $flags: $(genisoimage -quiet -print-size $flags "$src" 2>&1) sectors (with its 150 of padding)"
  "$build/bin/paired_runs" -n "$n" --label-a ours --label-b genisoimage -- \
    "$tool add $src $fs" "genisoimage -quiet -print-size $flags $src"
done

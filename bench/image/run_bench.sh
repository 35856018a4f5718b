#!/bin/sh
# Data to image on a large tree (100,000 files in 1,000 folders and one flat
# folder of 20,000 files, made by compile_tree): the job the data-to-image
# program writes from its compilation (timed by nollis_job), then the image
# the data burner builds from that job beside genisoimage -J on the same
# tree, one paired run (A B A B ..., warm directory cache): min, median and
# max of time, peak memory and their ratios, with the load average.
#   bench/image/run_bench.sh BUILD_FOLDER [RUNS]
#   (compile_tree, nollis_job, Trimbel and paired_runs built there; default
#   RUNS 3)
set -eu
build=$(cd "${1:?usage: run_bench.sh BUILD_FOLDER [RUNS]}" && pwd)
n=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/src"
"$build/bin/compile_tree" make "$src"
find "$src" > /dev/null   # warm the directory cache for both alike
"$build/bin/nollis_job" "$src" "$work/job.ovj" "ISO9660 JOLIET"
"$build/bin/paired_runs" -n "$n" --label-a Trimbel --label-b genisoimage -- \
  "$build/bin/Trimbel --action burn --source $work/job.ovj --target $work/ours.iso" \
  "genisoimage -quiet -J -o $work/theirs.iso $src"

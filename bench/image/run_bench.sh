#!/bin/sh
# Data to image on a large tree (100,000 files in 1,000 folders and one flat
# folder of 20,000 files, made by compile_tree): the job the data-to-image
# program writes from its compilation (timed by nollis_job), then the image
# the data burner builds from that job beside genisoimage -J -l on the same
# tree, one paired run (A B A B ..., warm directory cache): min, median and
# max of time, peak memory and their ratios, with the load average. Both
# sides do the same work: -l lets genisoimage keep ISO 9660 names to 31
# characters as ours are (instead of shortening them to 8.3), its image is
# fsynced before the clock stops as ours fsyncs itself, and before every
# run both images go and the disk is synced.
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
"$build/bin/paired_runs" -n "$n" --label-a Trimbel --label-b genisoimage \
  --between "sh -c 'rm -f $work/ours.iso $work/theirs.iso; sync'" --fsync-b "$work/theirs.iso" -- \
  "$build/bin/Trimbel --action burn --source $work/job.ovj --target $work/ours.iso" \
  "genisoimage -quiet -J -l -o $work/theirs.iso $src"

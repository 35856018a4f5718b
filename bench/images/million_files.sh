#!/bin/sh
# A job of a million files: 1,000 folders of 1,000 files of 0 to 99 bytes.
# Two paired runs (A B A B ..., warm directory cache, images fsynced):
#   - Trimbel from a job file of a million DATA lines (ISO 9660 + Joliet)
#     beside our builder alone on the same tree: Trimbel's peak memory is to
#     stay within 1.2x the builder's;
#   - our builder beside genisoimage -J -l (names kept to 31 characters as
#     ours are, so neither side mangles them): the builder's memory per file
#     is to stay at or below genisoimage's;
#   - the same job through the queue manager (bench_queue_scale --job): the
#     check of its files when it starts (its whole job file read and every
#     file measured) beside Trimbel, and Kestrin queuing it beside a
#     one-line job.
# With a million files, peak KB reads as bytes a file (KB x 1.024).
#   bench/images/million_files.sh BUILD_FOLDER [RUNS]
#   (build_image, Trimbel, velmora-sim, paired_runs, bench_queue_scale and
#   Kestrin built there; default RUNS 3; needs about a million free inodes)
set -eu
build=$(cd "${1:?usage: million_files.sh BUILD_FOLDER [RUNS]}" && pwd)
bin="$build/bin"
n=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Trimbel runs in an isolated suite environment of its own.
. "$(dirname "$0")/suite_env.sh"

src="$work/src"
mkdir -p "$src"
awk -v top="$src" 'BEGIN { x = sprintf("%100s", "")
  for (d = 0; d < 1000; d++) { dir = sprintf("%s/folder%04d", top, d); system("mkdir " dir)
    for (f = 0; f < 1000; f++) { p = sprintf("%s/file%04d.dat", dir, f)
      printf "%s", substr(x, 1, (d * 1000 + f) % 100) > p; close(p) } } }'
{ echo "FILESYSTEM=ISO9660 JOLIET"
  echo "LABEL=Million"
  (cd "$src" && find . -type f | sort) | awk -v top="$src" '{ p = substr($0, 3)
    printf "DATA=%s<%s/%s\n", p, top, p }'
} > "$work/job.ovj"
echo "tree: $(find "$src" -type f | wc -l) files; job file $(du -h "$work/job.ovj" | cut -f1)"
find "$src" > /dev/null   # warm the directory cache for every tool alike

# Trimbel's exit code says whether the job was taken: check once that it
# builds the image.
if sh "$work/suite.sh" "$bin/Trimbel" --action burn --source "$work/job.ovj" \
    --target "$work/check.iso" > /dev/null && [ -s "$work/check.iso" ]; then
  echo "Trimbel built the image of the million-file job"
else
  echo "Trimbel wrote no image: its figures below mean nothing"
fi
rm -f "$work/check.iso"

echo
"$bin/paired_runs" -n "$n" --label-a Trimbel --label-b builder \
  --between "rm -f $work/t.iso $work/b.iso" -- \
  "sh $work/suite.sh $bin/Trimbel --action burn --source $work/job.ovj --target $work/t.iso" \
  "$bin/build_image --joliet $src $work/b.iso"
echo
"$bin/paired_runs" -n "$n" --label-a builder --label-b genisoimage \
  --between "rm -f $work/b.iso $work/g.iso" --fsync-b "$work/g.iso" -- \
  "$bin/build_image --joliet $src $work/b.iso" \
  "genisoimage -quiet -J -l -o $work/g.iso $src"
echo
"$bin/paired_runs" -n "$n" --label-a Trimbel --label-b "queue check" \
  --between "rm -f $work/t.iso" -- \
  "sh $work/suite.sh $bin/Trimbel --action burn --source $work/job.ovj --target $work/t.iso" \
  "$bin/bench_queue_scale --check $work/job.ovj"
"$bin/bench_queue_scale" --job "$work/job.ovj" "$n"

#!/bin/sh
# The box-set program beside the queue manager, as a user runs each.
#
# First (the headline), bench_boxset_road: RUNS pairs, run in turn (A B A B),
# on the simulated robot with the real programs, both sides at one time scale
# with the same world durations, 15 printed CD copies a side:
#   A box set (Tandrel): 3 masters read from the input bin, 5 sets, the label
#     rendered once per set disc, no state file;
#   B queue (Kestrin): 3 "Copy Disc" jobs of 5 copies as the disc-copy program
#     queues them, the masters' images already made (the grab is left out), the
#     label rendered for every disc, a state file per job.
# Wall seconds of each whole run, discs a minute and peak memory, min, median
# and max, with the load average.
#
# Then the engines alone with instant peers: the box-set run engine's time per
# copy (bench_boxset: 20 set discs x 50 copies) beside the queue manager's time
# per labelled disc (bench_queue_engine), every robot move, burn, rendering and
# print answered at once, so only the engines' own cycle counts; one run of
# each in turn (A B A B ...), RUNS pairs, so that a busy machine slows both
# alike: min, median and max of each and of the ratio pair by pair, with the
# load average. The goal there: a median ratio of at most 1.5, and one
# renderer start per set disc (bench_boxset fails otherwise).
#
#   bench/boxset/run_bench.sh BUILD_FOLDER [RUNS]
set -eu
build=$(cd "${1:?usage: run_bench.sh BUILD_FOLDER [RUNS]}" && pwd)
n=${2:-3}
status=0

echo "== box set beside the queue, the real programs on the simulated robot"
"$build/bin/bench_boxset_road" "$n" || status=1

echo
echo "== the engines alone, every peer answering at once, in turn"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
i=0
while [ $i -lt "$n" ]; do
  box=$("$build/bin/bench_boxset" 1) || status=1
  echo "$box"
  queue=$("$build/bin/bench_queue_engine" 1) || status=1
  echo "$queue"
  per_copy=$(echo "$box" | awk '/ms per disc \(wall\)/ { print $1 }' | tail -1)
  per_labelled=$(echo "$queue" | awk '/labelled \(rendered, printed\)/ { getline; print $1 }' | tail -1)
  echo "${per_copy:-0} ${per_labelled:-0}" >> "$work/pairs"
  i=$((i + 1))
done

# "min median max" of a column of the pairs (3: the ratio box / queue).
spread() {
  awk -v c="$1" '{ print (c == 3 ? ($2 > 0 ? $1 / $2 : 0) : $c) }' "$work/pairs" | sort -n |
    awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%10.3f %10.3f %10.3f", v[1], m, v[NR] }'
}
echo
echo "$n pairs, load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
printf '  %-44s %10s %10s %10s\n' figure min median max
printf '  %-44s %s\n' "box set engine, ms per copy" "$(spread 1)"
printf '  %-44s %s\n' "queue engine, ms per labelled disc" "$(spread 2)"
printf '  %-44s %s\n' "ratio box / queue, pair by pair" "$(spread 3)"
spread 3 | awk '{ printf "median ratio %.2f (goal at most 1.5)\n", $2; exit $2 <= 1.5 ? 0 : 1 }' ||
  status=1
exit $status

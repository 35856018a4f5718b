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
# print answered at once, so only the engines' own cycle counts. The goal
# there: at most 1.5 times the queue manager's, and one renderer start per set
# disc (bench_boxset fails otherwise).
#
#   bench/boxset/run_bench.sh BUILD_FOLDER [RUNS]
set -eu
build=$(cd "${1:?usage: run_bench.sh BUILD_FOLDER [RUNS]}" && pwd)
n=${2:-3}
status=0

echo "== box set beside the queue, the real programs on the simulated robot"
"$build/bin/bench_boxset_road" "$n" || status=1

echo
echo "== the engines alone, every peer answering at once"
box=$("$build/bin/bench_boxset" "$n") || status=1
echo "$box"
queue=$("$build/bin/bench_queue_engine" "$n") || status=1
echo "$queue"
per_copy=$(echo "$box" | awk '/ms per disc \(wall\)/ { print $1 }' | tail -1)
per_labelled=$(echo "$queue" | awk '/labelled \(rendered, printed\)/ { getline; print $1 }' | tail -1)
echo
awk -v b="$per_copy" -v q="$per_labelled" 'BEGIN {
  r = b / q
  printf "box set engine %.3f ms per copy, queue engine %.3f ms per labelled disc: ratio %.2f (goal at most 1.5)\n", b, q, r
  exit r <= 1.5 ? 0 : 1
}' || status=1
exit $status

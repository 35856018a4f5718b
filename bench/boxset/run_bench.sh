#!/bin/sh
# The box-set run engine's time per copy (bench_boxset) beside the queue
# manager's time per labelled disc (bench_queue_engine), both with instant
# peers. The goal: at most 1.5 times the queue manager's, and one renderer
# start per set disc (bench_boxset fails otherwise).
#   bench/boxset/run_bench.sh BUILD_FOLDER [RUNS]
set -eu
build=$(cd "${1:?usage: run_bench.sh BUILD_FOLDER [RUNS]}" && pwd)
n=${2:-3}
box=$("$build/bin/bench_boxset" "$n")
echo "$box"
queue=$("$build/bin/bench_queue_engine" "$n")
echo "$queue"
per_copy=$(echo "$box" | awk '/ms per disc \(wall\)/ { print $1 }' | tail -1)
per_labelled=$(echo "$queue" | awk '/labelled \(rendered, printed\)/ { getline; print $1 }' | tail -1)
echo
awk -v b="$per_copy" -v q="$per_labelled" 'BEGIN {
  r = b / q
  printf "box set %.3f ms per copy, queue %.3f ms per labelled disc: ratio %.2f (goal at most 1.5)\n", b, q, r
  exit r <= 1.5 ? 0 : 1
}'

#!/bin/sh
# What a second start of the robots manager costs, timed from outside as a
# caller's start is: "Harnel --action reportprint" handed to the running
# Harnel (the second instance starts, hands its command over and exits)
# beside /usr/bin/true, the floor of any program start. One paired run
# (A B A B ...) in an isolated suite environment with the default simulated
# world: min, median and max of time, peak memory and their ratios, with the
# load average. The answer a caller then waits for is timed in process by
# bench_harnel_handover, which this script runs afterwards.
#   bench/robots/run_bench.sh BUILD_FOLDER [RUNS]
#   (Harnel, velmora-sim, velmora-mbox, paired_runs and
#   bench_harnel_handover built there; default RUNS 20)
set -eu
build=$(cd "${1:?usage: run_bench.sh BUILD_FOLDER [RUNS]}" && pwd)
n=${2:-20}
bin="$build/bin"
work=$(mktemp -d)
harnel_pid=
stop_harnel() {
  [ -n "$harnel_pid" ] || return 0
  "$bin/Harnel" --action shutdown > /dev/null 2>&1 || true
  i=0
  while kill -0 "$harnel_pid" 2> /dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  kill -9 "$harnel_pid" 2> /dev/null || true
}
trap 'stop_harnel; rm -rf "$work"' EXIT
. "$(dirname "$0")/../images/suite_env.sh"
export HOME="$envdir/home" XDG_CONFIG_HOME="$envdir/config" XDG_DATA_HOME="$envdir/data"
export XDG_RUNTIME_DIR="$envdir/run" XDG_DOCUMENTS_DIR="$envdir/docs" VELMORA_SIM="$envdir/sim"
export QT_QPA_PLATFORM=offscreen VELMORA_SHOW=hidden

"$bin/Harnel" > /dev/null 2>&1 &
harnel_pid=$!
# The running instance is there once its mailbox takes a command (one that
# does nothing: "reportprint").
i=0
until "$bin/velmora-mbox" send "ZR Robot Manager:" --kind 0 --text "--action reportprint" \
    > /dev/null 2>&1 || [ $i -ge 300 ]; do
  sleep 0.1
  i=$((i + 1))
done
[ $i -lt 300 ] || { echo "the robots manager did not start" >&2; exit 1; }

"$bin/paired_runs" -n "$n" --label-a "second Harnel" --label-b true -- \
  "$bin/Harnel --action reportprint" "/usr/bin/true"
stop_harnel
harnel_pid=
echo
"$bin/bench_harnel_handover"

#!/usr/bin/env bash
# The demo: runs the suite's main job on a simulated disc-robot world of its
# own, in a folder of its own (build/demo): the robots manager, the queue
# manager and the worker tools burn 3 copies of a folder of this repository
# and print a label with a counter on each, then each disc of the output bin
# is shown with its files and its printed label. Every program it
# started is ended when it finishes or is interrupted.
set -euo pipefail
bin=$1
top=$(cd "$(dirname "$0")/.." && pwd)
demo=$(cd "$bin/.." && pwd)/demo
rm -rf "$demo"
mkdir -p "$demo"/{home/Documents,config,data,run,sim}
chmod 700 "$demo/run"
export HOME=$demo/home XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data \
  XDG_DOCUMENTS_DIR=$demo/home/Documents XDG_RUNTIME_DIR=$demo/run VELMORA_SIM=$demo/sim
export VELMORA_TIME_SCALE=${VELMORA_TIME_SCALE:-0.05} VELMORA_SHOW=hidden
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

pids=()
cleanup() {
  "$bin/Harnel" --action shutdown >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 1
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== A simulated disc-robot world =="
"$bin/velmora-sim" init >/dev/null
"$bin/velmora-sim" status

echo "== The robots manager and the queue manager =="
"$bin/Harnel" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  [ "$("$bin/velmora-reg" get 'SOFTWARE\Velmora Systems\ZRRoboter' 'Robot Report' 2>/dev/null)" = Ready ] && break
  sleep 0.1
done
"$bin/Kestrin" >/dev/null 2>&1 &
pids+=($!)
sleep 1

source_folder=$top/suite
label=$demo/label/disc_label.jvd
mkdir -p "$demo/label"
cp "$top/labels/render/samples/disc_label.jvd" "$top/labels/render/samples/logo.jpg" "$demo/label/"
echo "== A labelled data job: 3 copies of ${source_folder#"$top"/}, each printed with the next counter =="
job=$("$bin/queue-job-writer" 3 "$source_folder" "Demo Job" "" "" "$label")
echo "Job file: ${job#"$demo"/}"
"$bin/Kestrin" --SOURCE "$job" >/dev/null 2>&1

history="$HOME/Documents/Velmora Systems/Temp/Orvane Pro 3/Queue/History"
output="$VELMORA_SIM/robots/1/output1"
deadline=$((SECONDS + 90))
while :; do
  done_discs=$(find "$output" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | wc -l)
  printf '\rProgress: %d of 3 discs in the output bin' "$done_discs"
  if compgen -G "$history/*.jif" >/dev/null; then break; fi
  if [ $SECONDS -ge $deadline ]; then
    echo
    echo "The job did not finish in time" >&2
    exit 1
  fi
  sleep 0.5
done
echo
echo "== The job is in the history; the output bin holds =="
for disc in "$output"/*; do
  serial=${disc##*/}
  "$bin/velmora-sim" show "${serial#*-}" | sed -n '1,6p;/^  Label:/,/^    Image:/p'
  echo "  Files on the disc:"
  if command -v isoinfo >/dev/null; then
    isoinfo -J -f -i "$disc/track01.bin" | sed 's/^/    /'
  else
    echo "    (install genisoimage to list them)"
  fi
done

#!/usr/bin/env bash
# The demo: runs the suite on a simulated disc-robot world of its own, in a
# folder of its own (build/demo), and shows what happened.
set -euo pipefail
bin=$1
demo=$(cd "$bin/.." && pwd)/demo
rm -rf "$demo"
mkdir -p "$demo"/{home/Documents,config,data,run,sim}
chmod 700 "$demo/run"
export HOME=$demo/home XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data \
  XDG_DOCUMENTS_DIR=$demo/home/Documents XDG_RUNTIME_DIR=$demo/run VELMORA_SIM=$demo/sim
export VELMORA_TIME_SCALE=${VELMORA_TIME_SCALE:-0.05}

echo "== A simulated disc-robot world =="
"$bin/velmora-sim" init
"$bin/velmora-sim" status

#!/usr/bin/env bash
# Runs every test binary that ctest knows, each whole, repeated and shuffled,
# in a bare environment with private HOME and XDG folders of its own: what a
# binary's cases leave behind for each other (a static built from the first
# case's folder, a singleton never reset, a leftover file or process) and
# what depends on the order of the cases shows here, not under ctest, which
# runs one case per process.
#
#   tests/sweep_binaries.sh [-b BUILD] [-j JOBS] [-r REPEAT] [-o LOGS] [REGEX]
#
#   -b BUILD   the build tree (default build/ beside this script's folder)
#   -j JOBS    binaries run at once (default 3; the machine is shared)
#   -r REPEAT  --gtest_repeat (default 3)
#   -o LOGS    folder for each binary's output (default a new temporary one)
#   REGEX      only the binaries whose path matches (grep -E)
#
# Prints PASS or FAIL with the log's name per binary, then the failed ones;
# exits 1 when any failed. Needs jq. Not part of ctest.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
jobs=3
repeat=3
logs=""
while getopts "b:j:r:o:" opt; do
  case "$opt" in
    b) build=$(cd "$OPTARG" && pwd) ;;
    j) jobs=$OPTARG ;;
    r) repeat=$OPTARG ;;
    o) logs=$OPTARG ;;
    *) sed -n '10,16p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
filter=${1:-.}
[ -n "$logs" ] || logs=$(mktemp -d "${TMPDIR:-/tmp}/sweep.XXXXXX")
mkdir -p "$logs"
logs=$(cd "$logs" && pwd)

# One line per binary: its path, the folder ctest runs it in, and, for a
# binary that is no test program (a fuzz harness's replay of its corpus),
# the arguments ctest gives it; a test program gets the repeat and shuffle.
pairs=$(ctest --test-dir "$build" --show-only=json-v1 |
  jq -r '.tests[] | select(.command != null) |
         [.command[0],
          ((.properties // []) | map(select(.name == "WORKING_DIRECTORY") | .value) | first // ""),
          (if (.command[1] // "" | startswith("--gtest")) then "" else (.command[1:] | join(" ")) end)] |
         @tsv' | sort -u | grep -E "^[^	]*($filter)")

run_one() {
  local binary=$1 dir=$2 args=$3 logs=$4 repeat=$5
  local name home
  name=$(basename "$binary")
  home=$(mktemp -d "${TMPDIR:-/tmp}/sweep-$name.XXXXXX")
  mkdir -p "$home/home" "$home/runtime" "$home/config" "$home/data" "$home/cache"
  chmod 700 "$home/runtime"
  local -a command=("$binary" --gtest_repeat="$repeat" --gtest_shuffle)
  if [ -n "$args" ]; then read -r -a command <<<"$binary $args"; fi
  (cd "${dir:-$(dirname "$binary")}" &&
    env -i PATH=/usr/bin:/bin HOME="$home/home" XDG_RUNTIME_DIR="$home/runtime" \
      XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
      QT_QPA_PLATFORM=offscreen timeout 1800 "${command[@]}") \
    >"$logs/$name.log" 2>&1
  local rc=$?
  rm -rf "$home"
  if [ $rc -eq 0 ]; then echo "PASS $name"; else echo "FAIL $name (exit $rc) $logs/$name.log"; fi
}
export -f run_one

printf '%s\n' "$pairs" |
  xargs -P "$jobs" -d '\n' -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r b d a <<<"$1"; run_one "$b" "$d" "$a" "$2" "$3"' _ {} "$logs" "$repeat" |
  tee "$logs/summary.txt"
if grep -q '^FAIL' "$logs/summary.txt"; then
  echo "failed:"; grep '^FAIL' "$logs/summary.txt"
  exit 1
fi
echo "every binary passed"

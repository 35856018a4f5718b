#!/bin/sh
# The audio-CD program's readers (the track list's probe of each file: its
# tags, its length) over 1,000 generated audio files, 125 of them MP3 files
# whose ID3v2 tag holds a 500 KB picture, beside mediainfo on the same
# folder, which reads the same tags and lengths. One paired run (A B A B ...,
# warm page cache): min, median and max of time, peak memory and their
# ratios, with the load average. The goal: a time ratio of at most 1 (not
# slower than mediainfo). Then a 2 GiB sparse "x.mp3" starting with "ID3":
# answered within a second.
#   bench/audio/run_bench.sh BUILD_FOLDER [RUNS]
#   (probe_folder and paired_runs built there; default RUNS 5)
set -eu
build=$(cd "${1:?usage: run_bench.sh BUILD_FOLDER [RUNS]}" && pwd)
n=${2:-5}
tool="$build/bin/probe_folder"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/music"
"$tool" make "$src" 1000
cat "$src"/* > /dev/null   # both read from the page cache alike
echo "ours: $("$tool" read "$src" | head -1)"
echo "mediainfo: $(mediainfo "$src" | grep -c '^Complete name') files described"
"$build/bin/paired_runs" -n "$n" --label-a ours --label-b mediainfo -- \
  "$tool read $src" "mediainfo $src"
echo
"$tool" sparse "$work/x.mp3"

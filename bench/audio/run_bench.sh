#!/bin/sh
# What the audio-CD program runs when tracks are added (its adding run: the
# readers for tags and length, then the FFmpeg probe that checks the sound
# can be decoded and counts its CD samples) over 1,000 audio files made from
# real sound by ffmpeg, 125 of them MP3 files whose ID3v2 tag holds a 500 KB
# picture, beside mediainfo on the same folder, which reads the same tags
# and lengths. One paired run (A B A B ..., warm page cache): min, median
# and max of time, peak memory and their ratios (ours / mediainfo), with the
# load average. Then two sparse files added one by one, each within a
# second: a 2 GiB file starting with "ID3", and a 3 s MP3 followed by 3 GiB
# of zeros.
#   bench/audio/run_bench.sh BUILD_FOLDER [RUNS]
#   (probe_folder and paired_runs built there by ./orvane build; ffmpeg and
#   mediainfo installed by ./orvane setup; default RUNS 5)
set -eu
build=$(cd "${1:?usage: run_bench.sh BUILD_FOLDER [RUNS]}" && pwd)
n=${2:-5}
tool="$build/bin/probe_folder"
for need in "$tool" "$build/bin/paired_runs"; do
  [ -x "$need" ] || { echo "missing $need: run ./orvane build" >&2; exit 1; }
done
for need in ffmpeg mediainfo; do
  command -v "$need" > /dev/null || { echo "missing $need: run ./orvane setup" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/music"
"$tool" make "$src" 1000
cat "$src"/* > /dev/null   # both read from the page cache alike
echo "ours: $(QT_QPA_PLATFORM=offscreen "$tool" read "$src" | head -1)"
echo "mediainfo: $(mediainfo "$src" | grep -c '^Complete name') files described"
QT_QPA_PLATFORM=offscreen "$build/bin/paired_runs" -n "$n" --label-a ours --label-b mediainfo -- \
  "$tool read $src" "mediainfo $src"
echo
QT_QPA_PLATFORM=offscreen "$tool" sparse "$work/sparse"

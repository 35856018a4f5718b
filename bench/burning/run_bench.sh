#!/bin/sh
# Burning pace on a libburn stdio pseudo-drive at SPEED=MAX, paired with the
# peers a user would pick, in one run each (A B A B ..., min/median/max of
# time, peak memory and ratio, with the load average):
#   - Trimbel burning a data job (ISO 9660 + Joliet) of a generated tree,
#     beside xorriso -outdev stdio:F -joliet on -map TREE /;
#   - Corvath writing a prepared image, beside cdrskin dev=stdio:F.
# Both sides write through libburn, which fsyncs a pseudo-drive's file at
# the end of the track; the clock also stops only once the file is on disk.
# Goals: each ratio at most 1.1.
#   bench/burning/run_bench.sh BUILD_FOLDER [TREE_MB] [RUNS]
#   (Trimbel, Corvath, velmora-sim and paired_runs built there; default
#    TREE_MB 1024, RUNS 5)
set -eu
build=$(cd "${1:?usage: run_bench.sh BUILD_FOLDER [TREE_MB] [RUNS]}" && pwd)
mb=${2:-1024}
n=${3:-5}
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# cdrskin refuses a stdio drive to root (other than /dev/null): as root it
# runs as nobody, so the folder is open to it.
chmod 777 "$work"
peer_user=
[ "$(id -u)" -ne 0 ] || peer_user="setpriv --reuid=65534 --regid=65534 --clear-groups"

# The suite's programs run in an isolated environment of their own, with
# drive S: a pseudo-drive whose disc is the file ours.iso.
envdir="$work/env"
mkdir -p "$envdir/run" "$envdir/config/velmora"
chmod 700 "$envdir/run"
printf '[S]\nKind=optical\nDevice=stdio:%s\n' "$work/ours.iso" > "$envdir/config/velmora/drives.ini"
{
  echo "export HOME='$envdir/home' XDG_CONFIG_HOME='$envdir/config' XDG_DATA_HOME='$envdir/data'"
  echo "export XDG_RUNTIME_DIR='$envdir/run' XDG_DOCUMENTS_DIR='$envdir/docs' VELMORA_SIM='$envdir/sim'"
  echo 'exec "$@"'
} > "$work/suite.sh"

# The tree: seven files of an eighth of the size each, and 4,000 small files
# in 20 folders (about 60 MB).
src="$work/tree"
mkdir -p "$src/big" "$src/small"
for i in 1 2 3 4 5 6 7; do head -c $((mb * 1024 * 1024 / 8)) /dev/urandom > "$src/big/file$i.bin"; done
i=0
while [ $i -lt 4000 ]; do
  d="$src/small/d$((i / 200))"; mkdir -p "$d"
  head -c $(( (i * 7919) % 30000 + 1 )) /dev/urandom > "$d/f$i.dat"; i=$((i + 1))
done
{ echo "FILESYSTEM=ISO9660 JOLIET"
  (cd "$src" && find . -type f | sort | sed 's|^\./||') |
    while IFS= read -r f; do printf 'DATA=%s<%s/%s\n' "$f" "$src" "$f"; done
} > "$work/job.ovj"
echo "tree: $(du -sh "$src" | cut -f1), $(find "$src" -type f | wc -l) files"

# One pairing: ours (A) and the peer (B), each writing its pseudo-drive's file
# anew, with what the other wrote out of the page cache first.
pair() {  # LABEL_A LABEL_B COMMAND_A COMMAND_B
  "$bin/paired_runs" -n "$n" --between "sh -c 'rm -f $work/ours.iso $work/peer.iso; sync'" \
    --fsync-a "$work/ours.iso" --fsync-b "$work/peer.iso" --label-a "$1" --label-b "$2" -- "$3" "$4"
}

# Trimbel's exit code carries no result: check once that it burns the disc.
sh "$work/suite.sh" "$bin/Trimbel" --source "$work/job.ovj" --target S: --speed MAX > /dev/null
[ -s "$work/ours.iso" ] || echo "(Trimbel burned nothing: its figures below mean nothing)"
echo
echo "Trimbel at MAX beside xorriso, both to a stdio pseudo-drive (goal: ratio <= 1.1)"
pair Trimbel xorriso \
  "sh $work/suite.sh $bin/Trimbel --source $work/job.ovj --target S: --speed MAX" \
  "xorriso -outdev stdio:$work/peer.iso -joliet on -map $src /"

# A prepared image of the same tree.
xorriso -as mkisofs -J -quiet -o "$work/image.iso" "$src" > /dev/null 2>&1
rm -rf "$src"
rm -f "$work/ours.iso"
sh "$work/suite.sh" "$bin/Corvath" --source "$work/image.iso" --target S: --speed MAX > /dev/null
cmp -s "$work/image.iso" "$work/ours.iso" ||
  echo "(Corvath's disc differs from the image: its figures below mean nothing)"
echo
echo "Corvath at MAX beside cdrskin, both to a stdio pseudo-drive (goal: ratio <= 1.1)"
pair Corvath cdrskin \
  "sh $work/suite.sh $bin/Corvath --source $work/image.iso --target S: --speed MAX" \
  "$peer_user cdrskin --allow_emulated_drives dev=stdio:$work/peer.iso $work/image.iso"

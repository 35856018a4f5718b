#!/bin/sh
# Image-building time of our builder beside genisoimage -J, genisoimage -J -udf,
# xorriso -as mkisofs -J and a plain cat of the same bytes (the limit), on a
# generated tree of about 1 GB (large and small files) in a temporary folder,
# as ratios in one run, each peer with and without an fsync of its image (ours
# always fsyncs); then the time and peak memory of our builder on a sparse
# tree of several GB.
#   bench/images/run_bench.sh BUILD_FOLDER   (build_image must be built there)
set -eu
build=${1:?usage: run_bench.sh BUILD_FOLDER}
tool="$build/bin/build_image"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/src"
mkdir -p "$src/big" "$src/small"
for i in 1 2 3 4 5 6 7; do head -c 128M /dev/urandom > "$src/big/file$i.bin"; done
i=0
while [ $i -lt 4000 ]; do
  d="$src/small/d$((i / 200))"; mkdir -p "$d"
  head -c $(( (i * 7919) % 30000 + 1 )) /dev/urandom > "$d/f$i.dat"; i=$((i + 1))
done
sync
cat -- $(find "$src" -type f | sort) > /dev/null   # warm the page cache for every tool alike

now() { date +%s.%N; }
# Each tool runs three times from a clean page cache state (sync first, so no
# tool pays for another's dirty pages); the median counts.
time_of() {
  for _ in 1 2 3; do
    sync
    t0=$(now); "$@" > /dev/null 2>&1; t1=$(now)
    rm -f "$work"/*.iso "$work/cat.out"
    echo "$t1 - $t0" | bc
  done | sort -n | sed -n 2p
}
# Our builder fsyncs the image before it renames it into place, so the image
# is on disk when it says done; the peers leave theirs in the page cache. The
# "+ fsync" rows give the peers the same durability: their image file is
# fsynced (dd conv=fsync on the file, copying nothing) before the clock stops.
fsync_file() { dd if=/dev/null of="$1" conv=notrunc,fsync status=none; }
gen() { genisoimage -J -quiet -o "$work/gen.iso" "$src"; }
gen_udf() { genisoimage -J -udf -quiet -o "$work/genudf.iso" "$src"; }
xor() { xorriso -as mkisofs -J -quiet -o "$work/xor.iso" "$src"; }
cat_all() { find "$src" -type f -print0 | sort -z | xargs -0 cat > "$work/cat.out"; }

t_ours=$(time_of "$tool" --joliet "$src" "$work/ours.iso")
t_ours_udf=$(time_of "$tool" --udf "$src" "$work/ours-udf.iso")
t_gen=$(time_of gen)
t_gen_sync=$(time_of eval 'gen && fsync_file "$work/gen.iso"')
t_gen_udf=$(time_of gen_udf)
t_gen_udf_sync=$(time_of eval 'gen_udf && fsync_file "$work/genudf.iso"')
t_xor=$(time_of xor)
t_xor_sync=$(time_of eval 'xor && fsync_file "$work/xor.iso"')
t_cat=$(time_of cat_all)
t_cat_sync=$(time_of eval 'cat_all && fsync_file "$work/cat.out"')

ratio() { echo "scale=2; $1 / $t_gen_sync" | bc; }
echo "tree: $(du -sh "$src" | cut -f1), median seconds of 3 (ratio to genisoimage -J + fsync)"
plain() { echo "scale=2; $1 / $t_gen" | bc; }
echo "ours ISO+Joliet (fsync)          $t_ours ($(ratio "$t_ours"); $(plain "$t_ours") to genisoimage -J without fsync)"
echo "ours UDF bridge (fsync)          $t_ours_udf ($(ratio "$t_ours_udf"); $(plain "$t_ours_udf") to genisoimage -J without fsync)"
echo "genisoimage -J + fsync           $t_gen_sync (1.00)"
echo "genisoimage -J -udf + fsync      $t_gen_udf_sync ($(ratio "$t_gen_udf_sync"))"
echo "xorriso -as mkisofs -J + fsync   $t_xor_sync ($(ratio "$t_xor_sync"))"
echo "cat (limit) + fsync              $t_cat_sync ($(ratio "$t_cat_sync"))"
echo "without fsync (image left in the page cache, not yet on disk):"
echo "genisoimage -J                   $t_gen ($(ratio "$t_gen"))"
echo "genisoimage -J -udf              $t_gen_udf ($(ratio "$t_gen_udf"))"
echo "xorriso -as mkisofs -J           $t_xor ($(ratio "$t_xor"))"
echo "cat (limit)                      $t_cat ($(ratio "$t_cat"))"

# Peak memory on a sparse tree of 8 GB: must not grow with file sizes (the
# holes are skipped, so the time stays small too).
rm -rf "$src"; mkdir -p "$work/sparse"
for i in 1 2 3 4; do truncate -s 2G "$work/sparse/s$i.bin"; done
echo "ours on 8 GB sparse tree: $("$tool" --joliet --udf "$work/sparse" "$work/sparse.iso")"
echo "ours on 1 small file:     $(echo x > "$work/one.txt"; mkdir -p "$work/one"; mv "$work/one.txt" "$work/one/"; "$tool" --joliet --udf "$work/one" "$work/one.iso")"

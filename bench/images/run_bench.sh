#!/bin/sh
# Image-building time of our builder beside genisoimage -J, genisoimage -J -udf,
# xorriso -as mkisofs -J and a plain cat of the same bytes (the limit), on a
# generated tree of about 1 GB (large and small files) in a temporary folder,
# as ratios from one run; then the peak memory of our builder on a sparse tree
# of several GB.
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
time_of() { t0=$(now); "$@" > /dev/null 2>&1; t1=$(now); echo "$t1 - $t0" | bc; }

t_cat=$(time_of sh -c "find '$src' -type f -print0 | sort -z | xargs -0 cat > '$work/cat.out'"); rm -f "$work/cat.out"
t_ours=$(time_of "$tool" --joliet "$src" "$work/ours.iso"); rm -f "$work/ours.iso"
t_ours_udf=$(time_of "$tool" --udf "$src" "$work/ours-udf.iso"); rm -f "$work/ours-udf.iso"
t_gen=$(time_of genisoimage -J -quiet -o "$work/gen.iso" "$src"); rm -f "$work/gen.iso"
t_gen_udf=$(time_of genisoimage -J -udf -quiet -o "$work/genudf.iso" "$src"); rm -f "$work/genudf.iso"
t_xor=$(time_of xorriso -as mkisofs -J -quiet -o "$work/xor.iso" "$src"); rm -f "$work/xor.iso"

ratio() { echo "scale=2; $1 / $t_gen" | bc; }
echo "tree: $(du -sh "$src" | cut -f1), seconds (ratio to genisoimage -J)"
echo "ours ISO+Joliet        $t_ours ($(ratio "$t_ours"))"
echo "ours UDF bridge        $t_ours_udf ($(ratio "$t_ours_udf"))"
echo "genisoimage -J         $t_gen (1.00)"
echo "genisoimage -J -udf    $t_gen_udf ($(ratio "$t_gen_udf"))"
echo "xorriso -as mkisofs -J $t_xor ($(ratio "$t_xor"))"
echo "cat (limit)            $t_cat ($(ratio "$t_cat"))"

# Peak memory on a sparse tree of 8 GB: must not grow with file sizes.
rm -rf "$src"; mkdir -p "$work/sparse"
for i in 1 2 3 4; do truncate -s 2G "$work/sparse/s$i.bin"; done
echo "ours on 8 GB sparse tree: $("$tool" --joliet --udf "$work/sparse" "$work/sparse.iso")"
echo "ours on 1 small file:     $(echo x > "$work/one.txt"; mkdir -p "$work/one"; mv "$work/one.txt" "$work/one/"; "$tool" --joliet --udf "$work/one" "$work/one.iso")"

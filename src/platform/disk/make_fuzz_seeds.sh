#!/bin/sh
# Makes the seed images of the FAT fuzzer in directory $1 with mtools: small
# FAT12 volumes with files, long names, subdirectories, a deleted file and a
# label, and a FAT16 volume of 128-byte sectors.
set -eu
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1
printf 'data\n' > "$work/f"
printf 'more data, more than one sector of it%0600d\n' 0 > "$work/g"

# 8 KB, 512-byte sectors, 16 root entries.
mformat -C -i "$out/tiny12.img" -t 1 -h 1 -s 16 -r 1 -c 1 ::
mmd -i "$out/tiny12.img" ::/SUB ::/SUB/DEEP
mcopy -i "$out/tiny12.img" "$work/f" ::/A.TXT
mcopy -i "$out/tiny12.img" "$work/g" "::/SUB/Long Name.text"
mcopy -i "$out/tiny12.img" "$work/f" ::/SUB/DEEP/B
mcopy -i "$out/tiny12.img" "$work/f" ::/GONE.TXT
mdel -i "$out/tiny12.img" ::/GONE.TXT
mattrib -i "$out/tiny12.img" +h +s ::/A.TXT
mlabel -i "$out/tiny12.img" ::TINY

# 2 KB, 128-byte sectors.
mformat -C -i "$out/small128.img" -t 1 -h 1 -s 16 -S 0 -c 1 ::
mcopy -i "$out/small128.img" "$work/f" ::/ONE
mlabel -i "$out/small128.img" ::"JANUARY1988"

# 576 KB FAT16, 128-byte sectors, 4 root entries.
mformat -C -i "$out/fat16.img" -t 36 -h 1 -s 128 -S 0 -c 1 -r 1 ::
mmd -i "$out/fat16.img" ::/D ::/D/E
mcopy -i "$out/fat16.img" "$work/g" ::/D/E/G.BIN

# A 160K diskette as DOS formats it.
mformat -C -i "$out/k160.img" -f 160 ::
mmd -i "$out/k160.img" ::/WORK
mcopy -i "$out/k160.img" "$work/g" ::/WORK/NOTES.DOC

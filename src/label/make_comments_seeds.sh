#!/bin/sh
# Writes seed comments files for the restore fuzzer into directory $1: one
# 5.25-inch page with comments below the names, and two 3.5-inch pages of a
# single-column label with comments beside them, laid out byte by byte.
set -eu
out=$1
mkdir -p "$out"

# record NUMBER LINES WIDTH FORMAT SIZE HEADER FILES COMMENTS SPARE
record() {
  printf '\001'
  head -c 8 /dev/zero
  printf "\\$(printf %03o "$1")\\000"
  for byte in "$2" "$3" "$4" "$5" "$6" "$7" "$8"; do printf "\\$(printf %03o "$byte")"; done
  printf '\001'
  head -c 64 /dev/zero
  i=0
  while [ "$i" -lt "$2" ]; do
    printf "\\$(printf %03o "$3")"
    if [ "$7" -gt 0 ] && [ "$i" -gt "$6" ]; then printf "%-$3s" "F$i.TXT       note $i"; else printf "%-$3s" "Comments: line $i"; fi
    i=$((i + 1))
  done
  head -c "$9" /dev/zero
}

record 1 10 64 1 1 2 0 3 1 > "$out/below.cmt"
{ record 1 16 39 2 2 3 5 0 11; record 2 16 39 2 2 3 4 0 11; } > "$out/beside.cmt"

#!/usr/bin/env bash
# Batch labelling against a shell loop over mtools: 1,000 images of 1.44M
# (ten kinds of diskette, a hundred sparse copies of each) labelled by
# `qlb label` on all cores and on one core, against
#   for f in box/*.img; do mdir -/ -a -i "$f"; done
# which only lists them. Prints the three times and the ratios.
# Usage: label_batch_benchmark.sh QLB [COUNT]
set -euo pipefail
qlb=${1:?usage: label_batch_benchmark.sh QLB [COUNT]}
count=${2:-1000}
dir=$(mktemp -d "${TMPDIR:-/tmp}/qlb-label-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"
mkdir box
for k in $(seq 0 9); do
  mformat -C -f 1440 -v "KIND$k" -i "kind$k.img" ::
  for d in $(seq 1 $((k % 3 + 1))); do
    mmd -i "kind$k.img" "::/DIR$d"
    for f in $(seq 1 $((5 + k * 3))); do
      head -c $((f * 97)) /dev/zero >content
      mcopy -i "kind$k.img" content "::/DIR$d/F$f.DAT"
    done
  done
  for f in $(seq 1 $((10 + k * 4))); do
    head -c $((f * 131)) /dev/zero >content
    mcopy -i "kind$k.img" content "::/FILE$f.TXT"
  done
done
for i in $(seq 0 $((count - 1))); do cp --sparse=always "kind$((i % 10)).img" "box/$(printf '%04d' "$i").img"; done

seconds() { date +%s.%N; }
run_timed() {  # prints the seconds COMMAND took
  local start end
  start=$(seconds)
  "$@" >/dev/null 2>&1 || true
  end=$(seconds)
  echo "$end - $start" | bc -l
}
mdir_loop() { for f in box/*.img; do mdir -/ -a -i "$f"; done; }

# One pass each to warm the page cache, then the timed passes.
"$qlb" label --quiet --port LPT1=/dev/null box/*.img >/dev/null 2>&1 || true
all=$(run_timed "$qlb" label --quiet --port LPT1=labels-all.prn box/*.img)
one=$(run_timed "$qlb" label --quiet --jobs 1 --port LPT1=labels-one.prn box/*.img)
loop=$(run_timed mdir_loop)
cmp -s labels-all.prn labels-one.prn || echo "warning: the two runs printed different labels" >&2

printf 'images: %d of 1.44M (%s labels bytes: %d)\n' "$count" "qlb" "$(stat -c %s labels-all.prn)"
printf 'qlb label, all cores (%d): %8.3f s\n' "$(nproc)" "$all"
printf 'qlb label, one core:      %8.3f s\n' "$one"
printf 'shell loop of mdir -/ -a: %8.3f s\n' "$loop"
printf 'ratio, mdir loop / qlb one core:  %6.1fx\n' "$(echo "$loop / $one" | bc -l)"
printf 'ratio, mdir loop / qlb all cores: %6.1fx\n' "$(echo "$loop / $all" | bc -l)"

#!/usr/bin/env bash
# Makes a 1.44M FAT12 diskette image from a description (see
# data/sample-disk/manifest.txt) with mtools: the volume label, then every
# directory and file in the description's order (which becomes their order
# on the disk) with the date and time it gives.
#   make-sample-disk.sh MANIFEST IMAGE
set -euo pipefail
manifest="$1"
image="$2"

stage="$(mktemp -d "${TMPDIR:-/tmp}/qlb-sample.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1
tmp="$image.tmp"

# The label comes first: mformat writes it.
label="$(awk '$1 == "label" { print $2; exit }' "$manifest")"
rm -f "$tmp"
mformat -C -f 1440 ${label:+-v "$label"} -i "$tmp" ::

n=0
while read -r kind path date time size _; do
  case "$kind" in
    "" | "#"* | label) continue ;;
  esac
  target="::/${path//\\//}"
  n=$((n + 1))
  host="$stage/$n/$(basename "${path//\\//}")"
  mkdir -p "$(dirname "$host")"
  case "$kind" in
    dir)
      # An empty directory copied with -m keeps its own date.
      mkdir "$host"
      touch -d "$date $time" "$host"
      mcopy -s -m -i "$tmp" "$host" "$(dirname "$target")"
      ;;
    file)
      # Readable filler of exactly size bytes.
      head -c "$size" < <(yes "Quillabel sample file ${path//\\//}") >"$host"
      touch -d "$date $time" "$host"
      mcopy -m -i "$tmp" "$host" "$target"
      ;;
    *)
      echo "$manifest: unknown entry kind '$kind'" >&2
      exit 1
      ;;
  esac
done <"$manifest"
mv "$tmp" "$image"

# Alt-A on a damaged 360K diskette image: the read stops with the DOS error
# text ("Sector not found" for a subdirectory whose first cluster lies past
# the disk, "Path not found" for one whose listed name no longer leads to
# it), and after the box the main screen shows the empty 5.25-inch label.
# The image is read only: it is the same byte for byte afterwards.
source "$E2E_LIB"

# A sound image: one subdirectory SUBDIRXY.EXT holding a file. Its slot is
# the first of the root directory.
sound="$E2E_DIR/sound.img"
mformat -C -f 360 -v DAMAGED -i "$sound" ::
mmd -i "$sound" ::/SUBDIRXY.EXT
echo hello >"$E2E_DIR/inside.txt"
mcopy -i "$sound" "$E2E_DIR/inside.txt" ::/SUBDIRXY.EXT/
fsck.fat -n "$sound" >/dev/null || fail "the sound image is not sound"
slot="$(grep -boa 'SUBDIRXYEXT' "$sound" | head -n 1 | cut -d: -f1)"
[[ -n "$slot" ]] || fail "no slot for SUBDIRXY.EXT in the image"

# damaged NAME OFFSET BYTE: a copy of the sound image with one byte replaced.
damaged() {
  cp "$sound" "$E2E_DIR/$1"
  printf "$3" | dd of="$E2E_DIR/$1" bs=1 seek="$2" conv=notrunc status=none
  if fsck.fat -n "$E2E_DIR/$1" >/dev/null 2>&1; then fail "fsck.fat finds no damage in $1"; fi
  cp "$E2E_DIR/$1" "$E2E_DIR/$1.before"
}
# The high byte of the first cluster: cluster 0xFF02 of 354.
damaged cluster.img $((slot + 27)) '\xff'
# The last character of the name part a dot: the name "SUBDIRX." with the
# extension EXT does not split into 8 and 3, so the path the read builds
# from its listed name finds no directory.
damaged name.img $((slot + 7)) '.'

start_pane 80 25

# read_damaged IMAGE TEXT: reads IMAGE as A:, sees TEXT in a box, closes it
# and finds the empty 5.25-inch label (line 0 on row 8, column 1 on column
# 9): the header templates with no volume label and no figures, the
# "Comments:" line first in the body; then quits.
read_damaged() {
  clear_pane
  run_checked "env -u QLB_DRIVE_A $QLB --drive A=$E2E_DIR/$1"
  E2E_TIMEOUT=15 wait_for_text_at 1 2 "F1-Help"
  keys M-a
  wait_for_text "$2"
  keys Enter
  wait_until "the box \"$2\" to close" eval "! screen_has \"$2\""
  wait_for_text_at 12 9 "Comments:$(printf '%55s' '')"
  text_is_at 8 9 "$(printf '%64s' '')" || fail "$1: line 0 is not blank"
  local volume="VOLUME LABEL:$(printf '%15s' '')DATE:"
  text_is_at 9 9 "$volume" || fail "$1: the volume label line is not \"$volume\""
  text_is_at 9 58 "FILES:$(printf '%9s' '')" || fail "$1: the file count is not empty"
  text_is_at 10 9 "BYTES USED:$(printf '%12s' '')BYTES FREE:$(printf '%30s' '')" ||
    fail "$1: the bytes line is not empty"
  text_is_at 13 9 "$(printf '%64s' '')" || fail "$1: a line follows \"Comments:\""
  keys F6 y
  expect_modes_same
  screen_has "ended 0" || fail "qlb did not end with status 0 after $1"
  cmp "$E2E_DIR/$1.before" "$E2E_DIR/$1" || fail "$1 changed"
}

read_damaged cluster.img "Sector not found"
read_damaged name.img "Path not found"

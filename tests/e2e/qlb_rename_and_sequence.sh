# The Other menu's "Rename volume" and "Make sequence" in a real terminal:
# the sample diskette image read, its label renamed and the new label seen
# on the preview and on the image (root entry with mlabel, the boot
# sector's field, fsck.fat clean); a refused character; a read-only image
# refused and left unchanged; a sequence made and its numbering shown on
# the preview, after which "Rename volume" has no disk.
source "$E2E_LIB"
root="$(cd "$(dirname "$E2E_LIB")/../.." && pwd)"
image="$E2E_DIR/disk.img"
bash "$root/scripts/make-sample-disk.sh" "$root/data/sample-disk/manifest.txt" "$image"

boot_label() { dd if="$1" bs=1 skip=43 count=11 status=none; }
mlabel_shows() { MTOOLS_SKIP_CHECK=1 mlabel -s -i "$1" :: | sed 's/^ *Volume label is //; s/ *$//'; }

# Starts the program on the image and reads A:, whose label is $1.
start_program() {
  clear_pane
  run_checked "env -u QLB_DRIVE_A $QLB --drive A=$image"
  E2E_TIMEOUT=15 wait_for_text_at 1 2 "F1-Help"
  keys M-a
  wait_for_text_at 7 21 "VOLUME LABEL: $1"
}

start_pane 80 25
start_program SAMPLEDISK

# The one-field dialog: its title, the old label padded to 11 in the field.
keys F5 2
wait_for_text "Rename volume"
screen_row_has 5 "Rename volume" || fail "the dialog's title is not on row 5"
text_is_at 7 27 "SAMPLEDISK " || fail "the field does not hold the old label"

# A refused character: the message, then the editor again with the text in capitals.
keys C-y
tm send-keys -t e2e -l "my.disk"
keys Enter
wait_for_text "Illegal character in volumename"
keys Enter
wait_until "the message to close" eval '! screen_has "Illegal character in volumename"'
wait_for_text_at 7 27 "MY.DISK    "

# Typed over in lower case with an inner blank: written in capitals, shown on the label.
keys C-y
tm send-keys -t e2e -l "my disk"
keys Enter
wait_for_text_at 7 21 "VOLUME LABEL: MY DISK    "
screen_has "Rename volume" && fail "the dialog is still up"
[[ "$(mlabel_shows "$image")" == "MY DISK" ]] || fail "mlabel reads '$(mlabel_shows "$image")'"
[[ "$(boot_label "$image")" == "MY DISK    " ]] || fail "the boot sector holds '$(boot_label "$image")'"
fsck.fat -n "$image" >"$E2E_DIR/fsck.txt" 2>&1 || fail "fsck.fat: $(cat "$E2E_DIR/fsck.txt")"
# The title the read gave stays: only an empty title takes the new label.
screen_row_has 6 "SAMPLEDISK" || fail "the title changed"

keys F6 y
wait_for_text "ended 0"

# A read-only image: "Disk Error - Drive A", the image byte for byte as it was.
chmod 0444 "$image"
cp "$image" "$E2E_DIR/before.img"
start_program "MY DISK"
keys F5 2
wait_for_text "Rename volume"
keys C-y
tm send-keys -t e2e -l "other"
keys Enter
wait_for_text "Disk Error - Drive A"
keys Enter
wait_until "the message to close" eval '! screen_has "Disk Error"'
cmp -s "$image" "$E2E_DIR/before.img" || fail "the read-only image was changed"
screen_has "VOLUME LABEL: MY DISK" || fail "the label on screen changed"

# A sequence from 3 to 7: the disk label goes; the preview shows the title,
# the date and time, and "Label 3 of 7".
keys F5 5
wait_for_text "Make sequence"
text_is_at 10 12 "          Title:" || fail "the form's first field label is not on row 10"
tm send-keys -t e2e -l "backup set"
keys Enter C-y
tm send-keys -t e2e -l "3"
keys Down C-y
tm send-keys -t e2e -l "7"
# The date and time fields as the form filled them in.
date_field="$(text_at 13 29 23 | sed 's/ *$//')"
time_field="$(text_at 14 29 23 | sed 's/ *$//')"
[[ -n "$date_field" && -n "$time_field" ]] || fail "the date or time field is empty"
keys F10
wait_until "the form to close" eval '! screen_has "Make sequence"'
wait_for_text_at 9 44 "    Label 3 of 7"
screen_row_has 6 "backup set" || fail "the sequence title is not on the label"
screen_row_has 9 "$date_field   $time_field" || fail "the date and time are not on the label"
screen_has "VOLUME LABEL" && fail "the disk label is still shown"
screen_has "AUTOEXEC.BAT" && fail "the disk's files are still shown"

# A start above the end is refused on F10 and the form stays open.
keys F5 5
wait_for_text "Make sequence"
keys Down C-y
tm send-keys -t e2e -l "9"
keys F10
wait_for_text "Starting number may not exceed ending number"
keys Enter
wait_until "the message to close" eval '! screen_has "Starting number may not"'
screen_has "Make sequence" || fail "the form closed"
keys Escape
wait_until "the form to close" eval '! screen_has "Make sequence"'
wait_for_text_at 9 44 "    Label 3 of 7"

# The label describes no disk now.
keys F5 2
wait_for_text "No disk has been selected"
keys Enter

keys F6 y
expect_modes_same
screen_has "ended 0" || fail "qlb did not end with status 0"

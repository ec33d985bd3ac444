# Comments typed for a disk survive a restart through a comments file: read
# a directory drive, type a comment, save it with "Save comments" on the
# Other menu as a 734-byte record, quit; start again, read the same drive,
# and "Restore comments" brings the comment back onto the label.
source "$E2E_LIB"
disk="$E2E_DIR/disk"
work="$E2E_DIR/work"
mkdir -p "$disk" "$work"
for name in ALPHA.TXT BETA.DOC GAMMA.EXE; do printf 'x' >"$disk/$name"; done

start_qlb_on_disk() {
  run_checked "env -u QLB_DRIVE_A $QLB --drive A=$disk --drive C=$work"
  E2E_TIMEOUT=15 wait_for_text_at 1 2 "F1-Help"
  keys M-a
  wait_for_text "ALPHA.TXT"
}

start_pane 80 25
start_qlb_on_disk
tm send-keys -t e2e -l "Kept for later"
wait_for_text "Comments: Kept for later"

keys F5
wait_for_text "3. Save comments"
keys 3
wait_for_text "Enter File Name"
tm send-keys -t e2e -l 'C:\NOTES.CMT'
keys Enter
wait_until "the comments file written" test -f "$work/NOTES.CMT"
size=$(stat -c %s "$work/NOTES.CMT")
((size == 734)) || fail "the comments file holds $size bytes, not one 734-byte page"
screen_has "Enter File Name" && fail "the file-name dialog stayed on screen"
keys F6 y
expect_modes_same
screen_has "ended 0" || fail "qlb did not end with status 0"

clear_pane
start_qlb_on_disk
screen_has "Kept for later" && fail "the comment is there before it was restored"
keys F5
wait_for_text "4. Restore comments"
keys 4
wait_for_text "Enter File Name"
tm send-keys -t e2e -l 'C:\notes.cmt'
keys Enter
wait_for_text "Comments: Kept for later"
keys F6 y
expect_modes_same

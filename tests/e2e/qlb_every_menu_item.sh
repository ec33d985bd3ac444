# Every item of every menu in one run of the real program, each checked by
# what it does: a read by the label on screen, a printed item by the bytes
# it adds to the port's file, a setting by the label it recomposes (or, for
# the colours, the screen's colours) and by qlb.def after quitting, the
# screen speed only in qlb.def (a terminal shows nothing of it), the Other
# menu's title, rename, comments files and sequence by the label, the image
# and the comments file; the Quit menu's "No" only closes the menu.
source "$E2E_LIB"
start_pane 80 25

DEFAULTS="$(dirname "$QLB")/qlb.def"
MANUAL="$(dirname "$QLB")/qlb.prn"
[[ -s "$MANUAL" ]] || fail "the build made no qlb.prn"
WORK="$E2E_DIR/work"
mkdir -p "$WORK" "$E2E_DIR"/{b,c,d,e}
unset QLB_LPT1 QLB_LPT2

# A: a 1.44M image with a volume label; B: to E: directories, each with a
# file of its own. C: holds names whose order differs by name and by
# extension, and two backups for a filter; D: fills several labels.
image="$E2E_DIR/a.img"
export MTOOLS_SKIP_CHECK=1
mformat -C -f 1440 -v DISKA -i "$image" ::
echo a >"$E2E_DIR/AONE.TXT"
mcopy -i "$image" "$E2E_DIR/AONE.TXT" ::
echo b >"$E2E_DIR/b/BTWO.TXT"
for name in CTHREE.TXT ZED.AAA ABC.ZZZ OLD.BAK OLD2.BAK; do echo c >"$E2E_DIR/c/$name"; done
echo d >"$E2E_DIR/d/DFOUR.TXT"
for i in $(seq -w 1 70); do echo d >"$E2E_DIR/d/F$i.TXT"; done
echo e >"$E2E_DIR/e/EFIVE.TXT"

byte_at() { od -An -tu1 -j "$1" -N 1 "$DEFAULTS" | tr -d ' '; }
size_of() { if [[ -e "$1" ]]; then stat -c %s "$1"; else echo 0; fi; }
# The screen row (1-based) that holds TEXT, or nothing.
row_of() { screen_text | grep -nF -- "$1" | head -n 1 | cut -d: -f1; }
gone() { ! screen_has "$1"; }
wait_gone() { wait_until "\"$1\" to go" gone "$1"; }

# print_item DESCRIPTION PORTFILE KEYS...: runs KEYS and waits until PORTFILE
# has grown and the print window has gone and stayed gone; the bytes the job
# added are then in $E2E_DIR/job.
print_item() {
  local what="$1" file="$2"
  shift 2
  local before
  before="$(size_of "$file")"
  keys "$@"
  job_done() {
    [[ "$(size_of "$file")" -gt "$before" ]] && gone "Press Esc to interrupt printing" || return 1
    local size
    size="$(size_of "$file")"
    sleep 0.3
    [[ "$(size_of "$file")" == "$size" ]] && gone "Press Esc to interrupt printing"
  }
  wait_until "$what to be printed" job_done
  tail -c +"$((before + 1))" "$file" >"$E2E_DIR/job"
}
job_has() { grep -qaF -- "$1" "$E2E_DIR/job"; }
job_has_bytes() { python3 -c 'import sys; sys.exit(bytes.fromhex(sys.argv[1]) not in open(sys.argv[2], "rb").read())' "$1" "$E2E_DIR/job"; }

# choose KEY DIGIT TITLE ITEM: item ITEM of a one-of-N dialog from its menu.
choose() {
  keys "$1" "$2"
  wait_for_text "$3"
  keys Home
  local i
  for ((i = 1; i < $4; i++)); do keys Down; done
  keys Enter
  wait_gone "$3"
}

clear_pane
run_checked "(cd $WORK && exec $QLB --drive A=$image --drive B=$E2E_DIR/b --drive C=$E2E_DIR/c --drive D=$E2E_DIR/d --drive E=$E2E_DIR/e)"
E2E_TIMEOUT=15 wait_for_text_at 14 35 "Version A.00"
keys Space
wait_for_text_at 1 2 "F1-Help"

# --- Read: each item reads its drive onto the label.
previous=""
for item in "5 EFIVE.TXT" "4 DFOUR.TXT" "3 CTHREE.TXT" "2 BTWO.TXT" "1 AONE.TXT"; do
  keys F2 "${item%% *}"
  wait_for_text "${item#* }"
  [[ -z "$previous" ]] || gone "$previous" || fail "Read item ${item%% *} left $previous on the label"
  previous="${item#* }"
done
screen_has "VOLUME LABEL: DISKA" || fail "drive A's volume label is not on the label"

# --- Print.
# 1: the test label, the built-in sample in the standard printer's codes.
print_item "the test label" "$WORK/LPT1.PRN" F3 1
job_has "Sample Label" && job_has "KEYBOARD.SYS" || fail "Print test label did not print the sample label"
job_has_bytes "1B 35 00 0D 12 14" || fail "the test label lacks the IBM Proprinter's reset"
# 2: every label of drive D; 3: only the one shown.
keys F2 4
wait_for_text "Label 1 of"
print_item "the labels" "$WORK/LPT1.PRN" F3 2
job_has "Label 1 of" && job_has "Label 2 of" && job_has "DFOUR.TXT" && job_has "F70.TXT" ||
  fail "Print labels did not print every label"
keys NPage
wait_for_text "Label 2 of"
gone "Label 1 of" || fail "PgDn did not page to label 2"
print_item "the current label" "$WORK/LPT1.PRN" F3 3
job_has "Label 2 of" || fail "Print current label did not print label 2"
job_has "Label 1 of" && fail "Print current label printed label 1 as well"
job_has "DFOUR.TXT" && fail "Print current label printed the first label's names"
# 4: the manual beside the program, first and last lines.
print_item "the manual" "$WORK/LPT1.PRN" F3 4
last_line="$(grep '[A-Za-z]' "$MANUAL" | tail -n 1 | sed 's/^ *//; s/ *$//')"
job_has "Q U I L L A B E L" && job_has "$last_line" || fail "Print user manual did not print qlb.prn"
# 5: another printer, whose codes the next job uses.
choose F3 5 "Select printer" 6   # Epson EX,FX,JX,LX,RX
print_item "the test label for the Epson" "$WORK/LPT1.PRN" M-t
job_has_bytes "1B 40" || fail "after Select printer the job lacks the Epson's reset"
job_has_bytes "1B 35 00" && fail "after Select printer the job still has the IBM Proprinter's reset"
# 6: another port: the next job goes to LPT2 and LPT1 gets nothing.
choose F3 6 "Select port" 2      # LPT2
lpt1_size="$(size_of "$WORK/LPT1.PRN")"
print_item "the test label on LPT2" "$WORK/LPT2.PRN" M-t
job_has "Sample Label" || fail "the test label did not reach LPT2"
[[ "$(size_of "$WORK/LPT1.PRN")" == "$lpt1_size" ]] || fail "LPT1 was written after LPT2 was selected"

# --- Settings, on drive C.
keys F2 3
wait_for_text "CTHREE.TXT"
# 1: a DOS filter collapses the backups into one line.
keys F4 1
wait_for_text "Set DOS filename filters"
tm send-keys -t e2e -l '*.BAK'
keys F10
wait_gone "Set DOS filename filters"
wait_for_text "*.BAK"
gone "OLD.BAK" || fail "the filter did not take OLD.BAK off the label"
# 2: no file names, then names again.
choose F4 2 "Display file names on label" 2
wait_gone "ZED.AAA"
screen_has "Comments:" || fail "the label without names has no comment line"
choose F4 2 "Display file names on label" 1
wait_for_text "ZED.AAA"
# 3: single column, a ":" in the label's text column 13. The label's text
# column 1 is where "VOLUME LABEL:" starts.
column_of() { local line; line="$(row "$(row_of "$1")")"; line="${line%%"$1"*}"; echo "${#line}"; }
choose F4 3 "Select label format" 2
wait_until "a single column" eval '[[ "$(text_at "$(row_of ABC.ZZZ)" "$(($(column_of "VOLUME LABEL:") + 13))" 1)" == ":" ]]'
# 4: sorting by extension puts ZED.AAA above ABC.ZZZ.
(($(row_of ABC.ZZZ) < $(row_of ZED.AAA))) || fail "by name ABC.ZZZ is not above ZED.AAA"
choose F4 4 "Sort files on label" 2
wait_until "the sort by extension" eval '(($(row_of ZED.AAA) < $(row_of ABC.ZZZ)))'
# 3 again: the dated column, date and time in columns 14-28 ending in ":".
choose F4 3 "Select label format" 3
dated() {
  local start
  start="$(column_of "VOLUME LABEL:")"
  [[ "$(text_at "$(row_of CTHREE.TXT)" "$((start + 14))" 15)" =~ ^[0-9]{2}.[0-9]{2}.[0-9]{2}\ [0-9]{2}.[0-9]{2}:$ ]]
}
wait_until "the dated column" dated
choose F4 3 "Select label format" 1
wait_for_text "Comments:"
# 5: the 3.5-inch label puts FILES: on a line of its own.
[[ "$(row "$(row_of 'VOLUME LABEL:')")" == *"FILES:"* ]] || fail "the 5.25-inch label has no FILES: beside the volume label"
choose F4 5 "Select disk size" 2
wait_until "the 3.5-inch label" eval '[[ "$(row "$(row_of "FILES:")")" =~ ^\ *FILES: ]]'
# 6: the blue colour set repaints the screen.
bar_before="$(screen_escapes | head -n 1)"
choose F4 6 "Select color set" 3
wait_until "the colours to change" eval '[[ "$(screen_escapes | head -n 1)" != "$bar_before" ]]'
# 7: slow screen speed; the screen shows nothing of it (qlb.def, below).
choose F4 7 "Select screen speed" 2

# --- Other.
# 1: the title on the label's first line.
keys F5 1
wait_for_text "Enter title"
keys C-y
tm send-keys -t e2e -l "My Backups"
keys Enter
wait_gone "Enter title"
wait_for_text "My Backups"
# 3: the comment typed goes into a comments file of 734-byte records.
tm send-keys -t e2e -l "KEEPME"
wait_for_text "Comments: KEEPME"
keys F5 3
wait_for_text "Enter File Name"
keys C-y
tm send-keys -t e2e -l 'C:\NOTES.CMT'
keys Enter
wait_gone "Enter File Name"
wait_until "the comments file" test -s "$E2E_DIR/c/NOTES.CMT"
size="$(size_of "$E2E_DIR/c/NOTES.CMT")"
((size % 734 == 0)) || fail "the comments file is $size bytes, not whole 734-byte records"
grep -qaF KEEPME "$E2E_DIR/c/NOTES.CMT" || fail "the comment is not in the comments file"
# 4: reading the drive again drops the comment; restoring brings it back.
keys F2 3
wait_gone "KEEPME"
keys F5 4
wait_for_text "Enter File Name"
keys C-y
tm send-keys -t e2e -l 'C:\NOTES.CMT'
keys Enter
wait_gone "Enter File Name"
wait_for_text "Comments: KEEPME"
# 2: the image's volume label renamed, on screen and on the image.
keys F2 1
wait_for_text "AONE.TXT"
keys F5 2
wait_for_text "Rename volume"
keys C-y
tm send-keys -t e2e -l "newname"
keys Enter
wait_gone "Rename volume"
wait_for_text "VOLUME LABEL: NEWNAME"
[[ "$(mlabel -s -i "$image" :: | sed 's/^ *Volume label is //; s/ *$//')" == "NEWNAME" ]] ||
  fail "mlabel does not read NEWNAME from the image"
# 5: a sequence of labels 3 to 4 in place of the disk's.
keys F5 5
wait_for_text "Make sequence"
tm send-keys -t e2e -l "set"
keys Enter C-y
tm send-keys -t e2e -l "3"
keys Down C-y
tm send-keys -t e2e -l "4"
keys F10
wait_gone "Make sequence"
wait_for_text "Label 3 of 4"
gone "AONE.TXT" || fail "the disk's files are still on the sequence label"

# --- Quit: "No" only closes the menu; "Yes" ends the program.
keys F6
wait_for_text_at 3 53 "│ No        │"
keys n
wait_until "the Quit menu to close" eval '! screen_has "│ No        │"'
sleep 0.3
screen_has "ended" && fail "No ended the program"
screen_has "Label 3 of 4" || fail "No changed the label"
keys F6
wait_for_text_at 3 53 "│ No        │"
keys y
expect_modes_same
screen_has "ended 0" || fail "qlb did not end with status 0"

# The settings chosen, as qlb.def keeps them: disk size (list 10), port
# (11), printer (12), format (13), sort (14), colours (16), screen speed
# (17), and drive C's label size.
[[ "$(size_of "$DEFAULTS")" == 512 ]] || fail "qlb.def is not 512 bytes"
for pair in 10:2 11:2 12:6 13:1 14:2 16:3 17:2 35:2; do
  [[ "$(byte_at "${pair%%:*}")" == "${pair#*:}" ]] ||
    fail "offset ${pair%%:*} of qlb.def is $(byte_at "${pair%%:*}"), not ${pair#*:}"
done

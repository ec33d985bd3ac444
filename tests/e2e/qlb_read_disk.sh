# Alt-A reads the diskette image on A: (the sample description made into an
# image with mtools) and the main screen shows its 3.5-inch label: the
# header fields and the first file lines where the label layout puts them,
# PgDn to the second page, and a comment typed onto it.
source "$E2E_LIB"
root="$(cd "$(dirname "$E2E_LIB")/../.." && pwd)"
image="$E2E_DIR/disk.img"
bash "$root/scripts/make-sample-disk.sh" "$root/data/sample-disk/manifest.txt" "$image"

# Figures as DOS gives them: a 1.44M diskette has 2847 clusters of 512
# bytes; the free bytes as mdir counts them; 32 files in all directories.
free="$(MTOOLS_SKIP_CHECK=1 mdir -i "$image" :: | sed -n 's/^ *\([0-9 ]*\) bytes free.*/\1/p' | tr -d ' ')"
[[ -n "$free" ]] || fail "mdir gave no free space"
used=$((2847 * 512 - free))
thousands() { printf '%s' "$1" | rev | sed 's/\([0-9]\{3\}\)/\1,/g; s/,$//' | rev; }
# Today in the built-in country format (no country record in the C locale): "Jan. 5, 1989".
months=("Jan. " "Feb. " "Mar. " "Apr. " "May " "Jun. " "Jul. " "Aug. " "Sep. " "Oct. " "Nov. " "Dec. ")
today="${months[$(($(date +%-m) - 1))]}$(date +%-d), $(date +%Y)"

start_pane 80 25
run_checked "env -u QLB_DRIVE_A $QLB --drive A=$image"
E2E_TIMEOUT=15 wait_for_text_at 1 2 "F1-Help"
# Before any read: the empty label, "Comments:" under the 5.25-inch header.
wait_for_text_at 12 9 "Comments:"

keys M-a
# The 3.5-inch label (chosen by the 1.44M capacity): line 0 on row 6, text from column 21.
wait_for_text_at 7 21 "VOLUME LABEL: SAMPLEDISK"
wait_for_text_at 7 47 "$today"
wait_for_text_at 8 21 "BYTES USED: $(thousands "$used")"
wait_for_text_at 8 44 "FREE: $(thousands "$free")"
wait_for_text_at 9 21 "FILES: 32"
wait_for_text_at 9 44 "    Label 1 of 2"
wait_for_text_at 10 20 " $(printf '─%.0s' {1..39}) "
# The root's 12 files by name in newspaper order: 4 rows of cells at columns 1, 14, 27.
wait_for_text_at 11 21 "AUTOEXEC.BAT INVOICE.TXT  PHONE.DBF"
wait_for_text_at 12 21 "BUDGET.WKS   LETTER.DOC   README.TXT"
wait_for_text_at 13 21 "CONFIG.SYS   MENU.BAT     REPORT.DOC"
wait_for_text_at 14 21 "INSTALL.EXE  NOTES.TXT    SETUP.INI"
wait_for_text_at 15 21 "<DIR> \\DOCS"
wait_for_text_at 23 45 "<PgDn> Next page"

keys PgDn
wait_for_text_at 9 44 "    Label 2 of 2"
wait_for_text_at 11 21 "<DIR> \\GAMES\\SAVES"
wait_for_text_at 12 21 "CHESS1.SAV   CHESS2.SAV   MINES.SAV"
# File lines and comment lines: a second rule, then "Comments:"; the status row on row 24.
wait_for_text_at 13 21 "$(printf '─%.0s' {1..39})"
wait_for_text_at 14 21 "Comments:"
wait_for_text_at 24 20 "<PgUp> Previous page"

tm send-keys -t e2e -l "Fine disk"
wait_for_text_at 14 21 "Comments: Fine disk"
keys Enter
tm send-keys -t e2e -l "second line"
wait_for_text_at 15 21 "second line"

keys PgUp
wait_for_text_at 11 21 "AUTOEXEC.BAT"
keys PgDn
wait_for_text_at 14 21 "Comments: Fine disk"
wait_for_text_at 15 21 "second line"

keys F6 y
expect_modes_same
screen_has "ended 0" || fail "qlb did not end with status 0"

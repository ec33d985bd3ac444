# A 360K diskette image made with mtools, read with Alt-A: the 5.25-inch
# label (line 0 on row 8, column 1 on screen column 9; two header lines; a
# rule; the file lines from row 12) with its header fields where the layout
# puts them, and the root's four files in each of the four sort methods
# chosen in "Sort files on label": 3 rows in newspaper order (a root of
# files only takes at least 3 rows), then the "Comments:" line below a
# second rule.
source "$E2E_LIB"

image="$E2E_DIR/sorts.img"
mformat -C -f 360 -v SORTS -i "$image" ::
# Copied in this order (the directory order), each with its own date.
for file in "ZETA.TXT 1991-03-04 10:00" "ALPHA.DOC 1989-01-05 09:05" "MID 1990-06-07 12:30" "BETA.BAT 1992-02-02 08:00"; do
  read -r name day time <<<"$file"
  echo data >"$E2E_DIR/$name"
  touch -d "$day $time" "$E2E_DIR/$name"
  mcopy -m -i "$image" "$E2E_DIR/$name" ::
done
cp "$image" "$E2E_DIR/sorts.before"
# 354 clusters of 1024 bytes; each file takes one.
free="$(MTOOLS_SKIP_CHECK=1 mdir -i "$image" :: | sed -n 's/^ *\([0-9 ]*\) bytes free.*/\1/p' | tr -d ' ')"
[[ "$free" == 358400 ]] || fail "mdir counts $free bytes free, not 358400"
months=("Jan. " "Feb. " "Mar. " "Apr. " "May " "Jun. " "Jul. " "Aug. " "Sep. " "Oct. " "Nov. " "Dec. ")
today="${months[$(($(date +%-m) - 1))]}$(date +%-d), $(date +%Y)"

# label_line COLUMN TEXT ...: a 64-column label line with each TEXT from its COLUMN.
label_line() {
  local line
  line="$(printf '%64s' '')"
  while (($# >= 2)); do
    line="${line:0:$(($1 - 1))}$2${line:$(($1 - 1 + ${#2}))}"
    shift 2
  done
  printf '%s' "${line:0:64}"
}
# expect_files SORT LINE3 LINE4 LINE5: the three file lines, then the rules and "Comments:".
expect_files() {
  wait_for_text_at 12 9 "$2"
  text_is_at 13 9 "$3" || fail "$1: row 13 is \"$(text_at 13 9 64)\""
  text_is_at 14 9 "$4" || fail "$1: row 14 is \"$(text_at 14 9 64)\""
  text_is_at 15 9 "$(printf '─%.0s' {1..64})" || fail "$1: no rule on row 15"
  text_is_at 16 9 "$(label_line 1 "Comments:")" || fail "$1: no \"Comments:\" on row 16"
}
# sort_by ITEM: picks item ITEM (1 "By name" .. 4 "Don't sort") of "Sort files on label".
sort_by() {
  keys F4 4
  wait_for_text "Sort files on label"
  keys Home
  local i
  for ((i = 1; i < $1; i++)); do keys Down; done
  keys Enter
  wait_until "the sort dialog to close" eval '! screen_has "Sort files on label"'
}

start_pane 80 25
run_checked "env -u QLB_DRIVE_A $QLB --drive A=$image"
E2E_TIMEOUT=15 wait_for_text_at 1 2 "F1-Help"
keys M-a

# The title (the volume label) centred: column (64 - 5) div 2 + 1 = 30.
wait_for_text_at 8 9 "$(label_line 30 SORTS)"
text_is_at 9 9 "$(label_line 1 "VOLUME LABEL:" 15 SORTS 29 "DATE:" 35 "$today" 50 "FILES:" 57 4)" ||
  fail "the first header line is \"$(text_at 9 9 64)\""
text_is_at 10 9 "$(label_line 1 "BYTES USED:" 13 4,096 24 "BYTES FREE:" 36 358,400)" ||
  fail "the second header line is \"$(text_at 10 9 64)\""
text_is_at 11 9 "$(printf '─%.0s' {1..64})" || fail "no rule on row 11"

# By name, the standard sort.
expect_files "by name" "$(label_line 1 ALPHA.DOC 14 ZETA.TXT)" "$(label_line 1 BETA.BAT)" "$(label_line 1 MID)"
# By extension: none, BAT, DOC, TXT, the dots in the ninth column of each cell.
sort_by 2
expect_files "by extension" "$(label_line 6 MID. 18 ZETA.TXT)" "$(label_line 5 BETA.BAT)" "$(label_line 4 ALPHA.DOC)"
# By date, oldest first.
sort_by 3
expect_files "by date" "$(label_line 1 ALPHA.DOC 14 BETA.BAT)" "$(label_line 1 MID)" "$(label_line 1 ZETA.TXT)"
# Unsorted: the directory order.
sort_by 4
expect_files "unsorted" "$(label_line 1 ZETA.TXT 14 BETA.BAT)" "$(label_line 1 ALPHA.DOC)" "$(label_line 1 MID)"
sort_by 1
expect_files "by name again" "$(label_line 1 ALPHA.DOC 14 ZETA.TXT)" "$(label_line 1 BETA.BAT)" "$(label_line 1 MID)"

keys F6 y
expect_modes_same
screen_has "ended 0" || fail "qlb did not end with status 0"
cmp "$E2E_DIR/sorts.before" "$image" || fail "reading and sorting changed the image"

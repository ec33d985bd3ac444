# cells_in_default_background counts every cell of the 80 x 25 screen, the
# ones tmux leaves out of its capture too: screens painted in a pane, each
# with a known number of cells left in the default background.
source "$E2E_LIB"
start_pane 80 25

# paint.sh CASE: clears the pane, paints every cell it has in blue, then
# spoils the screen as CASE says, tells the test it is done and waits.
cat >"$E2E_DIR/paint.sh" <<'PAINT'
read -r rows columns < <(stty size)
printf '\e[0m\e[H\e[2J'
blue_rows() { for ((r = 1; r <= $1; r++)); do printf '\e[%d;1H\e[44m%*s' "$r" "$2" ''; done; }
case "$1" in
  full) blue_rows "$rows" "$columns" ;;
  # Row 3 written to column 70 only.
  short-row) blue_rows "$rows" "$columns"; printf '\e[3;1H\e[0m\e[K\e[44m%70s' '' ;;
  # Row 7: blue text, then the rest of the row erased in the default colour.
  erased-end) blue_rows "$rows" "$columns"; printf '\e[7;1H\e[44mhello\e[0m\e[K' ;;
  # Five blanks in the middle of row 12 written in the default colour.
  default-blanks) blue_rows "$rows" "$columns"; printf '\e[12;20H\e[49m     ' ;;
  # Row 25 never written.
  no-last-row) blue_rows 24 "$columns" ;;
  # Row 1: 39 wide characters in blue, 78 columns.
  wide) blue_rows "$rows" "$columns"; printf '\e[1;1H\e[0m\e[K\e[44m'; printf '日%.0s' {1..39} ;;
  # Row 5 erased while blue is set: tmux fills it blue but does not capture it.
  erased-in-blue) blue_rows "$rows" "$columns"; printf '\e[5;1H\e[0m\e[K\e[44m\e[K' ;;
esac
tmux -L "$E2E_SERVER" wait-for -S painted
exec sleep 60
PAINT

# expect_default CASE CELLS: after paint.sh CASE, CELLS cells in the default
# background.
expect_default() {
  clear_pane
  type_line "E2E_SERVER=$E2E_SERVER bash paint.sh $1"
  timeout "$E2E_TIMEOUT" tmux -L "$E2E_SERVER" wait-for painted || fail "$1: the screen was not painted"
  local count
  count="$(cells_in_default_background)"
  [[ "$count" == "$2" ]] || fail "$1: $count cells in the default background, not $2"
  keys C-c
  wait_for_text 'e2e$'
  keys C-l  # the painter leaves blue set: a clear repaints the prompt line
}

expect_default full 0
expect_default short-row 10
expect_default erased-end 75
expect_default default-blanks 5
expect_default no-last-row 80
expect_default wide 2
expect_default erased-in-blue 80

# A pane smaller than the screen: the cells it lacks are not painted.
tm resize-window -t e2e -x 70 -y 20
wait_until "the pane to be 70 x 20" [ "$(tm display -p -t e2e '#{pane_width}x#{pane_height}')" = 70x20 ]
expect_default full $((2000 - 70 * 20))

# qlb's title and main screens are painted in explicit colours: no cell of
# the 80 x 25 screen is left in the terminal's default background, so black
# stays black on a light-themed terminal. With 16 colours or more and with 8.
source "$E2E_LIB"
start_pane 80 25

for term in tmux-256color screen; do
  clear_pane
  type_line "TERM=$term $QLB"
  wait_for_text_at 14 35 "Version A.00"
  count="$(cells_in_default_background)"
  [[ "$count" == 0 ]] || fail "TERM=$term: $count cells of the title screen in the default background"
  keys Space
  wait_for_text_at 1 2 "F1-Help"
  count="$(cells_in_default_background)"
  [[ "$count" == 0 ]] || fail "TERM=$term: $count cells of the main screen in the default background"
  keys F6 y
  wait_for_text 'e2e$'
done

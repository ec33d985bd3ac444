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

# NO_COLOR set and not empty: the display counts as monochrome, so the
# screens use no colour at all (colour set 1: video attributes only); an
# empty NO_COLOR changes nothing.
colour_codes() {
  screen_escapes | head -n 25 | grep -oE $'\e\\[[0-9;]*m' |
    grep -cE $'\e\\[([0-9;]*;)?(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)(;[0-9;]*)?m' || true
}
for setting in "NO_COLOR=1" "NO_COLOR="; do
  clear_pane
  type_line "$setting TERM=tmux-256color $QLB"
  wait_for_text_at 14 35 "Version A.00"
  keys Space
  wait_for_text_at 1 2 "F1-Help"
  codes="$(colour_codes)"
  if [[ "$setting" == "NO_COLOR=1" ]]; then
    [[ "$codes" == 0 ]] || fail "$setting: $codes colour codes on the main screen"
  else
    [[ "$codes" != 0 ]] || fail "$setting: the main screen has no colour"
  fi
  keys F6 y
  wait_for_text 'e2e$'
done

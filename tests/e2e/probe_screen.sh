# What the probe draws arrives as drawn: code page 437 glyphs, colours that
# are never the terminal's default background, also with eight colours and
# in a locale that is not UTF-8; a larger terminal holds the screen at the
# top left.
source "$E2E_LIB"
start_pane 80 25

# Under TERM=$1 with LC_ALL=$2.
draws_screen() {
  clear_pane
  type_line "TERM=$1 LC_ALL=$2 $QLB_PROBE"
  wait_for_text_at 1 3 "Terminal probe"
  wait_for_text_at 3 10 "╒══════════════════╕"
  wait_for_text_at 4 10 "│ café £ ß █▒      │"
  wait_for_text_at 5 10 "╘══════════════════╛"
  wait_for_text_at 25 80 "#"
  # Row 8: CGA colour 0 on black cannot be seen; 1-15 can.
  [[ "$(text_at 8 1 6)" == "   X1 " ]] || fail "TERM=$1: row 8 starts \"$(text_at 8 1 6)\""
  local defaults
  defaults="$(cells_in_default_background)"
  [[ "$defaults" == 0 ]] || fail "TERM=$1 LC_ALL=$2: $defaults cells in the default background"
  screen_escapes | head -n 2 | grep -q $'\e\\[40m' || fail "TERM=$1: black is not an explicit colour"
  keys C-q
  wait_for_text 'probe: ended normally'
}

draws_screen tmux-256color C.UTF-8
draws_screen screen C.UTF-8
draws_screen tmux-256color C

# Eight colours show the bright foregrounds as bold, sixteen as colours 8-15.
clear_pane
type_line "TERM=screen $QLB_PROBE"
wait_for_text_at 1 3 "Terminal probe"
screen_escapes | head -n 1 | grep -q $'\e\\[1m' || fail "TERM=screen: bright white is not bold"
keys C-q
wait_for_text 'probe: ended normally'

# A larger terminal: the screen stays at the top left, the rest is blank.
clear_pane
type_line "$QLB_PROBE"
wait_for_text_at 1 3 "Terminal probe"
tm resize-window -t e2e -x 100 -y 30
wait_until "the pane to be 100 x 30" [ "$(tm display -p -t e2e '#{pane_width}x#{pane_height}')" = 100x30 ]
wait_for_text_at 1 3 "Terminal probe"
wait_for_text_at 25 80 "#"
[[ -z "$(row 26 | tr -d ' ')" ]] || fail "row 26 is not blank"
[[ -z "$(text_at 1 81 20 | tr -d ' ')" ]] || fail "columns 81-100 of row 1 are not blank"
keys C-q
wait_for_text 'probe: ended normally'

# F1 opens the help for the place the user is in, read from qlb.hlp beside
# the program: the main screen's, then, inside help, the instructions from
# qlb.ins; Esc puts back the screen under it. F1 in the Read menu shows the
# Read menu's help and the menu is still there afterwards.
source "$E2E_LIB"
[[ -f "$(dirname "$QLB")/qlb.hlp" && -f "$(dirname "$QLB")/qlb.ins" ]] || fail "the build made no qlb.hlp or qlb.ins"
start_pane 80 25
run_checked "$QLB"
E2E_TIMEOUT=15 wait_for_text_at 1 2 "F1-Help"

keys F1
wait_for_text "THE MAIN SCREEN"
keys F1
wait_for_text "QUILLABEL INSTRUCTIONS"
keys Escape
wait_for_text_at 1 11 "F2-Read"
screen_has "THE MAIN SCREEN" && fail "the help stayed on screen after Esc"
screen_has "Comments:" || fail "the label under the help was not put back"

keys F2
wait_for_text "Read from Drive"
keys F1
wait_for_text "READ MENU"
keys Escape
wait_for_text "Read from Drive"
screen_has "READ MENU" && fail "the Read menu's help stayed on screen"
keys Escape

keys F6 y
expect_modes_same
screen_has "ended 0" || fail "qlb did not end with status 0"

# A terminal smaller than 80 x 25 shows one notice instead of a broken
# screen; made large enough, it shows the whole screen again.
source "$E2E_LIB"
start_pane 60 20
type_line "$QLB_PROBE"
wait_for_text "Quillabel needs at least 80 x 25; this terminal is 60 x 20"
screen_has "Terminal probe" && fail "the screen is drawn on a terminal too small for it"

keys F1  # keys still arrive while the notice shows
tm resize-window -t e2e -x 80 -y 25
wait_for_text_at 1 3 "Terminal probe"
wait_for_text_at 21 1 "keys: 0,59"
wait_for_text_at 3 10 "╒══════════════════╕"
screen_has "Quillabel needs" && fail "the notice stays after the resize"

tm resize-window -t e2e -x 79 -y 25
wait_for_text "Quillabel needs at least 80 x 25; this terminal is 79 x 25"
tm resize-window -t e2e -x 80 -y 25
wait_for_text_at 1 3 "Terminal probe"
keys C-q
wait_for_text 'probe: ended normally'

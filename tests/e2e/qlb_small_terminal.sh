# qlb in a terminal smaller than 80 x 25 shows one notice; once the terminal
# is large enough it paints its screen.
source "$E2E_LIB"
start_pane 70 22
type_line "$QLB"
wait_for_text "Quillabel needs at least 80 x 25; this terminal is 70 x 22"
tm resize-window -t e2e -x 80 -y 25
E2E_TIMEOUT=15 wait_until "the title or the main screen" title_or_main_screen
screen_has "Quillabel needs" && fail "the notice stays after the resize"
E2E_TIMEOUT=15 wait_for_text_at 1 2 "F1-Help"
keys F6 y
wait_for_text 'e2e$'

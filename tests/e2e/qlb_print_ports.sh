# Printer ports that fail or hold the job, in a real terminal: a COM port
# whose line cannot be opened gives the printer error dialog at once, F10
# and a label number bring it back, Esc ends the job with no second box;
# a command that reads late is waited for with "Waiting for printer" and
# gets the whole label, and SIGTERM in that wait ends the program at once
# while the command still gets the job; Esc in the wait for a command that
# never ends ends it.
source "$E2E_LIB"
start_pane 80 25
mkdir -p "$E2E_DIR/work"
cd "$E2E_DIR/work"

# Each run starts from the settings of a first start (LPT1).
start_qlb() {
  rm -f "$(dirname "$QLB")/qlb.def"
  clear_pane
  run_checked "(cd $E2E_DIR/work && exec env -u QLB_LPT1 -u QLB_COM1 $QLB $1)"
  wait_for_text_at 14 35 "Version A.00"
  keys Space
  wait_for_text_at 1 2 "F1-Help"
}
dialog_shows() {
  text_is_at 20 20 "$1" && text_is_at 21 20 "Press <Esc> to cancel." && text_is_at 22 20 "Press <F10> to resume." &&
    text_is_at 23 20 "Or enter starting label/page number:"
}
dialog_gone() { ! screen_has "Press <F10> to resume."; }
window_gone() { ! screen_has "Press Esc to interrupt printing" && ! screen_has "Press <F10>"; }

# -- A COM port whose line cannot be opened.
start_qlb "--port COM1=/dev/ttyUSB97"
keys F3 6
wait_for_text "Select port"
keys Home
for _ in 1 2 3; do keys Down; done
keys Enter
wait_until "the port menu to close" eval '! screen_has "Select port"'
keys M-t
wait_until "the printer error dialog" dialog_shows "Printer error"
keys F10
wait_until "the dialog to go and come back" dialog_shows "Printer error"
keys 1 Enter
wait_until "the dialog after starting again at label 1" dialog_shows "Printer error"
screen_has "Waiting for printer" && fail "the line that cannot be opened waits"
keys Escape
wait_until "the job to end" window_gone
sleep 0.5
screen_has " Error " && fail "a second box for the error the user answered"
keys F6
wait_for_text_at 3 53 "│ No        │"
keys y
expect_modes_same

# -- A command that reads only after 3 seconds: the window waits with the
# indicator, and then the job is complete.
start_qlb "--port \"LPT1=|sleep 3; cat >late.prn\""
keys M-t
wait_for_text_at 22 31 "Waiting for printer"
E2E_TIMEOUT=10 wait_until "the job to end" window_gone
[[ -s late.prn ]] || fail "the slow command got nothing"
size="$(stat -c %s late.prn)"
screen_has " Error " && fail "an error box for a job that went through"
keys F6
wait_for_text_at 3 53 "│ No        │"
keys y
expect_modes_same

# The same command: SIGTERM in the wait ends the program at once; the
# command still gets every byte.
rm -f late.prn
start_qlb "--port \"LPT1=|sleep 3; cat >late.prn\""
keys M-t
wait_for_text_at 22 31 "Waiting for printer"
started=$SECONDS
# The program itself (the deepest descendant of the pane is the command).
kill -TERM "$(pgrep -f "^$QLB " | head -n 1)"
wait_until "the program to end on SIGTERM" screen_has_any_modes_line
((SECONDS - started <= 2)) || fail "SIGTERM took $((SECONDS - started)) s to end the wait"
E2E_TIMEOUT=10 wait_until "the late command to write the label" eval '[[ -s late.prn ]] && grep -q "Sample Label" late.prn'
sleep 0.5
[[ "$(stat -c %s late.prn)" == "$size" ]] || fail "the label is cut short: $(stat -c %s late.prn) of $size bytes"

# -- A command that never ends: Esc in the wait, Esc in the dialog ends it.
start_qlb "--port \"LPT1=|cat >endless.prn; exec sleep 1000\""
keys M-t
wait_for_text_at 22 31 "Waiting for printer"
keys Escape
wait_until "the dialog on Esc" dialog_shows "Escape pressed"
keys Escape
wait_until "the job to end" window_gone
sleep 0.5
screen_has " Error " && fail "a second box after Esc"
pgrep -f "^sleep 1000$" >/dev/null && fail "the endless command still runs"
[[ "$(stat -c %s endless.prn)" == "$size" ]] || fail "the endless command did not get the whole label"
keys F6
wait_for_text_at 3 53 "│ No        │"
keys y
expect_modes_same

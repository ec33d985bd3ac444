# The pull-down menus in a real terminal: each opened with its F key and
# walked with Left and Right (wrapping between Read and Quit), a drive read by
# typing its digit in the Read menu with its message shown over the menu,
# "Rename volume" before any read, a resize, a signal or Ctrl-C with a menu
# open, and quitting with F6 and Y, the terminal given back as it was.
source "$E2E_LIB"
start_pane 80 25

mkdir -p "$E2E_DIR/disk"
echo one >"$E2E_DIR/disk/ONE.TXT"

# The second line of each menu window, at its bar item's column on row 3.
read_shown() { text_is_at 3 11 "│ 1. Read from Drive A  <Alt-A> │"; }
print_shown() { text_is_at 3 20 "│ 1. Print test label    <Alt-T> │"; }
settings_shown() { text_is_at 3 30 "│ 1. Set DOS filters     │"; }
other_shown() { text_is_at 3 43 "│ 1. Enter title      │"; }
quit_shown() { text_is_at 3 53 "│ No        │" && text_is_at 4 53 "│ Yes       │"; }
no_menu_shown() { ! screen_has "│ 1." && ! screen_has "│ No  "; }
menu_is() { wait_until "the $1 menu" "$1_shown"; }

start_program() {
  clear_pane
  # A: is an image that is not there: reading it fails with a message.
  run_checked "$QLB --drive A=$E2E_DIR/missing.img --drive C=$E2E_DIR/disk"
  wait_for_text_at 14 35 "Version A.00"
  keys Space
  wait_for_text_at 1 2 "F1-Help"
}

start_program

# Every menu with its F key; Esc back to the main screen.
for menu in "F2 read" "F3 print" "F4 settings" "F5 other" "F6 quit"; do
  keys "${menu%% *}"
  menu_is "${menu#* }"
  text_is_at 2 11 "│     └" || [[ "${menu#* }" != read ]] || fail "the Read menu does not hang from its bar item"
  keys Escape
  wait_until "the ${menu#* } menu to close" no_menu_shown
done

# Right from Read all the way round, then Left all the way back.
keys F2
menu_is read
for menu in print settings other quit read; do
  keys Right
  menu_is "$menu"
done
for menu in quit other settings print read; do
  keys Left
  menu_is "$menu"
done
keys Escape
wait_until "the menus to close" no_menu_shown

# A burst: the keys arrive before the screen is drawn and are taken in order.
keys F3 Right Right Left F5 F6 Right
menu_is read
keys Escape
wait_until "the menus to close" no_menu_shown

# "Rename volume" before any read.
keys F5 2
wait_for_text "No disk has been selected"
text_is_at 1 1 " F1-Help           " || fail "the bar is not cleared while the command runs"
keys Enter
wait_until "the message to close" eval '! screen_has "No disk has been selected"'

# Typing 1 in the Read menu reads drive A at once; its message stands over the menu.
keys F2 1
wait_for_text "Disk read error - drive A"
read_shown || fail "the Read menu is not up while drive A is read"
keys Enter
wait_until "the Read menu to close" no_menu_shown

# Typing 3 reads drive C, which holds a file: no message, the menu goes and
# the new label shows the file.
keys F2 3
wait_until "the Read menu to close" no_menu_shown
wait_for_text "ONE"
screen_has "Error" && fail "reading drive C showed a message"

# A typed Ctrl-C in a menu is a key like any other: the menu stays up.
keys F6
menu_is quit
keys C-c
sleep 0.3
quit_shown || fail "Ctrl-C closed the Quit menu"
keys Escape
wait_until "the Quit menu to close" no_menu_shown

# A terminal made too small and then large again with a menu open shows the menu whole again.
keys F3
menu_is print
tm resize-window -t e2e -x 70 -y 22
wait_for_text "Quillabel needs at least 80 x 25"
tm resize-window -t e2e -x 80 -y 25
menu_is print
text_is_at 8 20 "│ 6. Select port                 │" || fail "the Print menu is not repainted whole"
text_is_at 9 20 "└────────────────────────────────┘" || fail "the Print menu is not repainted whole"
text_is_at 1 20 "F3-Print" || fail "the bar is not repainted"
keys Escape
wait_until "the Print menu to close" no_menu_shown

# F6 and Y end the program with status 0 and the terminal restored.
keys F6
menu_is quit
keys y
expect_modes_same
screen_has "ended 0" || fail "qlb did not end with status 0"
expect_shell_works

# SIGINT, SIGTERM and SIGHUP with a menu open end the program through its shutdown.
for signal in INT TERM HUP; do
  start_program
  keys F4
  menu_is settings
  pid="$(program_pid)"
  [[ -n "$pid" ]] || fail "no qlb running in the pane"
  kill -s "$signal" "$pid"
  expect_modes_same
  screen_has 'stty -g >before' || fail "after SIG$signal in a menu: the normal screen did not come back"
  expect_shell_works
done

# qlb gives the terminal back as it found it when it is ended by a signal,
# on the title screen or the main screen, and the shell in the pane goes on
# working. Every signal whose default action ends a process is handled: the
# polite ones shut the program down normally and then end it by the signal
# (the parent sees 128 + the signal's number), a crash signal ends it at
# once. SIGPIPE is ignored. Everything runs under `sh -c`, so no interactive
# shell repairs the terminal.
source "$E2E_LIB"
start_pane 80 25

# start_qlb WHERE: WHERE is "title" or "main".
start_qlb() {
  clear_pane
  run_checked "$QLB"
  wait_for_text_at 14 35 "Version A.00"
  if [[ "$1" == main ]]; then
    keys Space  # a key leaves the title screen at once
    wait_for_text_at 1 2 "F1-Help"
  fi
}

send() {
  local pid
  pid="$(program_pid)"
  [[ -n "$pid" ]] || fail "no qlb running in the pane"
  kill -s "$1" "$pid"
}

# ended_by SIGNAL WHERE STATUS
ended_by() {
  start_qlb "$2"
  send "$1"
  expect_modes_same
  screen_has "ended $3" || fail "after $1 on the $2 screen: expected \"ended $3\": $(screen_text | grep ended)"
  screen_has 'stty -g >before' || fail "after $1 on the $2 screen: the normal screen did not come back"
  expect_screen_given_back "after $1 on the $2 screen"
  expect_shell_works
}

ended_by TERM title 143
ended_by TERM main 143
ended_by HUP title 129
ended_by HUP main 129
ended_by INT main 130
ended_by USR1 main 138
ended_by USR2 main 140
ended_by ALRM main 142
ended_by VTALRM main 154
ended_by PROF main 155
ended_by IO main 157
ended_by PWR main 158
ended_by STKFLT main 144
ended_by RTMIN main $((128 + $(kill -l RTMIN)))
ended_by QUIT main 131  # a core-dump signal: the terminal is given back at once

# SIGPIPE does not end the program; F6 and Y then end it normally.
start_qlb main
send PIPE
sleep 0.3
text_is_at 1 2 "F1-Help" || fail "SIGPIPE: the main screen went away"
keys F6 y
expect_modes_same
screen_has "ended 0" || fail "after SIGPIPE and F6: expected \"ended 0\""
expect_screen_given_back "after SIGPIPE and F6"

# A terminal without cursor addressing is refused: one line on standard
# error, status 1, not one escape byte to the terminal (a pty of script(1),
# which logs what the program sent).
status=0
TERM=dumb script -q -e -c "TERM=dumb $QLB 2>$E2E_DIR/err" "$E2E_DIR/sent" </dev/null >/dev/null || status=$?
[[ "$status" == 1 ]] || fail "TERM=dumb: status $status, not 1"
! grep -q $'\e' "$E2E_DIR/sent" || fail "TERM=dumb: escape bytes sent: $(od -c "$E2E_DIR/sent" | head)"
[[ "$(wc -l <"$E2E_DIR/err")" == 1 ]] || fail "TERM=dumb: standard error is not one line: $(cat "$E2E_DIR/err")"
grep -q '^qlb: .*dumb' "$E2E_DIR/err" || fail "TERM=dumb: $(cat "$E2E_DIR/err")"

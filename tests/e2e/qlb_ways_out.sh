# qlb gives the terminal back as it found it when it is ended by SIGTERM or
# SIGHUP, on the title screen or the main screen, and the shell in the pane
# goes on working.
source "$E2E_LIB"
start_pane 80 25

# ended_by SIGNAL WHERE: WHERE is "title" or "main".
ended_by() {
  clear_pane
  run_checked "$QLB"
  wait_for_text_at 14 35 "Version A.00"
  if [[ "$2" == main ]]; then
    keys Space  # a key leaves the title screen at once
    wait_for_text_at 1 2 "F1-Help"
  fi
  local pid
  pid="$(program_pid)"
  [[ -n "$pid" ]] || fail "no qlb running in the pane"
  kill -s "$1" "$pid"
  expect_modes_same
  screen_has 'stty -g >before' || fail "after $1 on the $2 screen: the normal screen did not come back"
  expect_shell_works
}

ended_by TERM title
ended_by TERM main
ended_by HUP title
ended_by HUP main

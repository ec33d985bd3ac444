# Every way the program can end gives the terminal back as it found it:
# the same terminal modes (stty -g before and after), the normal screen,
# and a shell that still echoes and runs commands.
source "$E2E_LIB"
start_pane 80 25

# ended_by KEY-OR-SIGNAL EXPECTED [ASSIGNMENT]: EXPECTED is an extended
# regular expression for a line of the pane after the program has ended;
# ASSIGNMENT (NAME=VALUE) is put in the program's environment.
ended_by() {
  local how="$1" expected="$2" assignment="${3:-}"
  clear_pane
  run_checked "${assignment:+$assignment }$QLB_PROBE"
  wait_for_text_at 1 3 "Terminal probe"
  case "$how" in
    SIG*)
      local pid
      pid="$(program_pid)"
      [[ -n "$pid" ]] || fail "no program running in the pane"
      kill -s "${how#SIG}" "$pid"
      ;;
    *) keys "$how" ;;
  esac
  expect_modes_same
  screen_text | grep -qE -- "$expected" || fail "after $how: expected a line matching \"$expected\""
  screen_has 'stty -g >before' || fail "after $how: the normal screen did not come back"
  expect_shell_works
}

ended_by C-q "^ended 0"
ended_by SIGTERM "^probe: ended by a termination signal"
ended_by SIGHUP "^probe: ended by a termination signal"
ended_by SIGINT "^probe: ended by a termination signal"
# SIGSEGV reaches the program's own crash handler, which gives the terminal
# back and ends by the signal; in a sanitizer build the sanitizer is told to
# leave SIGSEGV alone, as its report would otherwise scroll the pane.
ended_by C-x "^ended 139 *$" ASAN_OPTIONS=handle_segv=0
ended_by C-t "^ended 134"  # an exception nobody catches: SIGABRT
ended_by C-e "^ended 3"    # exit() without the destructors
ended_by SIGQUIT "^ended 131"

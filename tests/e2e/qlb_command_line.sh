# A bad option prints the usage on standard error and ends qlb with status 2
# without touching the terminal: nothing at all reaches standard output and
# the terminal's modes are as before; the line names the option, written
# either way. --version and --help (and -V, -h) answer on standard output
# and end with status 0.
source "$E2E_LIB"
start_pane 80 25

run_checked "$QLB --drive Q=disk.img >out 2>err"
expect_modes_same
screen_has "ended 2" || fail "a bad option did not end qlb with status 2"
[[ -s "$E2E_DIR/out" ]] && fail "a bad option wrote to standard output: $(od -c "$E2E_DIR/out" | head -n 3)"
grep -q '^usage: qlb ' "$E2E_DIR/err" || fail "no usage text on standard error: $(cat "$E2E_DIR/err")"
[[ "$(head -n 1 "$E2E_DIR/err")" == "qlb: bad drive letter in '--drive Q=disk.img' (A to E)" ]] ||
  fail "the error line: $(head -n 1 "$E2E_DIR/err")"

clear_pane
run_checked "$QLB --drive=Q=disk.img --colour >out 2>err"
expect_modes_same
screen_has "ended 2" || fail "--drive= and an unknown option did not end qlb with status 2"
[[ "$(head -n 1 "$E2E_DIR/err")" == "qlb: unknown option '--colour'" ]] || fail "the error line: $(head -n 1 "$E2E_DIR/err")"

clear_pane
run_checked "$QLB --version >out 2>err"
expect_modes_same
screen_has "ended 0" || fail "--version did not end with status 0"
grep -qx 'qlb [0-9][0-9.]*' "$E2E_DIR/out" || fail "--version printed: $(cat "$E2E_DIR/out")"

clear_pane
run_checked "$QLB -V >out 2>err"
expect_modes_same
screen_has "ended 0" || fail "-V did not end with status 0"
grep -qx 'qlb [0-9][0-9.]*' "$E2E_DIR/out" || fail "-V printed: $(cat "$E2E_DIR/out")"

clear_pane
run_checked "$QLB --help >out 2>err"
expect_modes_same
grep -q -- '--drive X=PATH' "$E2E_DIR/out" || fail "--help does not describe --drive"
clear_pane
run_checked "$QLB -h >out 2>err"
expect_modes_same
screen_has "ended 0" || fail "-h did not end with status 0"
grep -q -- '--offset-y MM' "$E2E_DIR/out" || fail "-h does not describe --offset-y"
expect_shell_works

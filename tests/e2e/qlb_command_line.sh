# A bad option prints the usage on standard error and ends qlb with status 2
# without touching the terminal: nothing at all reaches standard output and
# the terminal's modes are as before. --version and --help answer on
# standard output and end with status 0.
source "$E2E_LIB"
start_pane 80 25

run_checked "$QLB --drive Q=disk.img >out 2>err"
expect_modes_same
screen_has "ended 2" || fail "a bad option did not end qlb with status 2"
[[ -s "$E2E_DIR/out" ]] && fail "a bad option wrote to standard output: $(od -c "$E2E_DIR/out" | head -n 3)"
grep -q '^usage: qlb ' "$E2E_DIR/err" || fail "no usage text on standard error: $(cat "$E2E_DIR/err")"

clear_pane
run_checked "$QLB --version >out 2>err"
expect_modes_same
screen_has "ended 0" || fail "--version did not end with status 0"
grep -qx 'qlb [0-9][0-9.]*' "$E2E_DIR/out" || fail "--version printed: $(cat "$E2E_DIR/out")"

clear_pane
run_checked "$QLB --help >out 2>err"
expect_modes_same
grep -q -- '--drive X=PATH' "$E2E_DIR/out" || fail "--help does not describe --drive"
expect_shell_works

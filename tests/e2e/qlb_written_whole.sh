# Files are replaced whole and nothing beside them is touched: a file and a
# link at the names a temporary file used to have stay as they were when
# the settings are saved, and a render to a device that takes nothing
# fails with the system's reason.
source "$E2E_LIB"
start_pane 80 25

bin="$(dirname "$QLB")"
echo "the user's own notes" >"$bin/qlb.def.tmp"
echo "the victim's bytes" >"$E2E_DIR/victim"
ln -s "$E2E_DIR/victim" "$bin/.qlb.def.tmp"

clear_pane
run_checked "(cd $E2E_DIR && exec $QLB)"
wait_for_text_at 14 35 "Version A.00"
keys Space
wait_for_text_at 1 2 "F1-Help"
keys F6
wait_for_text_at 3 53 "│ No        │"
keys y
expect_modes_same
screen_has "ended 0" || fail "qlb did not end with status 0"

[[ "$(stat -c %s "$bin/qlb.def" 2>/dev/null)" == 512 ]] || fail "qlb.def was not written"
[[ "$(cat "$bin/qlb.def.tmp")" == "the user's own notes" ]] || fail "qlb.def.tmp was written over"
[[ -L "$bin/.qlb.def.tmp" && "$(cat "$E2E_DIR/victim")" == "the victim's bytes" ]] ||
  fail "the link's target was written"
leftover="$(cd "$bin" && ls -A | grep -v -x -e qlb -e qlb.def -e qlb.def.tmp -e .qlb.def.tmp -e qlb.hlp -e qlb.ins -e qlb.prn || true)"
[[ -z "$leftover" ]] || fail "left beside the program: $leftover"

if "$QLB" render --help >/dev/null 2>&1; then
  printf 'DISK 1\r\n' >"$E2E_DIR/job.prn"
  status=0
  "$QLB" render "$E2E_DIR/job.prn" --printer 10 -o /dev/full 2>"$E2E_DIR/err" || status=$?
  [[ "$status" == 1 ]] || fail "a render to /dev/full ended $status"
  grep -qxF "qlb: Cannot write /dev/full: No space left on device" "$E2E_DIR/err" ||
    fail "a render to /dev/full said: $(cat "$E2E_DIR/err")"
fi
echo "PASS"

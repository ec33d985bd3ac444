# A qlb.def that is a link to a file not there yet starts silently, like no
# file at all, and the settings saved at the end are written through the
# link into the file it names.
source "$E2E_LIB"
ln -s settings.def "$E2E_DIR/bin/qlb.def"
start_pane 80 25
run_checked "$QLB"
wait_for_text_at 14 35 "Version A.00"
keys Space
wait_for_text_at 1 2 "F1-Help"
sleep 0.3
screen_has "Path not found" && fail "the dangling link was reported"
keys F6 y
wait_until "qlb to end" screen_has "ended 0"
[[ -L "$E2E_DIR/bin/qlb.def" ]] || fail "the link was replaced"
[[ "$(stat -c %s "$E2E_DIR/bin/settings.def")" == 512 ]] || fail "no 512-byte file written through the link"
expect_shell_works

# qlb starts with its title screen, then shows the main screen and its menu
# bar; F6 and Y (the Quit menu's "Yes") end it.
source "$E2E_LIB"
start_pane 80 25
run_checked "$QLB"

# "Quillabel" centred between columns 12 and 69 of row 11.
wait_until '"Quillabel" on row 11' screen_row_has 11 "Quillabel"
line="$(row 11)"
before="${line%%Quillabel*}"
start=$((${#before} + 1))
left=$((start - 12))
right=$((69 - (start + 9 - 1)))
((left - right <= 1 && right - left <= 1)) ||
  fail "\"Quillabel\" starts at column $start, not centred between columns 12 and 69"
wait_for_text_at 14 35 "Version A.00"

# The title gives way to the main screen after about 5 seconds.
E2E_TIMEOUT=15 wait_for_text_at 1 2 "F1-Help"
for item in "11 F2-Read" "20 F3-Print" "30 F4-Settings" "43 F5-Other" "53 F6-Quit"; do
  wait_for_text_at 1 "${item%% *}" "${item#* }"
done

keys F6 y
expect_modes_same
screen_has "ended 0" || fail "qlb did not end with status 0"
expect_shell_works

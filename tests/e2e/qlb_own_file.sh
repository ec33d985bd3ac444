# The program's own file is the one running: started through PATH from a
# directory that holds another file named qlb and a qlb.def, it reads and
# writes its settings beside itself, names them so in --version, and
# leaves that directory's files as they were.
source "$E2E_LIB"
start_pane 80 25

decoy="$E2E_DIR/decoy"
mkdir -p "$decoy"
printf '#!/bin/sh\necho "the decoy ran"\n' >"$decoy/qlb"
chmod +x "$decoy/qlb"
# A settings file of the defaults format: its mark, then list 3 on its third
# item (dated column), list 12 on the twelfth printer and list 16 on colour
# set 4, every other choice 1, the rest zero.
{
  printf '\001\001\001\003\001\001\001\001\001\001\001\001\014\001\001\001\004\001'
  head -c 494 /dev/zero
} >"$decoy/qlb.def"
cp "$decoy/qlb.def" "$E2E_DIR/decoy.def"
own_defaults="$(dirname "$QLB")/qlb.def"

clear_pane
run_checked "(cd $decoy && exec env PATH=$(dirname "$QLB"):/usr/bin:/bin qlb)"
wait_for_text_at 14 35 "Version A.00"
keys Space
wait_for_text_at 1 2 "F1-Help"
keys F6
wait_for_text_at 3 53 "│ No        │"
keys y
expect_modes_same
screen_has "ended 0" || fail "qlb did not end with status 0"
screen_has "the decoy ran" && fail "the decoy ran instead of qlb"

cmp -s "$decoy/qlb.def" "$E2E_DIR/decoy.def" || fail "the decoy qlb.def was written"
[[ "$(stat -c %s "$own_defaults" 2>/dev/null)" == 512 ]] || fail "no qlb.def beside the running program"
cmp -s "$own_defaults" "$decoy/qlb.def" && fail "the decoy's settings were taken"
[[ "$(ls -A "$decoy" | tr '\n' ' ')" == "qlb qlb.def " ]] || fail "the decoy's directory now holds: $(ls -A "$decoy")"

# --version names the same files the program uses.
version="$(cd "$decoy" && env PATH="$(dirname "$QLB"):/usr/bin:/bin" qlb --version)"
grep -qxF "program file: $QLB" <<<"$version" || fail "--version names another program file: $version"
grep -qxF "settings: $own_defaults" <<<"$version" || fail "--version names other settings: $version"
echo "PASS"

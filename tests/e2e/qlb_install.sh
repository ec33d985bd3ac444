# cmake --install --strip into a temporary prefix; the installed qlb, run from
# another directory, finds its companion files in PREFIX/share/quillabel and
# names its settings file under XDG_CONFIG_HOME once one is there; the
# manual page renders without a warning; the bash completion completes the
# subcommands and their options.
source "$E2E_LIB"
prefix="$E2E_DIR/prefix"
cmake --install "$QLB_BUILD_DIR" --prefix "$prefix" --strip >"$E2E_DIR/install.log" 2>&1 || fail "install failed: $(cat "$E2E_DIR/install.log")"
# The installed program is stripped: no symbol table and no debug sections.
if readelf -S -W "$prefix/bin/qlb" | grep -qE '\.(symtab|debug_info) '; then fail "the installed qlb is not stripped"; fi
for f in bin/qlb share/quillabel/qlb.prn share/quillabel/qlb.hlp share/quillabel/qlb.ins share/man/man1/qlb.1 \
  share/bash-completion/completions/qlb; do
  [[ -f "$prefix/$f" ]] || fail "not installed: $f"
done
cmp -s "$prefix/share/quillabel/qlb.prn" "$QLB_BUILD_DIR/qlb.prn" || fail "the installed manual differs from the built one"

elsewhere="$E2E_DIR/elsewhere"
mkdir -p "$elsewhere" "$E2E_DIR/config"
cd "$elsewhere"
version=$(env -i PATH=/usr/bin:/bin HOME="$E2E_DIR/home" XDG_CONFIG_HOME="$E2E_DIR/config" "$prefix/bin/qlb" --version)
grep -qx 'subcommands: label catalog render' <<<"$version" || fail "--version does not list the subcommands: $version"
grep -qx "manual: $prefix/bin/../share/quillabel/qlb.prn" <<<"$version" || fail "the manual is not found in share: $version"
# The program's directory can be written here, and there is no settings file
# under XDG_CONFIG_HOME yet: the settings stay beside the program.
grep -qx "settings: $prefix/bin/qlb.def" <<<"$version" || fail "settings not beside a writable program: $version"
# Once the file is there, it is the settings file, wherever qlb runs from.
mkdir -p "$E2E_DIR/config/quillabel"
: >"$E2E_DIR/config/quillabel/qlb.def"
version=$(env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$E2E_DIR/home" XDG_CONFIG_HOME="$E2E_DIR/config" qlb --version)
grep -qx "settings: $E2E_DIR/config/quillabel/qlb.def" <<<"$version" || fail "XDG settings file not taken: $version"
# Without XDG_CONFIG_HOME, ~/.config is the place.
mkdir -p "$E2E_DIR/home/.config/quillabel"
: >"$E2E_DIR/home/.config/quillabel/qlb.def"
version=$(env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$E2E_DIR/home" qlb --version)
grep -qx "settings: $E2E_DIR/home/.config/quillabel/qlb.def" <<<"$version" || fail "~/.config not taken: $version"

# A file in the current directory named like a subcommand is reached as ./catalog.
mformat -C -f 1440 -v BOXED -i "$elsewhere/catalog" :: || fail "mformat failed"
"$prefix/bin/qlb" catalog ./catalog >"$E2E_DIR/cat.json" 2>"$E2E_DIR/cat.err" || fail "qlb catalog ./catalog failed: $(cat "$E2E_DIR/cat.err")"
grep -q '"volume_label":"BOXED"' "$E2E_DIR/cat.json" || fail "./catalog not read as an image"

warnings=$(MANROFFOPT=-ww MANWIDTH=80 man -l "$prefix/share/man/man1/qlb.1" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || fail "man -l warns: $warnings"
page=$(MANWIDTH=80 man -l "$prefix/share/man/man1/qlb.1" 2>/dev/null | col -b)
for section in SYNOPSIS "INTERACTIVE KEYS" SUBCOMMANDS DRIVES PORTS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
  grep -q "^$section" <<<"$page" || fail "the manual page has no $section section"
done

# The installed program at work, from another directory, where its own
# directory cannot be written (an ordinary user's view of an installed
# program; as root the program runs as nobody): it shows its help and
# instructions and prints its manual from share/quillabel, and at the end
# writes its settings under XDG_CONFIG_HOME,
# making the directory, and nothing beside itself.
rm -rf "$E2E_DIR/config" "$E2E_DIR/home"
mkdir -p "$E2E_DIR/work" "$E2E_DIR/config"
chmod 755 "$E2E_DIR"
chmod 777 "$E2E_DIR/work" "$E2E_DIR/config"
as_user=""
if [[ "$(id -u)" -eq 0 ]]; then
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
else
  chmod a-w "$prefix/bin"
fi
start_pane 80 25
run_checked "(cd $E2E_DIR/work && exec env -i PATH=/usr/bin:/bin TERM=\$TERM XDG_CONFIG_HOME=$E2E_DIR/config $as_user $prefix/bin/qlb)"
wait_for_text_at 14 35 "Version A.00"
keys Space
wait_for_text_at 1 2 "F1-Help"
# Help and the instructions, from share/quillabel.
keys F1
wait_for_text "THE MAIN SCREEN"
keys F1
wait_for_text "QUILLABEL INSTRUCTIONS"
keys Escape
wait_for_text_at 1 11 "F2-Read"
keys F3
wait_for_text_at 3 20 "│ 1. Print test label    <Alt-T> │"
keys 4
manual_line=$(grep -m1 '[A-Za-z]' "$QLB_BUILD_DIR/qlb.prn")
manual_printed() { [[ -s "$E2E_DIR/work/LPT1.PRN" ]] && grep -qF -- "$manual_line" "$E2E_DIR/work/LPT1.PRN" && ! screen_has "Press Esc"; }
wait_until "the manual to be printed" manual_printed
keys F6
wait_for_text_at 3 53 "│ No        │"
keys y
expect_modes_same
screen_has "ended 0" || fail "the installed qlb did not end with status 0"
[[ "$(stat -c %s "$E2E_DIR/config/quillabel/qlb.def" 2>/dev/null)" == 512 ]] ||
  fail "no 512-byte settings file under XDG_CONFIG_HOME: $(ls -lR "$E2E_DIR/config")"
[[ ! -e "$prefix/bin/qlb.def" ]] || fail "settings written beside the installed program"
chmod u+w "$prefix/bin"

completions() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _qlb; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$prefix/share/bash-completion/completions/qlb" "$@"
}
[[ "$(completions qlb ca)" == *catalog* ]] || fail "no completion of the subcommand catalog"
[[ "$(completions qlb catalog --c)" == "--csv" ]] || fail "no completion of catalog's --csv: $(completions qlb catalog --c)"
[[ "$(completions qlb label --format s)" == "single" ]] || fail "no completion of label's --format values"
[[ "$(completions qlb --dr)" == "--drive" ]] || fail "no completion of --drive"
echo "install holds"

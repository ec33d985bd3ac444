# cmake --install into a temporary prefix; the installed qlb, run from
# another directory, finds its companion files in PREFIX/share/quillabel and
# names its settings file under XDG_CONFIG_HOME once one is there; the
# manual page renders without a warning; the bash completion completes the
# subcommands and their options.
source "$E2E_LIB"
prefix="$E2E_DIR/prefix"
cmake --install "$QLB_BUILD_DIR" --prefix "$prefix" >"$E2E_DIR/install.log" 2>&1 || fail "install failed: $(cat "$E2E_DIR/install.log")"
for f in bin/qlb share/quillabel/qlb.prn share/man/man1/qlb.1 share/bash-completion/completions/qlb; do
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

completions() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _qlb; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$prefix/share/bash-completion/completions/qlb" "$@"
}
[[ "$(completions qlb ca)" == *catalog* ]] || fail "no completion of the subcommand catalog"
[[ "$(completions qlb catalog --c)" == "--csv" ]] || fail "no completion of catalog's --csv: $(completions qlb catalog --c)"
[[ "$(completions qlb label --format s)" == "single" ]] || fail "no completion of label's --format values"
[[ "$(completions qlb --dr)" == "--drive" ]] || fail "no completion of --drive"
echo "install holds"

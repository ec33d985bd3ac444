#!/usr/bin/env bash
# The options check passes the manual page and completion as they are, and
# fails each copy that has lost an option of a table, offers an option no
# table has, claims other operands, or lacks a value word, naming what.
# Usage: check_option_docs_selftest.sh DUMP_PROGRAM PYTHON CHECK MANPAGE COMPLETION
set -euo pipefail
dump=${1:?} python=${2:?} check=${3:?} manpage=${4:?} completion=${5:?}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$dump" >"$dir/tables"

# reset: fresh copies of the three inputs.
reset() { cp "$dir/tables" "$dir/t"; cp "$manpage" "$dir/qlb.1"; cp "$completion" "$dir/completion"; }
# expect_failure WHAT MESSAGE: the check refuses the copies, saying MESSAGE.
expect_failure() {
  local out
  if out=$("$python" "$check" "$dir/t" "$dir/qlb.1" "$dir/completion" 2>&1); then
    echo "the check passed $1" >&2
    exit 1
  fi
  grep -qF -- "$2" <<<"$out" || { echo "for $1 the check did not say '$2':" >&2; echo "$out" >&2; exit 1; }
}

reset
"$python" "$check" "$dir/t" "$dir/qlb.1" "$dir/completion" >/dev/null

reset
sed -i '/^\.BI \\-\\-dpi " N"$/d' "$dir/qlb.1"
expect_failure "a manual page without --dpi" "--dpi of qlb render is not described in 'qlb render [OPTIONS] STREAM'"

reset
sed -i 's/^\.BR \\-\\-quiet ", " \\-q$/.B \\-\\-quiet/' "$dir/qlb.1"
expect_failure "a manual page without -q" "-q of qlb label is not described"

reset
sed -i 's/ --quiet -q / -q /' "$dir/completion"
expect_failure "a completion without --quiet" "qlb label does not offer --quiet"

reset
sed -i 's/compgen -W "name ext date none"/compgen -W "name date none"/' "$dir/completion"
expect_failure "a completion without the sort word ext" "qlb label --sort does not offer date ext name none"

reset
sed -i 's/--drive --port --stock/--drive --port/' "$dir/completion"
expect_failure "a completion without the interactive --stock" "qlb does not offer --stock"

reset
printf 'option\tcatalog\t--zip\t\n' >>"$dir/t"
expect_failure "a table option the manual page lacks" "--zip of qlb catalog is not described"
expect_failure "a table option the completion lacks" "qlb catalog does not offer --zip"

reset
grep -v $'^option\trender\t--dpi\t' "$dir/tables" >"$dir/t"
expect_failure "a manual page describing an option no table has" "describes --dpi, which qlb render does not take"
expect_failure "a completion offering an option no table has" "qlb render offers --dpi, which it does not take"

reset
sed -i 's/^\.SS qlb render \[OPTIONS\] STREAM$/.SS qlb render [OPTIONS] STREAM.../' "$dir/qlb.1"
expect_failure "a manual page claiming more streams" "no subsection 'qlb render [OPTIONS] STREAM'"

reset
sed -i 's/^\.I STREAM$/.IR STREAM .../' "$dir/qlb.1"
expect_failure "a synopsis claiming more streams" "SYNOPSIS lacks 'qlb render [OPTIONS] STREAM'"

reset
sed -i 's/compgen -W "label catalog render"/compgen -W "label catalog"/' "$dir/completion"
expect_failure "a completion without the render subcommand" "offers the subcommands ['catalog', 'label']"

echo "option docs check self-test passed"

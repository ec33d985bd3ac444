#!/usr/bin/env bash
# The manual layout check accepts well-made pages and refuses each way a page
# can go wrong, naming the fault.
# Usage: check_manual_layout_selftest.sh CHECK_SCRIPT
set -euo pipefail
check=${1:?usage: check_manual_layout_selftest.sh CHECK_SCRIPT}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# page N [BODY_LINES] [FOOTER]: one page of 66 lines (65 by default).
page() {
  local number=$1 body=${2:-65} footer=${3:-}
  local i
  for ((i = 1; i <= body; i++)); do echo "  page $number line $i"; done
  [ -n "$footer" ] || footer=$(printf '%*s' $(((80 - ${#number} - 4) / 2)) '')"- $number -"
  echo "$footer"
}

expect_pass() {
  "$check" "$dir/manual.txt" >/dev/null || { echo "refused: $1" >&2; exit 1; }
}
expect_fail() {
  local out
  if out=$("$check" "$dir/manual.txt" 2>&1); then
    echo "accepted: $1" >&2
    exit 1
  fi
  grep -q -- "$2" <<<"$out" || { echo "$1: expected '$2' in: $out" >&2; exit 1; }
}

{ page 1; page 2; page 10; } >"$dir/manual.txt"
expect_fail "page 10 after page 2" "page 3 is numbered 10"

{ for n in $(seq 1 11); do page "$n"; done; } >"$dir/manual.txt"
expect_pass "eleven good pages"

{ page 1; page 2 64; page 3; } >"$dir/manual.txt"
expect_fail "a page of 65 lines" "line 66 of page 2 is not its page number"

{ page 1; page 2 66; page 3; } >"$dir/manual.txt"
expect_fail "a page of 67 lines" "a page number on line 1 of page 3"

{ page 1; page 2; echo "  a line left over"; } >"$dir/manual.txt"
expect_fail "a file ending inside a page" "the last page has 1 lines"

{ page 1; page 2; } | head -c -1 >"$dir/manual.txt"
expect_fail "no line end after the last line" "the last line has no line end"

{ page 1; echo "$(printf 'x%.0s' $(seq 81))"; page 2 64; } >"$dir/manual.txt"
expect_fail "a line of 81 characters" "line of 81 characters"

{ page 1; printf '  a\ttab\n'; page 2 64; } >"$dir/manual.txt"
expect_fail "a tab" "not printable ASCII"

{ page 1; printf '\f'; page 2; } >"$dir/manual.txt"
expect_fail "a form feed" "not printable ASCII"

{ page 1 65 "- 1 -"; page 2; } >"$dir/manual.txt"
expect_fail "a page number at the left" "page number of page 1 is not centred"

{ page 1 65 "  Page one"; page 2; } >"$dir/manual.txt"
expect_fail "a page without a number" "line 66 of page 1 is not its page number"

: >"$dir/manual.txt"
expect_fail "an empty file" "empty"

rm "$dir/manual.txt"
expect_fail "a missing file" "no such file"
echo "manual layout check self-test passed"

#!/usr/bin/env bash
# Fails unless FILE keeps the manual's printed layout: the print job counts
# every 66 lines as one page and adds no form feeds, so each page must be
# exactly 66 lines of at most 80 printable ASCII characters, its last line
# the page number centred ("- 7 -"), numbered 1, 2, 3 ... in order, and the
# file must end with the last line of a page.
# Usage: check_manual_layout.sh FILE
set -euo pipefail
file=${1:?usage: check_manual_layout.sh FILE}
[ -f "$file" ] || { echo "$file: no such file" >&2; exit 1; }
[ -s "$file" ] || { echo "$file: empty" >&2; exit 1; }
if [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" != '\n' ]; then
  echo "$file: the last line has no line end" >&2
  exit 1
fi

LC_ALL=C awk -v name="$file" '
  function fail(text) { print name ":" NR ": " text > "/dev/stderr"; failures++ }
  {
    line = (NR - 1) % 66 + 1
    page = int((NR - 1) / 66) + 1
    if (length($0) > 80) fail("line of " length($0) " characters (at most 80)")
    if ($0 ~ /[^ -~]/) fail("a character that is not printable ASCII (tab, form feed, CR, ...)")
    footer = ($0 ~ /^ *- [0-9]+ -$/)
    if (line == 66) {
      if (!footer) {
        fail("line 66 of page " page " is not its page number")
      } else {
        number = $0; gsub(/[ -]/, "", number)
        if (number + 0 != page) fail("page " page " is numbered " number)
        width = length($0); text = $0; sub(/^ */, "", text)
        indent = width - length(text)
        if (indent != int((80 - length(text)) / 2) && indent != int((81 - length(text)) / 2)) fail("page number of page " page " is not centred")
      }
    } else if (footer) {
      fail("a page number on line " line " of page " page " (a page is 66 lines)")
    }
  }
  END {
    if (NR % 66 != 0) {
      print name ": " NR " lines: the last page has " NR % 66 " lines, not 66" > "/dev/stderr"
      failures++
    }
    if (failures) exit 1
    print name ": " NR / 66 " pages of 66 lines"
  }
' "$file"

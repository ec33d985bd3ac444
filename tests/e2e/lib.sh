# Shared by the end-to-end tests: a private tmux server with one pane that
# runs a plain shell, bounded waits on what the pane shows, and cleanup on
# every way out. Source it, then call start_pane.
set -euo pipefail
export LC_ALL=C.UTF-8  # so ${line:column:length} counts characters, not bytes

E2E_NAME="$(basename "${BASH_SOURCE[1]:-$0}" .sh)"
E2E_SERVER="qlb-e2e-${E2E_NAME}-$$"
E2E_DIR="$(mktemp -d "${TMPDIR:-/tmp}/qlb-e2e-${E2E_NAME}.XXXXXX")"
E2E_TIMEOUT="${E2E_TIMEOUT:-10}"

# Each test runs its own copy of the program in a directory of its own, so
# the settings file it keeps beside itself (qlb.def) never passes from one
# test to another. Its companion files (help, instructions, manual) come
# along when the build made them.
if [[ -n "${QLB:-}" && -x "$QLB" ]]; then
  mkdir -p "$E2E_DIR/bin"
  cp "$QLB" "$E2E_DIR/bin/qlb"
  for companion in qlb.hlp qlb.ins qlb.prn; do
    [[ -f "$(dirname "$QLB")/$companion" ]] && cp "$(dirname "$QLB")/$companion" "$E2E_DIR/bin/"
  done
  QLB="$E2E_DIR/bin/qlb"
fi

tm() { tmux -L "$E2E_SERVER" -f /dev/null "$@"; }

e2e_cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  # What the pane ran may still be writing as it ends.
  rm -rf "$E2E_DIR" 2>/dev/null || { sleep 0.5; rm -rf "$E2E_DIR"; } || true
}
trap e2e_cleanup EXIT

# Text of the pane, one line per row, trailing blanks kept.
screen_text() { tm capture-pane -p -N -t e2e; }
# The same with the SGR codes of the cells.
screen_escapes() { tm capture-pane -p -e -N -t e2e; }
# Row N (1-based) of the pane.
row() { screen_text | sed -n "${1}p"; }
# length characters of row at column (1-based).
text_at() {
  local line
  line="$(row "$1")"
  printf '%s' "${line:$(($2 - 1)):$3}"
}

fail() {
  echo "FAIL: $*" >&2
  echo "--- the pane shows:" >&2
  screen_text >&2 || true
  exit 1
}

# wait_until DESCRIPTION COMMAND...: polls COMMAND until it succeeds, at
# most E2E_TIMEOUT seconds.
wait_until() {
  local what="$1"
  shift
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    if ((SECONDS >= deadline)); then fail "timed out waiting for $what"; fi
    sleep 0.1
  done
}

screen_has() { screen_text | grep -qF -- "$1"; }
text_is_at() { [[ "$(text_at "$1" "$2" "${#3}")" == "$3" ]]; }

# wait_for_text TEXT: TEXT appears anywhere on the pane.
wait_for_text() { wait_until "\"$1\"" screen_has "$1"; }
# wait_for_text_at ROW COLUMN TEXT
wait_for_text_at() { wait_until "\"$3\" at row $1, column $2" text_is_at "$1" "$2" "$3"; }

# start_pane COLUMNS ROWS: a detached session whose pane runs bash with the
# prompt "e2e$ ", in the test's own directory.
start_pane() {
  tm new-session -d -s e2e -x "$1" -y "$2" -c "$E2E_DIR" \
    "env PS1='e2e\$ ' HOME='$E2E_DIR' HISTFILE=/dev/null bash --norc --noprofile"
  tm set -g status off
  tm set -sg escape-time 10
  wait_for_text 'e2e$'
}

# type_line TEXT: types TEXT literally and Enter.
type_line() {
  tm send-keys -t e2e -l "$1"
  tm send-keys -t e2e Enter
}

keys() { tm send-keys -t e2e "$@"; }

# Clears the pane (the shell must be at its prompt), so that what an earlier
# step printed cannot satisfy a later wait.
clear_pane() {
  keys C-l
  tm clear-history -t e2e
  wait_until "the pane to clear" pane_is_clear
}
pane_is_clear() { [[ "$(screen_text | tr -d ' \n')" == 'e2e$' ]]; }

# The pid of the program the pane's shell is running: its deepest
# descendant (the shell's child is the `sh -c` of run_checked).
program_pid() {
  local pid child
  pid="$(tm display -p -t e2e '#{pane_pid}')"
  child="$(ps -o pid= --ppid "$pid" | tr -d ' ' | head -n 1)"
  [[ -n "$child" ]] || return 0
  while [[ -n "$child" ]]; do
    pid="$child"
    child="$(ps -o pid= --ppid "$pid" | tr -d ' ' | head -n 1)"
  done
  echo "$pid"
}

# run_checked COMMAND: runs COMMAND in the pane between two `stty -g`, and
# after it ends prints "ended STATUS" and "MODES SAME" or "MODES CHANGED"
# (the command line itself contains neither). All of it runs under `sh -c`,
# so no interactive shell repairs the terminal before the check; COMMAND
# must not contain a single quote.
run_checked() {
  type_line "sh -c 'stty -g >before; $1; echo \"ended \$?\"; stty -g >after; echo MODES \$(cmp -s before after && echo SAME || echo CHANGED)'"
}

# After the program has ended: the pane is on the normal screen and shows
# its cursor, and keypad (application cursor keys) mode is off.
expect_screen_given_back() {
  local state
  state="$(tm display -p -t e2e '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')"
  [[ "$state" == "0 1 0" ]] ||
    fail "$1: alternate screen, cursor shown, cursor keys mode are \"$state\", not \"0 1 0\""
}

# After run_checked: the program has ended and the terminal modes are as before.
expect_modes_same() {
  wait_until "the program to end" screen_has_any_modes_line
  screen_has 'MODES SAME' || fail "terminal modes differ after the program ended"
}
screen_has_any_modes_line() { screen_has 'MODES SAME' || screen_has 'MODES CHANGED'; }

# The shell in the pane still works (echoes and runs commands).
expect_shell_works() {
  type_line "echo shell-is-fine-\$((6 * 7))"
  wait_for_text 'shell-is-fine-42'
}

# How many of the 2,000 cells of the screen (rows 1-25, columns 1-80) show
# the terminal's default background colour: after SGR 0 or 49, or before any
# background is set. tmux does not print every cell, even with -N: cells
# never written (a row cut short, the end of a row erased in the default
# colour) and rows or columns beyond a pane smaller than 80 x 25 are left
# out, and count as default here. So does the end of a row erased while a
# background colour was set, which tmux fills with that colour but leaves
# out all the same (the terminal types the program runs under, screen and
# tmux-256color, have no bce, so ncurses writes coloured blanks instead). A
# wide character takes two columns, a combining mark none.
cells_in_default_background() {
  screen_escapes | head -n 25 | perl -CS -ne '
    BEGIN { $default = 1; $count = 0; $rows = 0 }
    chomp; $rows++; my $column = 0;
    while (length) {
      if (s/^\e\[([0-9;]*)m//) {
        my @p = split /;/, $1, -1; @p = ("") unless @p;
        for (my $i = 0; $i < @p; $i++) {
          if ($p[$i] eq "" || $p[$i] eq "0" || $p[$i] eq "49") { $default = 1 }
          elsif ($p[$i] =~ /^(4[0-7]|10[0-7])$/) { $default = 0 }
          elsif ($p[$i] eq "48") { $default = 0; $i += ($p[$i + 1] // "") eq "5" ? 2 : 4 }
          elsif ($p[$i] eq "38" || $p[$i] eq "58") { $i += ($p[$i + 1] // "") eq "5" ? 2 : 4 }
        }
      } elsif (s/^\e\[[0-9;:?<=>]*[ -\/]*[@-~]//) {  # any other CSI sequence
      } elsif (s/^\e\][^\a\e]*(?:\a|\e\\)//) {   # OSC, as a hyperlink
      } elsif (s/^\e.//s) {
      } elsif (s/^(.)//s) {
        my $character = $1;
        my $width = $character =~ /\p{Mn}|\p{Me}/ ? 0 : $character =~ /\p{Ea=W}|\p{Ea=F}/ ? 2 : 1;
        for (1 .. $width) { $column++; $count++ if $default && $column <= 80 }
      }
    }
    $count += 80 - $column if $column < 80;   # the cells tmux left out
    END { print $count + 80 * (25 - $rows) }'
}

screen_row_has() { [[ "$(row "$1")" == *"$2"* ]]; }
title_or_main_screen() { text_is_at 14 35 "Version A.00" || text_is_at 1 2 "F1-Help"; }

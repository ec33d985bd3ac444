# Settings that last: the format, the sort, the colours and the printer
# chosen in the menus are in qlb.def beside the program after quitting, and
# every dialog opens on its choice at the next start; Alt-Z steps the colour
# set and that is kept too; a damaged qlb.def is refused with a message and
# the program goes on with the standard defaults.
source "$E2E_LIB"
start_pane 80 25

mkdir -p "$E2E_DIR/disk"
echo one >"$E2E_DIR/disk/ONE.TXT"
DEFAULTS="$(dirname "$QLB")/qlb.def"

start_program() {
  clear_pane
  run_checked "$QLB --drive C=$E2E_DIR/disk"
}
main_screen() {
  wait_for_text_at 14 35 "Version A.00"
  keys Space
  wait_for_text_at 1 2 "F1-Help"
}
quit_program() {
  keys F6
  wait_for_text_at 3 53 "│ No        │"
  keys y
  expect_modes_same
  screen_has "ended 0" || fail "qlb did not end with status 0"
}

# bg_at ROW COLUMN: the background the terminal shows at that cell, as the
# SGR parameters that set it ("default" when none is in force). The codes
# carry over from one line to the next, so every line up to ROW is read.
bg_at() {
  screen_escapes | head -n "$1" | perl -CS -ne '
    BEGIN { $bg = "default" }
    chomp; my $column = 0; my $last = $. == '"$1"';
    while (length) {
      if (s/^\e\[([0-9;]*)m//) {
        my @p = split /;/, $1, -1; @p = ("") unless @p;
        for (my $i = 0; $i < @p; $i++) {
          if ($p[$i] eq "" || $p[$i] eq "0" || $p[$i] eq "49") { $bg = "default" }
          elsif ($p[$i] =~ /^(4[0-7]|10[0-7])$/) { $bg = $p[$i] }
          elsif ($p[$i] eq "48") { my $n = ($p[$i + 1] // "") eq "5" ? 2 : 4; $bg = join ";", @p[$i .. $i + $n]; $i += $n }
          elsif ($p[$i] eq "38") { $i += ($p[$i + 1] // "") eq "5" ? 2 : 4 }
          elsif ($p[$i] eq "7") { $bg = "reverse" }
          elsif ($p[$i] eq "27") { $bg = "default" }
        }
      } elsif (s/^\e[^\[]//) {
      } elsif (s/^(.)//s) {
        if (++$column == '"$2"' && $last) { print $bg; exit }
      }
    }'
}

# highlighted FIRST LAST: the one row of FIRST..LAST whose item (column 28)
# stands on another background than the rest.
highlighted() {
  local r found="" bgs=()
  for ((r = $1; r <= $2; r++)); do bgs+=("$(bg_at "$r" 28)"); done
  for ((r = $1; r <= $2; r++)); do
    local mine="${bgs[r - $1]}" same=0 b
    for b in "${bgs[@]}"; do [[ "$b" == "$mine" ]] && same=$((same + 1)); done
    [[ $same == 1 ]] && found="$found$r"
  done
  echo "$found"
}

# open_dialog KEY DIGIT TITLE: a dialog from its menu.
open_dialog() {
  keys "$1" "$2"
  wait_for_text "$3"
}
close_dialog() {
  wait_until "the dialog \"$1\" to close" eval "! screen_has \"$1\""
}
# choose KEY DIGIT TITLE ITEM: picks item ITEM of that dialog.
choose() {
  open_dialog "$1" "$2" "$3"
  keys Home
  local i
  for ((i = 1; i < $4; i++)); do keys Down; done
  keys Enter
  close_dialog "$3"
}
# opens_on KEY DIGIT TITLE FIRST LAST ROW: the dialog opens with the item on ROW highlighted.
opens_on() {
  open_dialog "$1" "$2" "$3"
  local shown
  shown="$(highlighted "$4" "$5")"
  [[ "$shown" == "$6" ]] || fail "\"$3\" opens with row \"$shown\" highlighted, not row $6"
  keys Escape
  close_dialog "$3"
}
# byte_at OFFSET: that byte of qlb.def as a decimal number.
byte_at() { od -An -tu1 -j "$1" -N 1 "$DEFAULTS" | tr -d ' '; }

# First run: no qlb.def yet, so no message; the standard defaults.
start_program
main_screen
[[ ! -e "$DEFAULTS" ]] || fail "qlb.def exists before the first run ended"
opens_on F4 3 "Select label format" 7 9 7
choose F4 3 "Select label format" 2   # Single column
choose F4 4 "Sort files on label" 3   # By date
choose F4 6 "Select color set" 3      # Blue color set
choose F3 5 "Select printer" 12       # the eleventh built-in model
quit_program

[[ "$(stat -c %s "$DEFAULTS")" == 512 ]] || fail "qlb.def is not 512 bytes"
[[ "$(byte_at 0)" == 1 ]] || fail "qlb.def does not start with its format mark"
for pair in 12:12 13:2 14:3 16:3; do
  [[ "$(byte_at "${pair%%:*}")" == "${pair#*:}" ]] || fail "offset ${pair%%:*} of qlb.def is $(byte_at "${pair%%:*}"), not ${pair#*:}"
done

# Second run: every choice is back.
start_program
main_screen
opens_on F4 3 "Select label format" 7 9 8
opens_on F4 4 "Sort files on label" 7 10 9
opens_on F4 6 "Select color set" 7 11 9
# 18 printers in 11 rows: opened on item 12 the list shows items 10 to 18
# on rows 8 to 16 below the upper indicator.
opens_on F3 5 "Select printer" 8 16 10

# Alt-Z: from the blue set to the turquoise one, the whole screen at once.
before="$(bg_at 2 1)"
keys M-z
wait_until "the colours to change" eval '[[ "$(bg_at 2 1)" != "$before" ]]'
quit_program
[[ "$(byte_at 16)" == 4 ]] || fail "the colour set after Alt-Z is not kept"

# A damaged qlb.def: refused whole with its message, and the program goes on.
head -c 100 "$DEFAULTS" >"$E2E_DIR/short" && mv "$E2E_DIR/short" "$DEFAULTS"
start_program
wait_for_text "Invalid Default File -- Using standard defaults"
keys Enter
main_screen
opens_on F4 3 "Select label format" 7 9 7
opens_on F4 6 "Select color set" 7 11 8   # the display's set, Single color
quit_program
[[ "$(stat -c %s "$DEFAULTS")" == 512 ]] || fail "qlb.def was not written whole again"
[[ "$(byte_at 13)" == 1 ]] || fail "the standard format was not saved"

# The keys the help texts name do what the texts say, in a real terminal on
# the sample diskette: each row of the table opens a place, checks that F1
# there shows that place's help topic (and Esc puts the place back), presses
# the key the help names, and checks the effect the help claims. Bells are
# counted in the bytes the program sends to the terminal.
source "$E2E_LIB"
root="$(cd "$(dirname "$E2E_LIB")/../.." && pwd)"
image="$E2E_DIR/disk.img"
bash "$root/scripts/make-sample-disk.sh" "$root/data/sample-disk/manifest.txt" "$image"
mkdir -p "$E2E_DIR/work"
output="$E2E_DIR/terminal.bytes"

bells() { tr -cd '\007' <"$output" | wc -c; }
# Lets the program answer the keys sent so far: the screen still for a moment.
settle() {
  local before after
  before="$(screen_text)"
  for _ in 1 2 3 4 5; do
    sleep 0.2
    after="$(screen_text)"
    [[ "$after" == "$before" ]] && return 0
    before="$after"
  done
}
cursor_row() { tm display -p -t e2e '#{cursor_y}'; }

start_pane 80 25
tm pipe-pane -t e2e -o "cat >>'$output'"
# C: is the current directory, where the comments file goes.
type_line "cd $E2E_DIR/work"
run_checked "env -u QLB_DRIVE_A $QLB --drive A=$image"
E2E_TIMEOUT=15 wait_for_text_at 1 2 "F1-Help"
keys M-a
wait_for_text "VOLUME LABEL: SAMPLEDISK"

# Each row: the help topic's title (seen by F1 at the place), the keys that
# open the place, the key the help names, and the check of its effect. The
# check runs after the key; BELLS holds the bells the key gave.
expect_bells() { ((BELLS == $1)) || fail "$ROW: $BELLS bells, not $1"; }
expect_text() { screen_has "$1" || fail "$ROW: \"$1\" is not on the screen"; }
expect_no_text() { ! screen_has "$1" || fail "$ROW: \"$1\" is still on the screen"; }

# Menus: Enter picks, F10 is no key there.
check_menu_f10() { expect_bells 1; expect_text "Read from Drive A"; keys Escape; }
check_menu_digit() { expect_bells 0; expect_no_text "Read from Drive"; expect_text "Label 1 of 2"; }
# Lists and one-field dialogs: Enter and F10 accept.
check_list_f10() { expect_bells 0; expect_no_text "Select color set"; }
check_title_f10() { expect_bells 0; expect_no_text "Enter title"; [[ "$(row 6)" == *" TITLE ONE"* ]] || fail "$ROW: the title is not on the label"; }
check_title_enter() { expect_bells 0; expect_no_text "Enter title"; [[ "$(row 6)" == *" TITLE TWO"* ]] || fail "$ROW: the title is not on the label"; }
check_volume_f10() { expect_bells 0; expect_text "VOLUME LABEL: NEWVOL"; }
# Forms: Up, Down, Enter move between the fields; F10 accepts.
check_form_enter() {
  expect_bells 0
  ((CURSOR_AFTER == CURSOR_BEFORE + 1)) || fail "$ROW: the cursor went from row $CURSOR_BEFORE to $CURSOR_AFTER"
  expect_text "$FORM"
  keys Escape
  settle
  expect_no_text "$FORM"
}
check_sequence_f10() { expect_bells 0; expect_no_text "Make sequence"; keys M-a; wait_for_text "VOLUME LABEL: NEWVOL"; }
# The file-name dialog: F10 beeps, Enter takes the name.
check_name_f10() { expect_bells 1; expect_text "Enter File Name"; keys Escape; settle; }
check_save_enter() { expect_bells 0; expect_no_text "Enter File Name"; [[ -f "$E2E_DIR/work/COMMENTS.TXT" ]] || fail "$ROW: no COMMENTS.TXT in the current directory"; }
check_restore_enter() { expect_bells 0; expect_no_text "Enter File Name"; expect_no_text " Error "; }
# The main screen: with comments below the names "<PgDn> Next page" stands
# on the last page too, and PgDn there adds a page.
check_last_page_pgdn() { expect_bells 0; expect_text "Label 3 of 3"; expect_text "<PgDn> Next page"; }
check_first_page_typing() { expect_bells 1; expect_text "Label 1 of"; }
# The instructions: Home is page 0, a number and Enter its page.
check_home() { expect_bells 0; expect_text "QUILLABEL INSTRUCTIONS"; keys Escape; }
check_page_number() { expect_bells 0; expect_text "9  RENAMING THE VOLUME"; keys Escape; }

rows=(
  "READ MENU|F2|F10|check_menu_f10"
  "READ MENU|F2|1|check_menu_digit"
  "SELECT COLOR SET|F4 6|F10|check_list_f10"
  "ENTER TITLE|F5 1 C-y TITLE Space ONE|F10|check_title_f10"
  "ENTER TITLE|F5 1 C-y TITLE Space TWO|Enter|check_title_enter"
  "RENAME VOLUME|F5 2 C-y NEWVOL|F10|check_volume_f10"
  "MAKE SEQUENCE|F5 5|Enter|check_form_enter"
  "SET DOS FILENAME FILTERS|F4 1|Enter|check_form_enter"
  "MAKE SEQUENCE|F5 5|F10|check_sequence_f10"
  "SAVE COMMENTS|F5 3|F10|check_name_f10"
  "SAVE COMMENTS|F5 3 C:\\COMMENTS.TXT|Enter|check_save_enter"
  "RESTORE COMMENTS|F5 4 C:\\COMMENTS.TXT|Enter|check_restore_enter"
  "THE MAIN SCREEN|M-a PgDn|PgDn|check_last_page_pgdn"
  "THE MAIN SCREEN|PgUp PgUp|x|check_first_page_typing"
  "QUILLABEL INSTRUCTIONS|F1 F1 PgDn PgDn|Home|check_home"
  "QUILLABEL INSTRUCTIONS|F1 F1|9 Enter|check_page_number"
)
for entry in "${rows[@]}"; do
  IFS='|' read -r title reach key check <<<"$entry"
  ROW="$title, $key"
  FORM=""
  [[ "$title" == "MAKE SEQUENCE" ]] && FORM="Make sequence"
  [[ "$title" == "SET DOS FILENAME FILTERS" ]] && FORM="Set DOS filename filters"
  read -r -a steps <<<"$reach"
  for step in "${steps[@]}"; do
    if [[ "$step" == *'\'* ]]; then tm send-keys -t e2e -l "$step"; else keys "$step"; fi
    settle
  done
  if [[ "$title" != "QUILLABEL INSTRUCTIONS" ]]; then
    # F1 at the place shows its help; Esc puts the place back.
    under="$(screen_text)"
    keys F1
    wait_for_text "$title"
    keys Escape
    settle
    [[ "$(screen_text)" == "$under" ]] || fail "$ROW: the screen under the help was not put back"
  else
    # Reached from the main screen's help by F1: the instructions' page field.
    expect_text "Page number:"
  fi
  CURSOR_BEFORE="$(cursor_row)"
  before=$(bells)
  read -r -a pressed <<<"$key"
  for k in "${pressed[@]}"; do keys "$k"; done
  settle
  BELLS=$(($(bells) - before))
  CURSOR_AFTER="$(cursor_row)"
  "$check"
done

keys F6 y
expect_modes_same
screen_has "ended 0" || fail "qlb did not end with status 0"

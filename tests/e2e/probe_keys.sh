# The keys tmux sends reach the program as PC keys: the probe shows each as
# "character,scan" on row 21.
source "$E2E_LIB"
start_pane 80 25
type_line "$QLB_PROBE"
wait_for_text_at 1 3 "Terminal probe"

# check KEYS... -- EXPECTED: sends the keys one by one, then waits for the
# row of keys to read EXPECTED.
check() {
  local sent=()
  while [[ "$1" != "--" ]]; do
    sent+=("$1")
    shift
  done
  shift
  keys C-l  # a key the probe shows as 12,0, so each check starts afresh
  for key in "${sent[@]}"; do
    if [[ "$key" == literal:* ]]; then
      tm send-keys -t e2e -l "${key#literal:}"
    else
      keys "$key"
    fi
    sleep 0.05
  done
  wait_until "keys ${sent[*]} to read \"$1\"" row_21_ends_with "12,0 $1"
}
row_21_ends_with() {
  local line
  line="$(row 21)"
  line="${line%"${line##*[! ]}"}"  # without the trailing blanks
  [[ "$line" == *" $1" ]]
}

check F1 F2 F3 F4 F5 -- "0,59 0,60 0,61 0,62 0,63"
check F6 F7 F8 F9 F10 -- "0,64 0,65 0,66 0,67 0,68"
check Up Down Left Right -- "0,72 0,80 0,75 0,77"
check Home End PgUp PgDn IC DC -- "0,71 0,79 0,73 0,81 0,82 0,83"
check M-a M-A M-e M-t M-p M-z M-= -- "0,30 0,30 0,18 0,20 0,25 0,44 0,131"
check Enter BSpace C-y Space -- "13,0 8,0 25,0 32,0"
check Escape x -- "27,0 120,0"
check "literal:é" "literal:£" -- "130,0 156,0"
check "literal:€" -- "0,0"
check S-F1 y -- "121,0"  # Shift-F1 is no PC key: swallowed whole, nothing typed
check C-F5 S-Up y -- "121,0"

keys C-q
wait_for_text 'probe: ended normally'

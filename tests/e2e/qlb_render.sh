# The virtual printer in a real terminal: with LPT1 mapped to a .pdf file,
# Alt-P renders the sample diskette's two labels onto one sheet of Avery
# 5196 when the job ends, line for line as the preview shows them; the same
# job captured on a file port and rendered with "qlb render" gives the same
# text; a PNG target gives one picture per page, on the stock --stock names.
source "$E2E_LIB"
root="$(cd "$(dirname "$E2E_LIB")/../.." && pwd)"
image="$E2E_DIR/disk.img"
bash "$root/scripts/make-sample-disk.sh" "$root/data/sample-disk/manifest.txt" "$image"
mkdir -p "$E2E_DIR/work"
start_pane 80 25

# Reads A:, prints all labels on LPT1 (mapped to $1, with the options $3)
# and quits when $2 is there.
print_labels() {
  clear_pane
  run_checked "(cd $E2E_DIR/work && exec env -u QLB_LPT1 -u QLB_DRIVE_A $QLB --drive A=$image --port LPT1=$1 ${3:-})"
  E2E_TIMEOUT=15 wait_for_text_at 14 35 "Version A.00"
  keys Space
  wait_for_text_at 1 2 "F1-Help"
  keys M-a
  wait_for_text_at 9 44 "    Label 1 of 2"
  keys M-p
  wait_until "$1 to be written" eval "[[ -s $2 ]] && ! screen_has 'Press Esc to interrupt printing'"
  keys F6
  wait_for_text_at 3 53 "│ No        │"
  keys y
  expect_modes_same
}

print_labels "$E2E_DIR/work/labels.pdf" "$E2E_DIR/work/labels.pdf"
[[ "$(pdfinfo "$E2E_DIR/work/labels.pdf" | sed -n 's/^Pages: *//p')" == 1 ]] || fail "labels.pdf is not one page"
pdftotext -layout "$E2E_DIR/work/labels.pdf" "$E2E_DIR/port.txt"
# The labels stand side by side in the first row of the sheet.
for text in "SAMPLEDISK" "VOLUME LABEL: SAMPLEDISK" "FILES: 32" "Label 1 of 2" "Label 2 of 2" \
    "AUTOEXEC.BAT INVOICE.TXT PHONE.DBF" "<DIR> \\GAMES\\SAVES" "CHESS.EXE SOLITAIR.EXE" "Comments:"; do
  tr -s ' ' <"$E2E_DIR/port.txt" | grep -qF -- "$text" || fail "\"$text\" not in the rendered PDF: $(cat "$E2E_DIR/port.txt")"
done

print_labels "$E2E_DIR/work/labels.prn" "$E2E_DIR/work/labels.prn"
"$QLB" render "$E2E_DIR/work/labels.prn" --printer 10 --stock avery-5196 -o "$E2E_DIR/work/again.pdf" \
  2>"$E2E_DIR/err" || fail "qlb render failed: $(cat "$E2E_DIR/err")"
[[ ! -s "$E2E_DIR/err" ]] || fail "qlb render complained: $(cat "$E2E_DIR/err")"
pdftotext -layout "$E2E_DIR/work/again.pdf" "$E2E_DIR/again.txt"
cmp -s "$E2E_DIR/port.txt" "$E2E_DIR/again.txt" || fail "the port and qlb render differ: $(diff "$E2E_DIR/port.txt" "$E2E_DIR/again.txt")"

"$QLB" render "$E2E_DIR/work/labels.prn" --printer 10 --stock tractor-35 -o "$E2E_DIR/work/strip.png" \
  || fail "qlb render to PNG failed"
[[ -s "$E2E_DIR/work/strip-1.png" && -s "$E2E_DIR/work/strip-2.png" && ! -e "$E2E_DIR/work/strip-3.png" ]] \
  || fail "two labels on tractor stock are not two pictures: $(ls "$E2E_DIR/work")"

print_labels "$E2E_DIR/work/port.png" "$E2E_DIR/work/port-2.png" "--stock tractor-35"
[[ -s "$E2E_DIR/work/port-1.png" && ! -e "$E2E_DIR/work/port-3.png" ]] || fail "the PNG port gave: $(ls "$E2E_DIR/work")"
cmp -s "$E2E_DIR/work/port-2.png" "$E2E_DIR/work/strip-2.png" || fail "the PNG port and qlb render draw the second label differently"

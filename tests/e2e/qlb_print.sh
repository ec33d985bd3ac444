# Printing to a file port in a real terminal: Alt-T prints the test label
# into LPT1.PRN in the current directory, byte for byte as the IBM
# Proprinter's codes and the label's layout make it; "Print user manual"
# then appends the manual beside the program in ten-pitch at six lines per
# inch; the print window is gone afterwards.
source "$E2E_LIB"
start_pane 80 25

mkdir -p "$E2E_DIR/work"
unset QLB_LPT1
printf 'Quillabel manual\r\npage one\r\n' >"$(dirname "$QLB")/qlb.prn"

clear_pane
run_checked "(cd $E2E_DIR/work && exec env -u QLB_LPT1 $QLB)"
wait_for_text_at 14 35 "Version A.00"
keys Space
wait_for_text_at 1 2 "F1-Help"

printed() { [[ -s "$E2E_DIR/work/LPT1.PRN" ]] && ! screen_has "Press Esc to interrupt printing"; }
keys M-t
wait_until "the test label to be printed" printed
size_after_label="$(stat -c %s "$E2E_DIR/work/LPT1.PRN")"

keys F3
wait_for_text_at 3 20 "│ 1. Print test label    <Alt-T> │"
keys 4
wait_until "the manual to be printed" \
  eval '[[ "$(stat -c %s "$E2E_DIR/work/LPT1.PRN")" -gt '"$size_after_label"' ]] && ! screen_has "Press Esc"'

keys F6
wait_for_text_at 3 53 "│ No        │"
keys y
expect_modes_same

python3 - "$E2E_DIR/work/LPT1.PRN" <<'PY' || fail "LPT1.PRN is not the expected byte stream"
import re, sys
data = open(sys.argv[1], "rb").read()
# Code set 7 ("IBM Proprinter").
reset = bytes.fromhex("1B 35 00 0D 12 14 1B 46 1B 48 1B 54 1B 2D 00 1B 36")
eight_lpi, tiny, short = bytes.fromhex("1B 30"), bytes.fromhex("1B 33 04 0A"), bytes.fromhex("1B 33 13 0A")
six_lpi, ten_cpi, compressed = bytes.fromhex("1B 33 24"), b"\x12", b"\x0f"
enhanced = quality = bytes.fromhex("1B 47")
nl = b"\r\n"
# The sample label, 5.25 inches: header, 14 names in 3 lines, 4 lines of
# the alphabet running on; the date is today's in the country's format.
date = re.search(rb"DATE: (.+?) +FILES: ", data)
assert date, "no date in the header"
def at(line, column, text):
    return line[:column - 1] + text + line[column - 1 + len(text):]
line1 = at(at(at(b"VOLUME LABEL:               DATE:                FILES:         ", 15, b"SAMPLE"), 35, date.group(1)), 57, b"14")
line2 = at(at(b"BYTES USED:            BYTES FREE:                              ", 13, b"236,544"), 36, b"125,952")
files = [b"ASSIGN.COM   EGA.CPI      KEYBOARD.SYS PRINTER.SYS  TREE.COM    ",
         b"CHKDSK.COM   FDISK.COM    LABEL.COM    RAMDRIVE.SYS XCOPY.EXE   ",
         b"DEBUG.COM    FIND.EXE     MORE.COM     RESTORE.COM              "]
alphabet = (b"ABCDEFGHIJKLMNOPQRSTUVWXYZ " * 10)[:256]
comments = [alphabet[i * 64:(i + 1) * 64] for i in range(4)]
lines = [line1, line2] + files + comments
# "Sample Label": 12 x 171 div 100 = 20, (64 - 20) div 2 = 22 blanks.
label = reset + eight_lpi + compressed + b" " * 22 + ten_cpi + quality + b"Sample Label" + nl
for i, text in enumerate(lines, start=1):
    label += enhanced + compressed
    if i in (2, 5):  # the rules: underscores and a bare carriage return
        label += b"_" * 64 + b"\r" + compressed + text + nl + tiny + eight_lpi
    else:
        label += text + nl
label += short + eight_lpi + nl
manual = reset + ten_cpi + six_lpi + b"Quillabel manual" + nl + b"page one" + nl
expected = label + manual
if data != expected:
    for k, (a, b) in enumerate(zip(data, expected)):
        if a != b:
            print(f"first difference at byte {k}: {a:#04x}, expected {b:#04x}", file=sys.stderr)
            print(f"found    {data[max(0, k - 40):k + 40]!r}", file=sys.stderr)
            print(f"expected {expected[max(0, k - 40):k + 40]!r}", file=sys.stderr)
            break
    print(f"{len(data)} bytes, expected {len(expected)}", file=sys.stderr)
    sys.exit(1)
PY

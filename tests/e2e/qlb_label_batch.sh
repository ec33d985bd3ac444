# qlb label over a box of a few hundred images made with mtools, some
# damaged and some not images at all: the file port receives exactly the
# labels the interactive program prints for the same diskettes, in the order
# given, each bad input is reported and skipped, the summary counts them and
# the exit status is 1. In tmux, a printer that keeps the job waiting (a
# spooler that does not read yet) shows on the progress bar, and Ctrl-C ends
# the job cleanly with status 130.
source "$E2E_LIB"
# A copy of qlb of its own, so its settings file is this test's alone.
cp "$QLB" "$E2E_DIR/qlb"
QLB="$E2E_DIR/qlb"
cd "$E2E_DIR"

kinds=()
make_kind() {  # NAME SIZE LABEL FILE...
  local name=$1 size=$2 label=$3
  shift 3
  mformat -C -f "$size" ${label:+-v "$label"} -i "$name" :: || fail "mformat $name"
  local f
  for f in "$@"; do
    case $f in
      */) mmd -i "$name" "::/${f%/}" ;;
      *) printf '%s\n' "$f" >content && mcopy -i "$name" content "::/$f" ;;
    esac || fail "mtools on $name: $f"
  done
  kinds+=("$name")
}
make_kind k1.img 1440 BACKUP README.TXT CONFIG.SYS WORK/ WORK/PLAN.DOC WORK/BUDGET.WKS
make_kind k2.img 720 "" GAME.EXE GAME.DAT
make_kind k3.img 360 LETTERS A.DOC B.DOC C.DOC D.DOC E.DOC F.DOC G.DOC H.DOC
make_kind k4.img 1200 EMPTY
make_kind k5.img 1440 MANY $(for i in $(seq 1 60); do printf 'FILE%03d.TXT ' "$i"; done)

# The interactive program prints each kind's labels (Alt-A..Alt-E, Alt-P)
# into LPT1.PRN; the size of the file after each job splits it.
start_pane 100 30
run_checked "env -u QLB_LPT1 $QLB ${kinds[*]}"
wait_for_text_at 14 35 "Version A.00"
keys Space
wait_for_text_at 1 2 "F1-Help"
sizes=()
for letter in a b c d e; do
  before=$(stat -c %s LPT1.PRN 2>/dev/null || echo 0)
  keys "M-$letter"
  sleep 0.3
  keys M-p
  # The job is over when the print window has gone and the file has
  # stopped growing (the file port writes each byte as it goes).
  job_done() {
    local first second
    first=$(stat -c %s LPT1.PRN 2>/dev/null || echo 0)
    ((first > before)) && ! screen_has "Press Esc" || return 1
    sleep 0.3
    second=$(stat -c %s LPT1.PRN)
    [[ $first == "$second" ]] && ! screen_has "Press Esc"
  }
  wait_until "the labels of drive $letter" job_done
  sizes+=("$(stat -c %s LPT1.PRN)")
done
keys F6
wait_for_text_at 3 53 "│ No        │"
keys y
expect_modes_same
mv LPT1.PRN interactive.prn
start=0
for k in 0 1 2 3 4; do
  tail -c +$((start + 1)) interactive.prn | head -c $((sizes[k] - start)) >"expected-$k.prn"
  start=${sizes[k]}
done

# The box: 300 copies of the kinds under awkward names, with bad inputs
# among them.
mkdir box
echo "not a diskette" >box/notes.txt
head -c 9000 k1.img >box/truncated.img  # cut inside the root directory
head -c 1474560 /dev/zero >box/zeros.img
mkfifo box/fifo.img
mkdir box/subdir.img
bad=(box/notes.txt box/truncated.img box/zeros.img box/fifo.img box/missing.img)
order=()
: >expected.prn
names=("plain" "with blanks" "quote\"s" "it's" $'new\nline' $'bytes\xff')
for i in $(seq 0 299); do
  k=$((i % 5))
  name="box/$(printf '%03d' "$i") ${names[i % 6]}.img"
  cp "${kinds[k]}" "$name"
  order+=("$name")
  cat "expected-$k.prn" >>expected.prn
  if ((i % 60 == 7)); then order+=("${bad[i / 60]}"); fi
done

status=0
env -u QLB_LPT1 "$QLB" label "${order[@]}" >out 2>err || status=$?
[[ $status -eq 1 ]] || fail "exit status $status, not 1: $(tail -n 3 err)"
cmp expected.prn LPT1.PRN || fail "the batch's labels differ from the interactive program's"
for b in "${bad[@]}"; do
  [[ $(grep -c "^qlb label: $b: " err) -eq 1 ]] || fail "$b not reported once: $(grep -F "$b" err)"
done
grep -qx 'qlb label: box/zeros.img: Disk read error - box/zeros.img' err || fail "no disk read error with the path"
grep -qx 'qlb label: box/missing.img: No such file or directory' err || fail "a missing path not said so"
grep -qx 'qlb label: 300 of 305 images labelled (360 labels printed), 5 could not be read' err ||
  fail "summary: $(tail -n 1 err)"
[[ ! -s out ]] || fail "qlb label wrote to standard output"
[[ $(grep -c '^qlb label: box/.*: [12] labels\?$' err) -eq 300 ]] || fail "not one line per labelled image"

# To a PDF through the virtual printer: the whole job is one document, the
# same as the interactive program's stream for the same diskettes rendered
# with qlb render (where the build renders). The 3.5-inch kinds only: the
# standard stock holds 3.5-inch labels.
if "$QLB" render --help >/dev/null 2>&1 && command -v pdftotext >/dev/null; then
  env -u QLB_LPT1 "$QLB" label --quiet --port LPT1=box.pdf k1.img k2.img k5.img 2>err.pdf ||
    fail "labelling to a PDF failed: $(cat err.pdf)"
  cat expected-0.prn expected-1.prn expected-4.prn >interactive-35.prn
  "$QLB" render interactive-35.prn --printer 10 -o interactive.pdf 2>err.render || fail "qlb render failed: $(cat err.render)"
  [[ "$(pdfinfo box.pdf | sed -n 's/^Pages: *//p')" == "$(pdfinfo interactive.pdf | sed -n 's/^Pages: *//p')" ]] ||
    fail "box.pdf and the interactive labels have different page counts"
  [[ "$(pdftotext -layout box.pdf -)" == "$(pdftotext -layout interactive.pdf -)" ]] ||
    fail "box.pdf differs from the interactive program's labels"
  pdftotext box.pdf - | grep -q 'VOLUME LABEL: BACKUP' || fail "box.pdf lacks the first label"
fi

# A directory is a drive: its files are listed like a diskette's.
rm -rf box/fifo.img
env -u QLB_LPT1 "$QLB" label --quiet --port LPT2=dir.prn box/subdir.img 2>err.dir || fail "a directory image failed: $(cat err.dir)"
[[ -s dir.prn && ! -s err.dir ]] || fail "--quiet printed or nothing went to LPT2: $(cat err.dir)"

# A usage error: status 2, the usage, nothing printed.
status=0
env -u QLB_LPT1 "$QLB" label --format wide k1.img 2>err.usage >/dev/null || status=$?
[[ $status -eq 2 ]] && grep -q '^usage: qlb label' err.usage || fail "a bad --format is no usage error"

# A printer error ends the job: its text, the image whose label was being
# printed, status 1; the labels before it went through.
status=0
"$QLB" label --port LPT3=no-such-dir/out.prn k1.img k2.img 2>err.printer >/dev/null || status=$?
[[ $status -eq 1 ]] || fail "a printer error ended with status $status"
grep -qx 'qlb label: Printer error while printing the label of k1.img' err.printer ||
  fail "the printer error was not reported: $(cat err.printer)"

# The progress bar in a terminal, the printer waiting, and Ctrl-C. The
# spooler takes nothing until the file "go" is there, so the pipe fills and
# the engine waits; the shell around qlb ignores SIGINT (as qlb would not
# without its own handler), so it lives to report qlb's status.
clear_pane
run_checked "cd $E2E_DIR && trap \"\" INT && $QLB label --jobs 1 --port \"LPT1=|until [ -e go ]; do sleep 0.1; done; cat >/dev/null\" box/[0-9]*.img"
wait_for_text "waiting for the printer"
screen_has "/300 " || fail "no images-done count on the progress bar"
screen_text | grep -q '\[[#.]\{20\}\] [0-9]*/300 [0-9]*:[0-9][0-9] elapsed, .* left' || fail "no progress bar"
keys C-c
sleep 0.5
: >go
wait_until "the job to stop" screen_has "ended 130"
screen_has "qlb label: interrupted while printing the label of box/" || fail "the interrupt was not reported"
expect_modes_same
echo "label batch holds"

# The commands with a standard descriptor closed or standard output on a
# full device. Started with standard output or error closed, a command
# writes nothing into the images it opens (a closed descriptor is not
# handed to the first file opened) and runs as it would; what it has to
# write to a closed standard output fails with the reason. Help, version
# and every document written to a full device exit 1 with a line on
# standard error naming the reason, as "No space left on device"; never 0.
source "$E2E_LIB"
cd "$E2E_DIR"
unset QLB_LPT1 QLB_LPT2 QLB_LPT3 QLB_COM1 QLB_COM2

mformat -C -f 1440 -v BOX -i a.img :: || fail "mformat"
printf 'hello\n' >content && mcopy -i a.img content ::/README.TXT || fail "mcopy"
cp a.img a.orig
"$QLB" label --quiet --port LPT1=s.prn a.img || fail "qlb label for the stream failed"
cp s.prn s.orig

unchanged() {
  cmp -s a.img a.orig || fail "$1: the image changed"
  cmp -s s.prn s.orig || fail "$1: the stream changed"
}

# label with standard output, standard error or both closed (and standard
# input too): the labels reach the port, the image is as it was.
for closing in '>&- 2>label.err' '2>&-' '>&- 2>&-' '<&- >&- 2>&-'; do
  rm -f out.prn
  status=0
  eval "\"\$QLB\" label --port LPT1=out.prn a.img $closing" || status=$?
  [[ $status -eq 0 ]] || fail "label $closing ended $status"
  unchanged "label $closing"
  grep -qa README out.prn || fail "label $closing: no label on the port"
done
# An image that cannot be read, reported to a closed standard error.
status=0
"$QLB" label --port LPT1=out.prn a.img missing.img 2>&- || status=$?
[[ $status -eq 1 ]] || fail "label with a missing image and standard error closed ended $status, not 1"
unchanged "label with standard error closed"

# catalog and render with standard error closed write what they were asked to.
"$QLB" catalog -o c.json a.img missing.img 2>&- && fail "catalog of a missing image ended 0"
unchanged "catalog with standard error closed"
grep -qF '"path":"\\README.TXT"' c.json || fail "catalog with standard error closed: no catalogue"
"$QLB" render --printer 10 -o r.pdf s.prn >&- 2>&- || fail "render with standard output and error closed failed"
unchanged "render with both closed"
[[ $(head -c 5 r.pdf) == "%PDF-" ]] || fail "render with both closed: no PDF"

# expect_write_error WANT-LINE -- COMMAND...: COMMAND exits 1 with WANT-LINE
# alone on standard error (its standard output is set by the caller).
expect_write_error() {
  local want=$1 status=0
  shift 2
  "$@" 2>err || status=$?
  [[ $status -eq 1 ]] || fail "$* ended $status, not 1"
  [[ "$(cat err)" == "$want" ]] || fail "$*: standard error is '$(cat err)', not '$want'"
}

# Help and version of qlb and each subcommand, to a full device and to a
# closed standard output.
for sub in "" label catalog render; do
  name="qlb${sub:+ $sub}"
  for option in -h --help -V --version; do
    # shellcheck disable=SC2086
    expect_write_error "$name: write error: No space left on device" -- "$QLB" $sub "$option" >/dev/full
    # shellcheck disable=SC2086
    expect_write_error "$name: write error: Bad file descriptor" -- "$QLB" $sub "$option" >&-
    # shellcheck disable=SC2086
    "$QLB" $sub "$option" >out || fail "$name $option to a file failed"
    [[ -s out ]] || fail "$name $option wrote nothing"
  done
done

# A document to a full device or a closed standard output.
for format in --json --csv; do
  expect_write_error "qlb catalog: writing the output failed: No space left on device" -- \
    "$QLB" catalog "$format" a.img >/dev/full
  expect_write_error "qlb catalog: writing the output failed: Bad file descriptor" -- "$QLB" catalog "$format" a.img >&-
done
expect_write_error "qlb: writing the PDF to standard output failed: No space left on device" -- \
  "$QLB" render --printer 10 s.prn >/dev/full
expect_write_error "qlb: writing the PDF to standard output failed: No space left on device" -- \
  "$QLB" render --printer 10 -o - s.prn >/dev/full
unchanged "the writes to a full device"

# render reads a closed standard input as nothing to read, not as an empty job.
status=0
"$QLB" render --printer 10 -o x.pdf - <&- 2>err || status=$?
[[ $status -eq 1 ]] || fail "render of a closed standard input ended $status, not 1"
grep -q "cannot read standard input" err || fail "render of a closed standard input said: $(cat err)"
[[ ! -e x.pdf ]] || fail "render of a closed standard input wrote x.pdf"
echo "PASS"

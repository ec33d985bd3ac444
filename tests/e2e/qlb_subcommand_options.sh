# Every subcommand reads its options the same way: -h and -V answer on
# standard output with status 0; --opt=value is --opt value; -- ends the
# options; an unknown option is one line naming it and the usage on
# standard error, status 2; -o - is standard output; "-" is refused as an
# IMAGE and read as standard input as a STREAM. Texts given to qlb label
# are UTF-8 and reach the printer as code page 437 (é 0x82, É 0x90),
# counted in characters; a character code page 437 lacks is refused by name.
source "$E2E_LIB"
cd "$E2E_DIR"

# A diskette with README.TXT, and IEEÉ.TXT and IEEÉ.DOC: made as IEEX and
# the X of both directory entries set to code page 437's É, 0x90.
mformat -C -f 1440 -v BOX -i a.img :: || fail "mformat"
for f in README.TXT IEEX.TXT IEEX.DOC; do
  printf '%s\n' "$f" >content && mcopy -i a.img content "::/$f" || fail "mcopy $f"
done
offsets=$(LC_ALL=C grep -obUa 'IEEX    ' a.img | cut -d: -f1)
[[ $(wc -w <<<"$offsets") -eq 2 ]] || fail "the two IEEX entries are not in a.img: $offsets"
for offset in $offsets; do printf '\x90' | dd of=a.img bs=1 seek=$((offset + 3)) conv=notrunc status=none; done
cp a.img ./-a.img
export QLB_LPT1=lpt1.prn  # no job of this test prints on a port it did not name

# The labels on a file port as the stream to render.
"$QLB" label --quiet --port LPT1=s.prn a.img || fail "qlb label for the stream failed"
cp s.prn ./-s.prn

# check NAME STATUS -- ARGUMENTS...: runs qlb with the arguments, standard
# output to NAME.out and standard error to NAME.err, and wants the status.
check() {
  local name=$1 want=$2 status=0
  shift 3
  "$QLB" "$@" >"$name.out" 2>"$name.err" || status=$?
  [[ $status -eq $want ]] || fail "qlb $* ended $status, not $want: $(head -c 600 "$name.err")"
}
has() { LC_ALL=C grep -qaF -- "$2" "$1"; }
pdf_text() { pdftotext -layout "$1" - 2>/dev/null; }

# A first line of usage of each, and a stream for each to read.
declare -A operand=([label]=a.img [catalog]=a.img [render]=s.prn)
declare -A needs=([label]="--quiet --port LPT2=x.prn" [catalog]="" [render]="--printer 10 -o x.pdf")
declare -A valued=([label]=--title [catalog]=--output [render]=--stock)

for sub in label catalog render; do
  for help in -h --help; do
    check "$sub$help" 0 -- "$sub" "$help"
    head -n 1 "$sub$help.out" | grep -q "^usage: qlb $sub " || fail "qlb $sub $help: no usage on standard output"
    grep -q -- '-V, --version' "$sub$help.out" || fail "qlb $sub $help does not list -V"
    [[ ! -s $sub$help.err ]] || fail "qlb $sub $help wrote to standard error"
  done
  for version in -V --version; do
    check "$sub$version" 0 -- "$sub" "$version"
    head -n 1 "$sub$version.out" | grep -qx 'qlb [0-9][0-9.]*' || fail "qlb $sub $version: $(cat "$sub$version.out")"
  done
  # An unknown option, before or after the operand, spelled either way.
  for bogus in --bogus -x --bogus=1; do
    # shellcheck disable=SC2086
    check "$sub.unknown" 2 -- "$sub" ${needs[$sub]} "${operand[$sub]}" "$bogus"
    [[ "$(head -n 1 "$sub.unknown.err")" == "qlb $sub: unknown option '$bogus'" ]] ||
      fail "qlb $sub $bogus said: $(head -n 1 "$sub.unknown.err")"
    sed -n 2p "$sub.unknown.err" | grep -q "^usage: qlb $sub " || fail "qlb $sub $bogus: no usage after the line"
    [[ ! -s $sub.unknown.out ]] || fail "qlb $sub $bogus wrote to standard output"
  done
  # A value missing at the end names the option.
  check "$sub.missing" 2 -- "$sub" "${operand[$sub]}" "${valued[$sub]}"
  [[ "$(head -n 1 "$sub.missing.err")" == "qlb $sub: missing value after '${valued[$sub]}'" ]] ||
    fail "qlb $sub ${valued[$sub]}: $(head -n 1 "$sub.missing.err")"
  # -- ends the options: a file named -a.img (or -s.prn) is read.
  # shellcheck disable=SC2086
  check "$sub.dashes" 0 -- "$sub" ${needs[$sub]} -- "-${operand[$sub]}"
done

# --opt=value is --opt value, for each subcommand.
check label.spaced 0 -- label --quiet --port LPT1=spaced.prn --title HELLO --size 3.5 --jobs 2 a.img
check label.joined 0 -- label --quiet --port=LPT1=joined.prn --title=HELLO --size=3.5 --jobs=2 a.img
check label.short 0 -- label -q --port LPT1=short.prn --title HELLO --size 3.5 -j2 a.img
cmp -s spaced.prn joined.prn && cmp -s spaced.prn short.prn || fail "label: the spellings of the options differ"
has spaced.prn HELLO || fail "the title did not reach the printer"
check catalog.spaced 0 -- catalog --csv --output spaced.csv a.img
check catalog.joined 0 -- catalog --csv --output=joined.csv a.img
check catalog.short 0 -- catalog --csv -oshort.csv a.img
cmp -s spaced.csv joined.csv && cmp -s spaced.csv short.csv || fail "catalog: the spellings of the options differ"
check render.spaced 0 -- render --printer 10 --stock avery-5196 -o spaced.pdf s.prn
check render.joined 0 -- render --printer=10 --stock=avery-5196 --output=joined.pdf s.prn
[[ "$(pdf_text spaced.pdf)" == "$(pdf_text joined.pdf)" ]] && has <(pdf_text spaced.pdf) "VOLUME LABEL: BOX" ||
  fail "render: the spellings of the options differ"

# -o - (or no -o) is standard output.
check catalog.stdout 0 -- catalog --csv -o - a.img
cmp -s spaced.csv catalog.stdout.out || fail "catalog -o - differs from -o FILE"
check catalog.none 0 -- catalog --csv a.img
cmp -s spaced.csv catalog.none.out || fail "catalog without -o differs from -o FILE"
[[ ! -e ./- ]] || fail "-o - wrote a file named -"
check render.stdout 0 -- render --printer 10 --stock avery-5196 -o - s.prn
head -c 5 render.stdout.out | grep -q '^%PDF-' || fail "render -o - wrote no PDF to standard output"
[[ "$(pdf_text render.stdout.out)" == "$(pdf_text spaced.pdf)" ]] || fail "render -o - differs from -o FILE"

# "-" as a STREAM is standard input; as an IMAGE it is refused.
"$QLB" render --printer 10 --stock avery-5196 -o stdin.pdf - <s.prn 2>stdin.err || fail "render - failed: $(cat stdin.err)"
[[ "$(pdf_text stdin.pdf)" == "$(pdf_text spaced.pdf)" ]] || fail "render - differs from render s.prn"
for sub in label catalog; do
  check "$sub.stdin" 2 -- "$sub" a.img -
  [[ "$(head -n 1 "$sub.stdin.err")" == "qlb $sub: '-' is no IMAGE: an image is read at random, not front to back as standard input is (a file named - is ./-)" ]] ||
    fail "qlb $sub -: $(head -n 1 "$sub.stdin.err")"
done

# Texts are UTF-8 outside and code page 437 inside.
check cafe 0 -- label --quiet --port LPT1=cafe.prn --title 'Café' a.img
has cafe.prn $'Caf\x82' || fail "Café did not reach the printer as Caf 0x82: $(od -c cafe.prn | head -n 8)"
has cafe.prn $'Caf\xc3\xa9' && fail "the UTF-8 bytes of é reached the printer"
check thirteen 0 -- label --quiet --port LPT1=thirteen.prn --title ÉÉÉÉÉÉÉÉÉÉÉÉÉ a.img
has thirteen.prn "$(printf '\x90%.0s' {1..13})" || fail "a title of 13 É is not 13 bytes 0x90"
long=ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ
check long 2 -- label --title "$long" a.img
[[ "$(head -n 1 long.err)" == "qlb label: --title '$long' is longer than 23 characters (24)" ]] ||
  fail "24 É: $(head -n 1 long.err)"
check euro 2 -- label --title 'Caf€' a.img
[[ "$(head -n 1 euro.err)" == "qlb label: --title 'Caf€': '€' (U+20AC) is not in code page 437" ]] ||
  fail "€: $(head -n 1 euro.err)"
check kanji 2 -- label --filter '日*.*' a.img
[[ "$(head -n 1 kanji.err)" == "qlb label: --filter '日*.*': '日' (U+65E5) is not in code page 437" ]] ||
  fail "日: $(head -n 1 kanji.err)"
# The filter IEEÉ.* collapses IEEÉ.TXT and IEEÉ.DOC into its own line.
check unfiltered 0 -- label --quiet --port LPT1=unfiltered.prn a.img
has unfiltered.prn $'IEE\x90.TXT' && has unfiltered.prn $'IEE\x90.DOC' || fail "IEEÉ.TXT and IEEÉ.DOC are not listed"
check filtered 0 -- label --quiet --port LPT1=filtered.prn --filter 'IEEÉ.*' a.img
has filtered.prn $'IEE\x90.*' || fail "the filter IEEÉ.* is not on the label"
has filtered.prn $'IEE\x90.TXT' && fail "IEEÉ.TXT is listed beside the filter IEEÉ.*"
has filtered.prn README.TXT || fail "README.TXT went with the filter"
echo "subcommand options hold"

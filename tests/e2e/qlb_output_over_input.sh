# What a command writes never goes over what it reads, whatever name leads
# to it (the same name, ./ and .., a hard link, a symbolic link, a port
# variable): a label port whose target is one of the images, a render
# output (the PDF, one of the PNG pictures, standard output) that is the
# STREAM, a catalogue written into a directory read as an image or to
# standard output that is an image, and a port of the program that is a
# drive's image are refused as usage errors (status 2, the usage on
# standard error) before anything is written; every image and stream is
# byte for byte what it was.
source "$E2E_LIB"
cd "$E2E_DIR"
unset QLB_LPT1 QLB_LPT2 QLB_LPT3 QLB_COM1 QLB_COM2

mformat -C -f 1440 -v BOX -i a.img :: || fail "mformat"
printf 'hello\n' >content && mcopy -i a.img content ::/README.TXT || fail "mcopy"
cp a.img b.img
cp a.img a.pdf  # an image whose name the virtual printer would take for its own
ln a.img hard.img
ln -s a.img soft.img
mkdir -p sub box/deep
printf 'x\n' >box/FILE.TXT
ln -s box boxlink
"$QLB" label --quiet --port LPT1=s.prn a.img || fail "qlb label for the stream failed"
cp s.prn x-2.png  # a stream named as render's second PNG picture of x.png
for f in a.img b.img a.pdf s.prn x-2.png; do cp "$f" "$f.orig"; done
listing() { find box -printf '%p %s\n' | sort; }
listing >box.orig

unchanged() {
  local f
  for f in a.img b.img a.pdf s.prn x-2.png; do cmp -s "$f" "$f.orig" || fail "$1: $f changed"; done
  [[ "$(listing)" == "$(cat box.orig)" ]] || fail "$1: the directory box changed"
}

# refused MESSAGE -- COMMAND...: COMMAND exits 2 with MESSAGE as the first
# line on standard error and the usage after it, and changes nothing.
refused() {
  local want=$1 status=0
  shift 2
  "$@" >out 2>err || status=$?
  [[ $status -eq 2 ]] || fail "$* ended $status, not 2: $(cat err)"
  [[ "$(head -n 1 err)" == "$want" ]] || fail "$*: '$(head -n 1 err)', not '$want'"
  sed -n 2p err | grep -q '^usage: qlb' || fail "$*: no usage after the message"
  [[ ! -s out ]] || fail "$*: wrote to standard output"
  unchanged "$*"
}

# A label port over an image.
for target in a.img ./sub/../a.img hard.img soft.img "$E2E_DIR/a.img"; do
  refused "qlb label: the LPT1 target $target is one of the images" -- "$QLB" label --port "LPT1=$target" b.img a.img
done
refused "qlb label: the COM1 target a.img is one of the images" -- "$QLB" label --port COM1=a.img a.img
refused "qlb label: the LPT1 target a.pdf is one of the images" -- "$QLB" label --port LPT1=a.pdf a.pdf
refused "qlb label: the LPT1 target hard.img is one of the images" -- env QLB_LPT1=hard.img "$QLB" label a.img
# A port the job does not print on may name an image: nothing goes to it.
QLB_LPT2=a.img "$QLB" label --quiet --port LPT1=ok.prn a.img || fail "label with LPT2 on an image failed"
unchanged "label with an unused port on an image"
[[ -s ok.prn ]] || fail "label with LPT2 on an image printed nothing"

# A render over its stream.
refused "qlb render: the --output file s.prn is the STREAM" -- "$QLB" render --printer 10 -o s.prn s.prn
refused "qlb render: the --output file ./s.prn is the STREAM" -- "$QLB" render --printer 10 -o ./s.prn "$E2E_DIR/s.prn"
refused "qlb render: the --output file s.prn is the STREAM" -- "$QLB" render --printer 10 -o s.prn - <s.prn
refused "qlb render: the picture x-2.png of --output is the STREAM" -- "$QLB" render --printer 10 -o x.png x-2.png
status=0
"$QLB" render --printer 10 s.prn >>s.prn 2>err || status=$?
[[ $status -eq 2 && "$(head -n 1 err)" == "qlb render: standard output is the STREAM" ]] ||
  fail "render to standard output appended to its stream ended $status: $(cat err)"
unchanged "render to standard output appended to its stream"
# Another output, and the stream read from a pipe, are written as asked.
"$QLB" render --printer 10 -o r.pdf s.prn 2>err || fail "render to another file failed: $(cat err)"
"$QLB" render --printer 10 - <s.prn >piped.pdf 2>err || fail "render of a pipe failed: $(cat err)"
[[ $(head -c 5 r.pdf) == "%PDF-" && $(head -c 5 piped.pdf) == "%PDF-" ]] || fail "render wrote no PDF"

# A catalogue into a directory it reads, or over an image.
refused "qlb catalog: the --output file box/c.json is inside box, one of the images" -- "$QLB" catalog -o box/c.json a.img box
refused "qlb catalog: the --output file box/deep/c.json is inside boxlink, one of the images" -- \
  "$QLB" catalog -o box/deep/c.json boxlink
refused "qlb catalog: the --output file boxlink/c.json is inside box, one of the images" -- \
  "$QLB" catalog -o boxlink/c.json box
refused "qlb catalog: the --output file soft.img is one of the images" -- "$QLB" catalog -o soft.img a.img
status=0
"$QLB" catalog a.img >>a.img 2>err || status=$?
[[ $status -eq 2 && "$(head -n 1 err)" == "qlb catalog: standard output is one of the images" ]] ||
  fail "catalog to standard output appended to an image ended $status: $(cat err)"
unchanged "catalog to standard output appended to an image"
"$QLB" catalog -o c.json box a.img || fail "catalog beside the directory failed"
grep -qF '"path":"\\FILE.TXT"' c.json || fail "the catalogue beside the directory lacks FILE.TXT"

# The program's port over one of its drives, refused before the terminal.
refused "qlb: the LPT2 target hard.img is the image of drive A:" -- "$QLB" a.img --port LPT2=hard.img
refused "qlb: the LPT1 target a.img is the image of drive B:" -- env QLB_LPT1=a.img "$QLB" --drive B=soft.img
echo "PASS"

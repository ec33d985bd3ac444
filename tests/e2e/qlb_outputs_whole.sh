# The files the screenless commands write are replaced whole: the catalogue
# (catalog -o), the rendered labels (render -o) and a label job's PDF port
# are, at every moment a
# kill can strike, the old file or the complete new one, and a full disk
# leaves the old file as it was, with the system's reason and status 1.
source "$E2E_LIB"
cd "$E2E_DIR"

# Images with enough entries that a catalogue of them takes a while to write.
for i in 1 2 3; do
  mformat -C -f 1440 -v "BOX$i" -i "disk$i.img" :: || fail "mformat failed"
  for d in A B C D; do
    mmd -i "disk$i.img" "::/$d" || fail "mmd failed"
    for f in $(seq 1 40); do printf 'x' >"f$f.txt"; done
    mcopy -i "disk$i.img" f*.txt "::/$d/" || fail "mcopy failed"
  done
done
images=()
for _ in $(seq 1 60); do images+=(disk1.img disk2.img disk3.img); done

# stream_of NAME: a printer stream of many labels, for render.
stream_of() {
  : >"$1"
  for i in $(seq 1 400); do printf 'DISK %d\r\n\r\nFILE%04d.TXT\r\n\f' "$i" "$i" >>"$1"; done
}

# same_content A B: the two files hold the same, but for a PDF's creation
# date, which is the moment it was drawn.
same_content() {
  cmp -s <(LC_ALL=C sed 's/CreationDate ([^)]*)//' "$1") <(LC_ALL=C sed 's/CreationDate ([^)]*)//' "$2")
}

# kill_loop RUNS TARGET COMMAND...: runs COMMAND (which writes TARGET) RUNS
# times, each killed with SIGKILL after a random delay of up to twice the
# time a whole run takes, starting from an old TARGET each time; fails
# unless TARGET is then the old file or the complete new one (new.ref).
# Prints how many of each.
kill_loop() {
  local runs=$1 target=$2; shift 2
  local old=0 new=0 run pid started took
  started=$(date +%s%N)
  "$@" 2>/dev/null || fail "$* failed"
  took=$((($(date +%s%N) - started) / 1000000 + 1))
  same_content "$target" new.ref || fail "$* did not write what it wrote before"
  for run in $(seq 1 "$runs"); do
    printf 'the old file %d\n' "$run" >"$target"
    cp "$target" old.ref
    "$@" 2>/dev/null &
    pid=$!
    sleep "$(printf '0.%03d' $((RANDOM % (2 * took) % 1000)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if cmp -s "$target" old.ref; then
      old=$((old + 1))
    elif same_content "$target" new.ref; then
      new=$((new + 1))
    else
      fail "run $run: $target is neither the old file nor the complete new one ($(stat -c %s "$target") bytes)"
    fi
  done
  echo "$target under SIGKILL: $old old, $new complete, of $runs"
}

"$QLB" catalog -o new.ref "${images[@]}" || fail "catalog failed"
kill_loop 50 catalogue.json "$QLB" catalog -o catalogue.json "${images[@]}"

if "$QLB" render --help >/dev/null 2>&1; then
  stream_of job.prn
  "$QLB" render job.prn --printer 10 --stock tractor-35 -o ref.pdf || fail "render failed"
  mv ref.pdf new.ref
  kill_loop 50 labels.pdf "$QLB" render job.prn --printer 10 --stock tractor-35 -o labels.pdf
fi

if "$QLB" render --help >/dev/null 2>&1; then
  "$QLB" label --quiet --port LPT1=ref.pdf "${images[@]:0:30}" || fail "label to a PDF port failed"
  mv ref.pdf new.ref
  kill_loop 50 box.pdf "$QLB" label --quiet --port LPT1=box.pdf "${images[@]:0:30}"
fi

# A full disk: a small file system of its own, filled but for a few bytes.
# It needs a mount namespace (root, or a user namespace where allowed).
full_disk() {
  local script=$1
  if [[ "$(id -u)" -eq 0 ]]; then
    unshare -m bash -c "$script"
  else
    unshare -rm bash -c "$script"
  fi
}
if full_disk true 2>/dev/null; then
  mkdir small
  status=0
  full_disk "
    set -e
    mount -t tmpfs -o size=256k tmpfs small
    printf 'the old catalogue\n' >small/catalogue.json
    printf 'the old labels\n' >small/labels.pdf
    head -c 200000 /dev/zero >small/filler 2>/dev/null || true
    s=0; '$QLB' catalog -o small/catalogue.json ${images[*]} 2>catalog.err || s=\$?; echo \$s >catalog.status
    cat small/catalogue.json >catalog.after
    if '$QLB' render --help >/dev/null 2>&1; then
      s=0; '$QLB' render job.prn --printer 10 --stock tractor-35 -o small/labels.pdf 2>render.err || s=\$?
      echo \$s >render.status
      cat small/labels.pdf >render.after
    fi
    ls -A small >small.list
  " || status=$?
  [[ "$status" == 0 ]] || fail "the full-disk run failed ($status)"
  [[ "$(cat catalog.status)" == 1 ]] || fail "catalog onto a full disk ended $(cat catalog.status)"
  grep -q "No space left on device" catalog.err || fail "catalog onto a full disk said: $(cat catalog.err)"
  [[ "$(cat catalog.after)" == "the old catalogue" ]] || fail "the old catalogue was not kept on a full disk"
  if [[ -f render.status ]]; then
    [[ "$(cat render.status)" == 1 ]] || fail "render onto a full disk ended $(cat render.status)"
    grep -q "No space left on device" render.err || fail "render onto a full disk said: $(cat render.err)"
    [[ "$(cat render.after)" == "the old labels" ]] || fail "the old labels were not kept on a full disk"
  fi
  [[ "$(sort small.list | tr '\n' ' ')" == "catalogue.json filler labels.pdf " ]] ||
    fail "left on the full disk: $(cat small.list)"
else
  echo "SKIP the full disk: no mount namespace here"
fi
echo "PASS"

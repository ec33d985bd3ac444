# qlb catalog and qlb label under the limits a user may run them in, one
# limit at a time set with ulimit in a child shell, over a box of 300
# diskette images and a big FAT16 image of 60,000 files made with mtools.
# No run ends by a signal: with no thread to be had the work goes on on the
# one thread there is; an image that does not fit in memory is reported as
# "Memory is full - IMAGE" and the others go on; with few descriptors the
# default workers stay within them, and an image refused for too many open
# files is said so and read again once fewer are open. A label that cannot
# be rendered labels nothing, and the summary and the exit status say so.
source "$E2E_LIB"
cd "$E2E_DIR"

# The sanitizers' shadow memory leaves no address-space limit to set, their
# checks of memory need descriptors of their own, and the leak checker needs
# a thread of its own at exit.
sanitized=0
if ldd "$QLB" 2>/dev/null | grep -q libasan; then
  sanitized=1
  export ASAN_OPTIONS=detect_leaks=0
fi

echo "a file" >content
mformat -C -f 1440 -v BACKUP -i k1.img :: && mcopy -i k1.img content ::/README.TXT || fail "mtools on k1.img"
mformat -C -f 360 -v LETTERS -i k3.img :: && mcopy -i k3.img content ::/A.DOC || fail "mtools on k3.img"
mkdir box
for i in $(seq -w 1 300); do cp k1.img "box/$i.img"; done
images=(box/*.img)

# A FAT16 image of 2,000,000,000 bytes (64-sector clusters) holding 60
# directories of 1,000 files each.
mkdir tree
for d in $(seq 1 60); do
  mkdir "tree/D$d"
  (cd "tree/D$d" && touch $(seq -f 'F%g.TXT' 1 1000))
done
mformat -C -i big.img -T 4000000 -h 64 -s 32 -c 64 :: && mcopy -s -i big.img tree/* :: || fail "mtools on big.img"
[[ "$(minfo -i big.img :: | sed -n 's/^disk type="\(.*\)"$/\1/p')" == "FAT16   " ]] || fail "big.img is no FAT16 image"
rm -rf tree

# limited LIMIT COMMAND...: runs COMMAND with ulimit LIMIT in a child shell;
# sets status, standard output in out, standard error in err.
limited() {
  local limit=$1
  shift
  status=0
  bash -c "ulimit $limit && exec \"\$@\"" limited "$@" >out 2>err || status=$?
}
# The JSON document in out holds this many disks.
disks_are() {
  python3 -c 'import json, sys; sys.exit(len(json.load(open("out"))["disks"]) != int(sys.argv[1]))' "$1"
}
no_signal() {
  ((status < 128)) || fail "$1 ended by signal $((status - 128)): $(tail -n 3 err)"
}

# What a box prints with no limit, to hold the limited runs to.
"$QLB" label --quiet --port LPT1=unlimited.prn "${images[@]}" || fail "the box alone failed"

# Processes: root is not held to the process limit, so as root the runs go
# to the unprivileged user (the files readable, one directory writable).
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  if command -v setpriv >/dev/null; then
    chmod a+rx "$E2E_DIR" "$E2E_DIR/bin"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    as_user=(skip)
  fi
fi
mkdir -m 777 spool
if [[ "${as_user[0]:-}" != skip ]]; then
  # ulimit -u 1: no thread can be made, since the user has a process already.
  status=0
  "${as_user[@]}" bash -c 'ulimit -u 1 && exec "$@"' limited "$QLB" catalog "${images[@]}" >out 2>err || status=$?
  no_signal "catalog under ulimit -u 1"
  [[ $status -eq 0 ]] && disks_are 300 || fail "catalog under ulimit -u 1: status $status, $(tail -n 2 err)"
  status=0
  "${as_user[@]}" bash -c 'ulimit -u 1 && exec "$@"' limited "$QLB" label --port LPT1=spool/labels.prn \
    "${images[@]}" >out 2>err || status=$?
  no_signal "label under ulimit -u 1"
  [[ $status -eq 0 ]] && grep -qx 'qlb label: 300 of 300 images labelled (300 labels printed), 0 could not be read' err ||
    fail "label under ulimit -u 1: status $status, $(tail -n 2 err)"
  cmp unlimited.prn spool/labels.prn || fail "label under ulimit -u 1 printed other labels"
else
  echo "the process limit is not checked: running as root without setpriv"
fi

if ((sanitized == 0)); then
  # Address space: the threads that fit, and the work still goes through.
  for kib in 131072 262144; do
    for jobs in "" "--jobs 64"; do
      limited "-v $kib" "$QLB" catalog $jobs "${images[@]}"
      no_signal "catalog $jobs under ulimit -v $kib"
      [[ $status -eq 0 ]] && disks_are 300 || fail "catalog $jobs under ulimit -v $kib: status $status, $(tail -n 2 err)"
      rm -f limited.prn
      limited "-v $kib" "$QLB" label $jobs --port LPT1=limited.prn "${images[@]}"
      no_signal "label $jobs under ulimit -v $kib"
      [[ $status -eq 0 ]] && cmp -s unlimited.prn limited.prn ||
        fail "label $jobs under ulimit -v $kib: status $status, $(tail -n 2 err)"
    done
  done

  # The big image does not fit: it is reported and skipped, the others are
  # catalogued or labelled, and the exit status is 1.
  limited "-v 65536" "$QLB" catalog big.img k1.img k3.img
  no_signal "catalog of big.img under ulimit -v 65536"
  [[ $status -eq 1 ]] || fail "catalog of big.img under ulimit -v 65536: status $status, $(tail -n 2 err)"
  grep -qx 'qlb catalog: big.img: Memory is full - big.img' err || fail "big.img not reported: $(cat err)"
  grep -qx 'qlb catalog: 2 of 3 images catalogued, 1 failed' err || fail "catalog summary: $(tail -n 1 err)"
  disks_are 2 || fail "the catalogue of the others is not a whole document"
  rm -f limited.prn
  limited "-v 32768" "$QLB" label --port LPT1=limited.prn big.img k1.img
  no_signal "label of big.img under ulimit -v 32768"
  [[ $status -eq 1 ]] || fail "label of big.img under ulimit -v 32768: status $status, $(tail -n 2 err)"
  grep -qx 'qlb label: big.img: Memory is full - big.img' err || fail "big.img not reported: $(cat err)"
  grep -qx 'qlb label: 1 of 2 images labelled (1 labels printed), 1 could not be read' err ||
    fail "label summary: $(tail -n 1 err)"
  [[ -s limited.prn ]] || fail "the label of k1.img was not printed"
else
  echo "the address-space limit is not checked: a sanitizer build"
fi

if ((sanitized == 1)); then
  echo "the open-files limit is not checked: a sanitizer build"
else
  # Descriptors: 8 leave room for one worker, which the default keeps to, and
  # 16 workers asked for take turns.
  for jobs in "" "--jobs 16"; do
    limited "-n 8" "$QLB" catalog $jobs "${images[@]}"
    [[ $status -eq 0 ]] && disks_are 300 || fail "catalog $jobs under ulimit -n 8: status $status, $(tail -n 2 err)"
    rm -f limited.prn
    limited "-n 8" "$QLB" label $jobs --port LPT1=limited.prn "${images[@]}"
    [[ $status -eq 0 ]] && cmp -s unlimited.prn limited.prn ||
      fail "label $jobs under ulimit -n 8: status $status, $(tail -n 2 err)"
  done
  # With every descriptor taken (two held from the shell, the printer's file)
  # each image says why it could not be read.
  status=0
  bash -c 'exec 3<k1.img 4<k1.img && ulimit -n 6 && exec "$@"' limited "$QLB" label --port LPT1=held.prn \
    box/00[1-5].img >out 2>err || status=$?
  [[ $status -eq 1 ]] || fail "label with no descriptor left: status $status, $(tail -n 2 err)"
  [[ $(grep -c '^qlb label: box/00[1-5]\.img: Too many open files$' err) -eq 5 ]] ||
    fail "too many open files not said for each image: $(cat err)"
  grep -qx 'qlb label: 0 of 5 images labelled (0 labels printed), 5 could not be read' err ||
    fail "summary with no descriptor left: $(tail -n 1 err)"
fi

# A 5.25-inch label does not fit the default stock: no PDF is written,
# and nothing reads as labelled.
if "$QLB" render --help >/dev/null 2>&1; then
  status=0
  "$QLB" label --port LPT1=box.pdf k1.img k3.img >out 2>err || status=$?
  [[ $status -eq 1 ]] || fail "an unrendered box ended with status $status"
  [[ ! -e box.pdf ]] || fail "box.pdf was written"
  grep -q '^qlb label: box\.pdf: Label 2 (.* (a label of k3\.img)$' err ||
    fail "the render's reason does not name box.pdf and k3.img: $(cat err)"
  grep -qx 'qlb label: 0 of 2 images labelled (0 labels printed), 0 could not be read' err ||
    fail "the summary of an unrendered box: $(tail -n 1 err)"
fi
echo "batch limits hold"

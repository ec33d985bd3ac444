#!/usr/bin/env bash
# Building the qlb target alone, as scripts/run.sh does, makes the companion
# files beside the program (help, instructions, the manual), so the program
# finds them and "cmake --install" has every file it installs. Checked on a
# freshly configured tree from the commands Ninja would run for the target,
# without running them.
# Usage: check_run_build.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?usage: check_run_build.sh SOURCE_DIR}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cmake -S "$source_dir" -B "$tree" -G Ninja -DQLB_TESTS=OFF -DQLB_BENCHMARKS=OFF >"$tree/configure.log" 2>&1 ||
  { cat "$tree/configure.log" >&2; exit 1; }
steps=$(ninja -C "$tree" -t commands qlb)
failures=0
for made in qlb.hlp qlb.ins qlb.prn; do
  if ! grep -qE "$tree/$made( |\$)" <<<"$steps"; then
    echo "building the qlb target does not make $made" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "the qlb target makes its companion files"

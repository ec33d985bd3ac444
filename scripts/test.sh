#!/usr/bin/env bash
# Installs what is missing, builds Quillabel three ways and runs every test
# through ctest: the normal build (unit, screen and tmux end-to-end tests),
# the address and undefined-behaviour sanitizer build (the whole suite), and
# the clang fuzzing build (short runs of the fuzz targets).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build "$root/build"
build "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DQLB_SANITIZE=ON -DQLB_BENCHMARKS=OFF
CC=clang CXX=clang++ build "$root/build-fuzz" -DQLB_FUZZ=ON -DQLB_BENCHMARKS=OFF

(cd "$root/build-fuzz" && ctest --output-on-failure -j "$jobs" --timeout 600 -L fuzz)
(cd "$root/build-sanitize" && ctest --output-on-failure -j "$jobs" --timeout 600)
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 600)

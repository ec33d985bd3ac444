#!/usr/bin/env bash
# Installs what is missing, builds Quillabel three ways and runs every test
# through ctest: the normal build (unit, screen and tmux end-to-end tests),
# the address and undefined-behaviour sanitizer build (the whole suite), and
# the clang fuzzing build (short runs of the fuzz targets). Warnings are
# errors in every tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

# build DIR TARGET [cmake options...]: configures DIR (with the generator it
# already has, if it has been configured before, so a tree made by a plain
# "cmake -S . -B build" is reused as it is) and builds TARGET in it.
build() {
  local dir=$1 target=$2; shift 2
  local generator=()
  [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S "$root" -B "$dir" "${generator[@]}" -DQLB_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target "$target"
}

build "$root/build" all -DQLB_TESTS=ON -DQLB_BENCHMARKS=ON
build "$root/build-sanitize" all -DCMAKE_BUILD_TYPE=Debug -DQLB_SANITIZE=ON -DQLB_TESTS=ON -DQLB_BENCHMARKS=OFF
CC=clang CXX=clang++ build "$root/build-fuzz" qlb_fuzzers -DQLB_FUZZ=ON -DQLB_TESTS=OFF -DQLB_BENCHMARKS=OFF

# The end-to-end tests drive the real program in tmux against wall-clock
# waits; on a loaded machine one may miss its wait, so each gets a second run
# when its first fails (a real fault fails both).
suite() {  # suite DIR: every test of the tree
  (cd "$1" && ctest --output-on-failure -j "$jobs" --timeout 600 -LE e2e &&
    ctest --output-on-failure -j "$jobs" --timeout 600 -L e2e --repeat until-pass:2)
}

(cd "$root/build-fuzz" && ctest --output-on-failure -j "$jobs" --timeout 600 -L fuzz)
suite "$root/build-sanitize"
suite "$root/build"

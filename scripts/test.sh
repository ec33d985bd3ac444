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

(cd "$root/build-fuzz" && ctest --output-on-failure -j "$jobs" --timeout 600 -L fuzz)
(cd "$root/build-sanitize" && ctest --output-on-failure -j "$jobs" --timeout 600)
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 600)

#!/usr/bin/env bash
# Installs the Debian packages Quillabel needs to build, run and test, and
# nothing when they are all there. Uses sudo when not run as root, and only
# when something is missing. Without apt-get (not Debian), it names the
# packages it needs and goes on when their programs and files are there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libncurses-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  tmux procps mtools dosfstools
  nlohmann-json3-dev libcli11-dev python3 groff man-db bsdextrautils
  clang libclang-rt-dev
  cups cups-client
  libcairo2-dev fonts-dejavu-core poppler-utils
)

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
  # Not Debian: the commands the build and the tests run must be there; the
  # libraries are found (or missed, with a message) by CMake.
  needed=(c++ cmake ninja pkg-config tmux ps script mformat mkfs.fat clang lp pdftotext python3 groff man col)
  absent=()
  for c in "${needed[@]}"; do command -v "$c" >/dev/null 2>&1 || absent+=("$c"); done
  if [ ${#absent[@]} -ne 0 ]; then
    echo "install-deps: no apt-get here; install the equivalents of these Debian packages:" >&2
    echo "  ${packages[*]}" >&2
    echo "install-deps: commands not found: ${absent[*]}" >&2
    exit 1
  fi
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

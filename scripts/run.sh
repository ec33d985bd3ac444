#!/usr/bin/env bash
# Installs what is missing, builds Quillabel and starts it. Arguments go to
# qlb, for example: scripts/run.sh --drive A=disk.img
# Unless A: is mapped (an option, a first PATH or QLB_DRIVE_A), it is the
# sample diskette the build makes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target qlb
if cmake --build "$root/build" --target sample_disk >/dev/null 2>&1 && [[ -z "${QLB_DRIVE_A:-}" ]]; then
  # The variable stands beneath the options and PATHs, so the user's own A: wins.
  export QLB_DRIVE_A="$root/build/sample-disk.img"
fi
exec "$root/build/qlb" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds Quillabel and starts it. Arguments go to
# qlb, for example: scripts/run.sh --drive A=disk.img
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
generator=()
[ -f "$root/build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$root/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target qlb
exec "$root/build/qlb" "$@"

#!/usr/bin/env bash
# The layering check accepts a tree that keeps the order and refuses one that
# does not, naming the offending line.
set -euo pipefail
check=${1:?usage: check_layering_selftest.sh CHECK_SCRIPT}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform/disk" "$tree/ui" "$tree/shell"
printf '#include "platform/screen.h"\n#include <vector>\n' >"$tree/ui/keyboard.h"
printf '#include "ui/keyboard.h"\n#include "platform/disk/x.h"\n' >"$tree/shell/program.cc"
printf '#include "platform/screen.h"\n' >"$tree/platform/disk/x.h"
printf '#include "shell/program.h"\n' >"$tree/main.cc"
"$check" "$tree" >/dev/null

printf '#include "platform/screen.h"\n  #include "shell/program.h"\n' >"$tree/platform/disk/x.h"
if out=$("$check" "$tree" 2>&1); then
  echo "a platform file including shell/ was accepted" >&2
  exit 1
fi
grep -q 'platform/disk/x.h:2: platform/ may not include shell/program.h' <<<"$out" || { echo "$out" >&2; exit 1; }

printf '#include "platform/screen.h"\n' >"$tree/platform/disk/x.h"
mkdir -p "$tree/gadgets" && printf '\n' >"$tree/gadgets/g.h"
if "$check" "$tree" >/dev/null 2>&1; then
  echo "a folder outside the allow-list was accepted" >&2
  exit 1
fi
echo "layering check self-test passed"

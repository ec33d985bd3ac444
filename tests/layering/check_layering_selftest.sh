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

# The three rooms above printing: the subcommands build on the interactive
# program, and neither of them nor the virtual printer reaches another way.
mkdir -p "$tree/render" "$tree/commands"
printf '#include "printing/print_engine.h"\n' >"$tree/render/r.h"
printf '#include "shell/program.h"\n' >"$tree/commands/c.h"
"$check" "$tree" >/dev/null || { echo "the rooms above printing were refused" >&2; exit 1; }
for wrong in 'render/r.h:shell/program.h' 'shell/program.cc:render/r.h' 'shell/program.cc:commands/c.h' \
             'commands/c.h:render/r.h'; do
  file=${wrong%%:*} included=${wrong#*:}
  saved=$(cat "$tree/$file")
  printf '#include "%s"\n' "$included" >>"$tree/$file"
  if out=$("$check" "$tree" 2>&1); then
    echo "$file including $included was accepted" >&2
    exit 1
  fi
  grep -q "$file:[0-9]*: .* may not include $included" <<<"$out" || { echo "$out" >&2; exit 1; }
  printf '%s\n' "$saved" >"$tree/$file"
done

mkdir -p "$tree/gadgets" && printf '\n' >"$tree/gadgets/g.h"
if "$check" "$tree" >/dev/null 2>&1; then
  echo "a folder outside the allow-list was accepted" >&2
  exit 1
fi
echo "layering check self-test passed"

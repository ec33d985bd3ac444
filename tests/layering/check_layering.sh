#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder it may not use.
# The folders build on each other one way:
#   platform <- ui <- messages <- catalog <- label <- printing <- render
#                                                    printing <- shell <- commands
# with settings a leaf below catalog: the virtual printer (render), the
# interactive program (shell) and the screenless subcommands (commands) are
# rooms of their own, and neither the program nor the subcommands reach into
# the virtual printer; main.cc joins them. A lower folder reaches a higher one only
# through a narrow interface it is handed after construction.
# Usage: check_layering.sh SRC_DIR
set -euo pipefail
src=${1:?usage: check_layering.sh SRC_DIR}

declare -A allowed=(
  [platform]="platform"
  [settings]="settings"
  [ui]="platform ui"
  [messages]="platform ui messages"
  [catalog]="platform ui messages settings catalog"
  [label]="platform ui messages settings catalog label"
  [printing]="platform ui messages settings catalog label printing"
  [render]="platform ui messages settings catalog label printing render"
  [shell]="platform ui messages settings catalog label printing shell"
  [commands]="platform ui messages settings catalog label printing shell commands"
)

failures=0
while IFS= read -r -d '' file; do
  relative=${file#"$src"/}
  folder=${relative%%/*}
  [ "$folder" = "$relative" ] && continue  # main.cc builds the whole program
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "$relative: folder '$folder' is not in the layering allow-list" >&2
    failures=$((failures + 1))
    continue
  fi
  while IFS= read -r line; do
    number=${line%%:*}
    included=$(sed -E 's/^[^"]*"([^"]*)".*/\1/' <<<"${line#*:}")
    target=${included%%/*}
    [ "$target" = "$included" ] && continue  # a header beside the file
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "$relative:$number: $folder/ may not include $included" >&2
      failures=$((failures + 1))
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cc' \) -print0)

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) break the layering" >&2
  exit 1
fi
echo "layering holds"

#!/usr/bin/env bash
# The source folders are layers: model at the bottom, dsp and state on it, the editor on those
# and the toolkit, the plug-in on top. Fails when a file includes a layer above its own.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [model]="model"
  [dsp]="model dsp"
  [state]="model state"
  [toolkit]="toolkit"
  [editor]="model dsp state toolkit editor"
  [plugin]="model dsp state toolkit editor plugin"
)

status=0
for layer in "${!allowed[@]}"; do
  dir=source/$layer
  [ "$layer" = toolkit ] && dir=toolkit
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "layers: $file includes the $target layer (a $layer file may include: ${allowed[$layer]})"
      status=1
    fi
  done < <(grep -rnE '#include "[^/"]+/' "$dir" || true)
done
[ $status -eq 0 ] && echo "layers: every include points down or sideways"
exit $status

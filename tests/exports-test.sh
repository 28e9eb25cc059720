#!/usr/bin/env bash
# Each built module exports its format's entry points and nothing else.
set -euo pipefail
status=0
check() {
  local module=$1; shift
  local expected actual
  expected=$(printf '%s\n' "$@" | sort)
  actual=$(nm -D --defined-only "$module" | awk '{print $3}' | sort)
  if [ "$actual" != "$expected" ]; then
    echo "exports: $module exports"
    diff <(echo "$expected") <(echo "$actual") | sed -n 's/^> /  more: /p; s/^< /  missing: /p'
    status=1
  fi
}
check "$1" GetPluginFactory ModuleEntry ModuleExit
check "$2" VSTPluginMain main
check "$3" lv2_descriptor lv2ui_descriptor
[ $status -eq 0 ] && echo "exports: every module exports its entry points only"
exit $status

#!/usr/bin/env bash
# Every C++ file follows the root .clang-format; `make format` applies it.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files -co --exclude-standard -- 'source/*.h' 'source/*.cpp' 'toolkit/*.h' 'toolkit/*.cpp' \
  'tests/*.h' 'tests/*.cpp' 'tools/*.h' 'tools/*.cpp' 'cmake/*.h' 2>/dev/null ||
  find source toolkit tests tools cmake -name '*.h' -o -name '*.cpp')
clang-format --dry-run --Werror $files
echo "format: $(wc -w <<<"$files") files follow .clang-format"

#!/usr/bin/env bash
# Formats the tree with .clang-format (--check: only reports, exit 1 on a difference).
# Generated sources are compared byte for byte with their generators' output and stay as written.
set -euo pipefail
cd "$(dirname "$0")/../.."
mode=(-i)
[ "${1:-}" = "--check" ] && mode=(--dry-run -Werror)
git ls-files -z '*.cpp' '*.h' \
  | grep -zv -E '^dgn/internal/(seed_data|font_builtin_data)\.(cpp|h)$' \
  | xargs -0 -r clang-format "${mode[@]}"

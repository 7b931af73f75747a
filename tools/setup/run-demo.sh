#!/usr/bin/env bash
# Builds the program and the catalogue generator (Release, nothing else), generates the demo catalogue
# and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target pelmora mkcatalogue
demo=build/demo
if [ ! -f "$demo/manifest.json" ]; then
  build/tools/mkcatalogue/mkcatalogue --out "$demo" --size demo
fi
# The list folder beside the program (its default) gets the demo's forms, mail and export templates.
if [ -d "$demo/REQ" ] && [ ! -d build/REQ ]; then
  cp -r "$demo/REQ" build/REQ
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display (DISPLAY or WAYLAND_DISPLAY is unset). Start the program later on one with:" >&2
  echo "  build/pelmora -D\"$PWD/$demo\"" >&2
  exit 1
fi
exec build/pelmora -D"$PWD/$demo"

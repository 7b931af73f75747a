#!/usr/bin/env bash
# Builds the program, generates the demo catalogue and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
demo=build/demo
if [ -x build/tools/mkcatalogue/mkcatalogue ] && [ ! -f "$demo/manifest.json" ]; then
  build/tools/mkcatalogue/mkcatalogue --out "$demo" --size demo
fi
# The list folder beside the program (its default) gets the demo's forms, mail and export templates.
if [ -d "$demo/REQ" ] && [ ! -d build/REQ ]; then
  cp -r "$demo/REQ" build/REQ
fi
exec build/pelmora -D"$PWD/$demo"

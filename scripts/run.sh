#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor: scripts/run.sh [FILE]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_TESTS=OFF -DVORLA_BENCH=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" >/dev/null
# The editor finds its converter and console helper beside itself in build/bin.
exec "$top/build/bin/vorla" "$@"

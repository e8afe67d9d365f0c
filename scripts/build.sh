#!/usr/bin/env bash
# Configures and builds Orlix Write into build/ (or $ORLIX_BUILD_DIR) with at
# most two parallel jobs; the result is build/orlix-write.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORLIX_BUILD_DIR:-$repo/build}"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

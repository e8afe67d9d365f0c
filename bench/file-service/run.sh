#!/usr/bin/env bash
# Builds and runs the file service benchmark. The host core library comes from
# the project's CMake build (build/ or $ORLIX_BUILD_DIR, only the orlix_core
# target is built); the benchmark itself is compiled next to it. Arguments go
# to the benchmark: --runs N (default 5), --folder DIR (default the temp folder).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${ORLIX_BUILD_DIR:-$repo/build}"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target orlix_core -j2 >/dev/null
c++ -std=c++17 -O2 -Wall -Wextra -I"$repo/host" \
  "$repo/bench/file-service/file_service_bench.cpp" \
  "$build/host/liborlix_core.a" \
  $(pkg-config --cflags --libs libzip libbrotlidec) -lcrypto -lz -pthread \
  -o "$build/file-service-bench"
exec "$build/file-service-bench" "$@"

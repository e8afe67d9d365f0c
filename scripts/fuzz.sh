#!/usr/bin/env bash
# Builds the archive fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it. Not part of ./test: the unit tests
# run the same step under a fixed seed.
#   scripts/fuzz.sh                 # 60 s from the seed corpus
#   scripts/fuzz.sh -max_total_time=3600 -jobs=2
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${ORLIX_FUZZ_DIR:-$repo/build-fuzz}"
mkdir -p "$out/corpus"
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed for libFuzzer" >&2; exit 1; }

clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -I"$repo/host" \
  "$repo/host/fuzz/archive_fuzzer.cpp" "$repo/host/archive/project_archive_check.cpp" \
  "$repo/host/archive/entry_inflation.cpp" "$repo/host/archive/base64.cpp" \
  $(pkg-config --cflags --libs libzip) -lz -lcrypto -o "$out/orlix_archive_fuzzer"

# Seeds: the project packages of the editor fixtures, if any are lying around,
# and a minimal archive made here.
if [ -z "$(ls -A "$out/corpus")" ]; then
  python3 - "$out/corpus" <<'PY'
import io, sys, zipfile, zlib
folder = sys.argv[1]
buf = io.BytesIO()
with zipfile.ZipFile(buf, 'w') as z:
    z.writestr('manifest.json', '{\n  "schema": "orlix.write"\n}\n')
    z.writestr('document.json', '{\n  "blocks": []\n}\n')
    z.writestr('creation-evidence.json', '{\n  "events": []\n}\n')
    z.writestr(zipfile.ZipInfo('media/clip.bin'), b'essay ' * 500, compress_type=zipfile.ZIP_DEFLATED)
open(f'{folder}/package.zip', 'wb').write(buf.getvalue())
c = zlib.compressobj(9, zlib.DEFLATED, -15)
data = b'essay ' * 500
raw = c.compress(data) + c.flush()
open(f'{folder}/deflate.bin', 'wb').write(len(data).to_bytes(4, 'little') + raw)
PY
fi

if [ "$#" -eq 0 ]; then set -- -max_total_time=60; fi
exec "$out/orlix_archive_fuzzer" -seed=1 -timeout=10 -rss_limit_mb=2048 "$@" "$out/corpus"

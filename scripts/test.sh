#!/usr/bin/env bash
# Sets everything up, builds and runs every test; then the core tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir build --output-on-failure
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON \
  -DKELVO_WITH_QT=OFF -DKELVO_BENCH=OFF
cmake --build build-asan -j "$(nproc)" --target kelvo_tests
ctest --test-dir build-asan --output-on-failure

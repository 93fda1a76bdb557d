#!/usr/bin/env bash
# Sets everything up, builds and runs every test case as its own process in
# parallel; then each test program once more in one process, shuffled (fixed
# seeds, so a failure can be rerun), to show that no test depends on the order;
# then the core tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
jobs="$(nproc)"
ctest --test-dir build --output-on-failure -j "$jobs"
export KELVO_SOURCE_DIR="$PWD"
for seed in 1 3 2027; do
  build/kelvo_tests --gtest_brief=1 --gtest_shuffle --gtest_random_seed="$seed"
done
if [ -x build/kelvo_qt_tests ]; then
  QT_QPA_PLATFORM=offscreen build/kelvo_qt_tests --gtest_brief=1 --gtest_shuffle --gtest_random_seed=3
  # Window frames on the screen under a decorating window manager.
  xvfb-run -a -s "-screen 0 1280x800x24" sh -c 'openbox & wm=$!; sleep 1;
    QT_QPA_PLATFORM=xcb build/kelvo_qt_tests --gtest_brief=1 --gtest_filter="QtPlacement.*"; rc=$?;
    kill $wm; exit $rc'
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON \
  -DKELVO_WITH_QT=OFF -DKELVO_BENCH=OFF
cmake --build build-asan -j "$jobs" --target kelvo_tests
ctest --test-dir build-asan --output-on-failure -j "$jobs"

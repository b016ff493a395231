#!/usr/bin/env bash
# Builds and runs every test: the unit, processor and host-level tests, then the
# concurrency tests under ThreadSanitizer, the unit tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, and a bounded run of the state fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh

echo "== Release build and tests"
scripts/build.sh
(cd build && xvfb-run -a ctest -j"$jobs" --output-on-failure --timeout 600)

echo "== ThreadSanitizer: concurrency tests"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX230_SANITIZER=thread \
      -DQX230_BUILD_PLUGIN=OFF -DQX230_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build build-tsan --parallel "$jobs" --target qx230_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan-suppressions.txt" xvfb-run -a \
    build-tsan/tests/qx230_tests_artefacts/RelWithDebInfo/qx230_tests --gtest_filter='Concurrency*:*Concurrent*'

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: unit tests (the soak runs in the Release stage only)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX230_SANITIZER=address,undefined \
      -DQX230_BUILD_PLUGIN=OFF -DQX230_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build build-asan --parallel "$jobs" --target qx230_tests
ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" xvfb-run -a \
    build-asan/tests/qx230_tests_artefacts/RelWithDebInfo/qx230_tests --gtest_filter='-Soak.*'

echo "== State fuzzer (AddressSanitizer and UndefinedBehaviorSanitizer, 60 s)"
FUZZ_SECONDS=60 tests/fuzz/run-state-fuzzer.sh

echo "== All tests passed"

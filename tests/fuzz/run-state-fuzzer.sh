#!/usr/bin/env bash
# Builds the state fuzzer with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (the DSP library and the fuzzer only) and runs it for a bounded time from the
# seeds in tests/fuzz/corpus. Any crash, sanitizer report, non-finite sample or
# unstable state fails the run; the input that caused it is kept in the build folder.
#   FUZZ_SECONDS   how long to fuzz (default 60)
#   FUZZ_BUILD_DIR build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-60}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_BUILD_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQX230_SANITIZER=address,undefined -DQX230_BUILD_FUZZERS=ON \
    -DQX230_BUILD_PLUGIN=OFF -DQX230_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$build_dir" --parallel "$jobs" --target qx230_state_fuzzer

fuzzer="$build_dir/tests/fuzz/qx230_state_fuzzer_artefacts/RelWithDebInfo/qx230_state_fuzzer"
work="$build_dir/fuzz-run"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"

# New inputs go to the work folder; the repository's seeds are only read.
status=0
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -dict=tests/fuzz/state.dict -artifact_prefix="$work/findings/" -print_final_stats=1 \
    "$work/corpus" tests/fuzz/corpus || status=$?

if [ "$status" -ne 0 ] || compgen -G "$work/findings/*" > /dev/null; then
    echo "state fuzzer: failed (exit $status); the input is in $work/findings" >&2
    exit 1
fi
echo "state fuzzer: no findings in ${seconds} s"

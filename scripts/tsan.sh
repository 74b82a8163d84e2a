#!/usr/bin/env bash
# Builds the core library and its tests with ThreadSanitizer (assertions on)
# in ${TSAN_BUILD_DIR:-build-tsan} and runs them. A data race, or a lock
# taken in two orders, fails the run. Arguments go to ctest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TSAN_BUILD_DIR:-$here/build-tsan}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
flags="-fsanitize=thread -O1 -g -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
# The core library and the tests that link only it.
targets=$(cmake --build "$build" --target help | sed -n 's/^\(test_core_[a-z0-9_]*\):.*/\1/p')
# shellcheck disable=SC2086
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" --target $targets
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/scripts/tsan.supp ${TSAN_OPTIONS:-}"
# ThreadSanitizer needs the whole address space laid out as it expects; on
# kernels that place programs with more random bits than it knows, it stops
# at once ("unexpected memory mapping"). Without address randomisation it
# runs there too.
run=()
if ! "$build/tests/core/test_core_md5" --gtest_filter=-* >/dev/null 2>&1; then
  run=(setarch "$(uname -m)" -R)
fi
cd "$build"
"${run[@]}" ctest --output-on-failure --timeout 900 -j "${JOBS:-$(nproc)}" -L core "$@"

#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
#   scripts/test.sh                       the normal build, in build/
#   scripts/test.sh --sanitize            the same suite under the address and
#                                         undefined-behaviour sanitizers, in build-sanitize/
#   scripts/test.sh --warnings-as-errors  any compiler warning fails the build (CI)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

./scripts/install-deps.sh

build=build
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
werror=OFF
for arg in "$@"; do
  case "$arg" in
    --sanitize)
      build=build-sanitize
      # Unoptimised: it builds much faster, and the sanitizers see the same faults.
      config=(-DCMAKE_BUILD_TYPE=Debug -DVEVOVAD_SANITIZE=ON -DVEVOVAD_BENCHMARKS=OFF)
      export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
      # The suppressions used are listed after each program, so that an entry
      # that starts to hide more than the libraries' own leaks is seen.
      export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=1"
      export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
      ;;
    --warnings-as-errors)
      werror=ON
      ;;
    *)
      echo "unknown option: $arg" >&2
      exit 2
      ;;
  esac
done
# Given every time, so that a build folder configured for CI does not keep it.
config+=(-DCMAKE_COMPILE_WARNING_AS_ERROR=$werror)

cmake -S . -B "$build" "${config[@]}"
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

#!/usr/bin/env bash
# Builds everything and runs every test:     ./test.sh
# The same under AddressSanitizer and UndefinedBehaviorSanitizer:  ./test.sh asan
# The thread tests under ThreadSanitizer:    ./test.sh tsan
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
zel_ensure_packages "${ZEL_PACKAGES[@]}" "${ZEL_TEST_PACKAGES[@]}"

mode=${1:-plain}
jobs=$(nproc)
case "$mode" in
  plain)
    dir=build
    zel_configure "$dir" -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_GUI=ON -DZEL_BUILD_TESTS=ON -DZEL_BUILD_BENCH=ON \
      -DZEL_WARNINGS_AS_ERRORS=ON
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
    scripts/package_test.sh "$dir"
    scripts/mingw_check.sh "$dir"
    ;;
  asan)
    dir=build-asan
    zel_configure "$dir" -DCMAKE_BUILD_TYPE=Debug -DZEL_SANITIZE=address,undefined -DZEL_BUILD_BENCH=OFF -DZEL_BUILD_GUI=ON -DZEL_BUILD_TESTS=ON -DZEL_WARNINGS_AS_ERRORS=ON
    cmake --build "$dir" -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp print_suppressions=0" \
      ctest --test-dir "$dir" --output-on-failure -j "$jobs"
    ;;
  tsan)
    dir=build-tsan
    zel_configure "$dir" -DCMAKE_BUILD_TYPE=Debug -DZEL_SANITIZE=thread -DZEL_BUILD_BENCH=OFF -DZEL_BUILD_GUI=ON -DZEL_BUILD_TESTS=ON -DZEL_WARNINGS_AS_ERRORS=ON
    cmake --build "$dir" -j "$jobs"
    TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
      ctest --test-dir "$dir" --output-on-failure -j "$jobs" -L thread
    ;;
  *)
    echo "usage: ./test.sh [plain|asan|tsan]" >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# Compiles every source of zel_core and kresk_core with the mingw-w64 cross compiler (POSIX
# threads), so that the platform-free code keeps building for Windows:
#   scripts/mingw_check.sh BUILD_DIR      (a configured build folder: its generated headers)
# Without the cross compiler it says so and skips, successfully.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?usage: scripts/mingw_check.sh BUILD_DIR}" && pwd)
compiler=x86_64-w64-mingw32-g++-posix
if ! command -v "$compiler" >/dev/null 2>&1; then
    echo "mingw-w64 check SKIPPED: $compiler not installed (package g++-mingw-w64-x86-64-posix)"
    exit 0
fi
if ! command -v python3 >/dev/null 2>&1; then
    echo "mingw-w64 check SKIPPED: python3 is needed to read $build/compile_commands.json"
    exit 0
fi
sources=$(python3 - "$build/compile_commands.json" <<'PY'
import json, sys
for entry in json.load(open(sys.argv[1])):
    if "/zel_core.dir/" in entry["command"] or "/kresk_core.dir/" in entry["command"]:
        print(entry["file"])
PY
)
[ -n "$sources" ] || { echo "mingw-w64 check FAILED: no core sources in $build" >&2; exit 1; }
count=$(printf '%s\n' $sources | wc -l)
# zel_core's deep pictures use MPFR and GMP, which have no Windows build here: the host's
# headers stand in (the check only reads the sources), and nothing else of the host is seen.
shims=$(mktemp -d); trap 'rm -rf "$shims"' EXIT
for header in $(printf '#include <mpfr.h>\n' | g++ -M -x c++ - 2>/dev/null | tr ' \\' '\n\n' |
                grep -E '/(mpfr|gmp)\.h$'); do
    ln -s "$header" "$shims/"
done
# One compiler per processor; each file that does not compile prints its errors.
if ! printf '%s\n' $sources | xargs -P "$(nproc)" -I{} \
        "$compiler" -std=c++20 -Wall -Wextra -Werror -ffp-contract=off -fsyntax-only \
        -I. -I"$build/generated" -I"$shims" -Iscreensaver -DKRESK_PHRASE_FILE='""' {}; then
    echo "mingw-w64 check FAILED: the files above do not compile for Windows" >&2
    exit 1
fi
echo "mingw-w64 check passed: $count files of zel_core and kresk_core"

#!/usr/bin/env bash
# Builds and starts zel:            ./run.sh [FILE.zel]
# or the screen saver kresk:        ./run.sh kresk [/s | /c | ...]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
zel_ensure_packages "${ZEL_PACKAGES[@]}"

prog=zel
if [ "${1:-}" = kresk ]; then prog=kresk; shift; fi

zel_configure build -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_GUI=ON
cmake --build build --target "$prog" -j "$(nproc)"
exec "./build/$( [ $prog = kresk ] && echo screensaver/kresk || echo app/zel )" "$@"

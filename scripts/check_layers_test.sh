#!/usr/bin/env bash
# Checks the layer check on the small tree in tests/layer_tree: as it stands (one include of the
# view reaching up into the shell) the check must fail and name that include; without it the
# tree must pass; and each further wrong include in the table below, added alone to the clean
# tree, must fail and be named. Exits 1 on the first surprise.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/check_layers.sh
fixture=$here/../tests/layer_tree
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "check_layers_test: $*" >&2; exit 1; }

# expect_failure TREE FILE: the check fails on TREE and names FILE.
expect_failure() {
    local out
    if out=$("$check" "$1" 2>&1); then
        fail "passed a tree with a bad include in $2"
    fi
    grep -q "^$2" <<<"$out" || fail "failed without naming $2: $out"
}

expect_failure "$fixture" view/bad_include.cc:2

cp -r "$fixture" "$work/clean"
rm "$work/clean/view/bad_include.cc"
out=$("$check" "$work/clean" 2>&1) || fail "refused the clean tree: $out"

# File to add, its one include line; each is wrong on its own.
cases=(
    'view/upward.cpp|#include "shell/frame.cxx"'
    'view/upward_angle.hpp|#  include <shell/frame.cxx>'
    'shell/uses_tests.cpp|#include "tests/frame_test.cpp"'
    'model/uses_bench.h|#include <bench/timing.h>'
    'engine/uses_fuzz.cc|#include "fuzz/seeds.h"'
    'palette/sibling.hh|#include "export/writer.h"'
    'engine/relative.cxx|#include "../model/record.h"'
    'engine/not_beside.inl|#include "record.h"'
    'screensaver/shares.c++|#include "model/record.h"'
    'model/from_kresk.ipp|#include <screensaver/snake.h>'
    'stray/orphan.cc|#include "model/record.h"'
)
for entry in "${cases[@]}"; do
    file=${entry%%|*}
    tree=$work/case
    rm -rf "$tree"
    cp -r "$work/clean" "$tree"
    mkdir -p "$tree/$(dirname "$file")"
    printf '%s\n' "${entry#*|}" >"$tree/$file"
    if [[ $file == stray/* ]]; then
        expect_failure "$tree" "stray/"
    else
        expect_failure "$tree" "$file:1"
    fi
done
echo "check_layers_test: all cases as expected"

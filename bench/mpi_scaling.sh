#!/usr/bin/env bash
# zel-mpi on this machine against zel --export: whole-process wall-clock and CPU seconds,
# medians of RUNS runs, for one picture at 1, 2 and 4 ranks; then, once, the memory of each
# rank for a 20000 x 20000 poster. Run from the source root after a build:
#   bench/mpi_scaling.sh [RUNS]
set -euo pipefail
runs=${1:-5}
bin=build/app
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mpirun=(mpirun --allow-run-as-root --oversubscribe)
build/bench/write_views "$tmp" >/dev/null
view=(--document "$tmp/seahorse.zel" --size 2048x1536)

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# measure LABEL COMMAND...: one line with the medians.
measure() {
    local label=$1; shift
    : > "$tmp/times"
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %U %S" -o "$tmp/one" "$@" >/dev/null 2>&1
        cat "$tmp/one" >> "$tmp/times"
    done
    printf '%-34s wall %6s s   cpu %6s s\n' "$label" \
        "$(cut -d' ' -f1 "$tmp/times" | median)" "$(awk '{print $2 + $3}' "$tmp/times" | median)"
}

echo "seahorse view, 2048 x 1536, $runs runs each; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "zel --export (2 threads)" "$bin/zel" --export "$tmp/a.bmp" "${view[@]}"
measure "zel-mpi, 1 rank (2 threads)" "${mpirun[@]}" -np 1 "$bin/zel-mpi" --export "$tmp/b.bmp" "${view[@]}"
measure "zel-mpi, 2 ranks (1 thread each)" "${mpirun[@]}" -np 2 "$bin/zel-mpi" --export "$tmp/c.bmp" "${view[@]}"
measure "zel-mpi, 4 ranks (1 thread each)" "${mpirun[@]}" -np 4 "$bin/zel-mpi" --export "$tmp/d.bmp" "${view[@]}"
measure "zel-mpi, 2 ranks, PNG" "${mpirun[@]}" -np 2 "$bin/zel-mpi" --export "$tmp/e.png" "${view[@]}"
measure "zel --export, PNG" "$bin/zel" --export "$tmp/f.png" "${view[@]}"
cmp "$tmp/a.bmp" "$tmp/c.bmp" && echo "bitmaps of 1 process and 2 ranks: the same bytes"

if [ "${BIG:-1}" = 1 ]; then
    echo "20000 x 20000 Default, PNG, 2 ranks: peak memory of each rank (KB)"
    "${mpirun[@]}" -np 2 /usr/bin/time -f "rank peak %M KB, %e s" "$bin/zel-mpi" \
        --export "$tmp/big.png" --size 20000x20000 2>&1 | grep rank
    ls -l "$tmp/big.png" | awk '{print "file", $5, "bytes"}'
fi

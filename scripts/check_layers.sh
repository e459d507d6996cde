#!/usr/bin/env bash
# Checks that every include between zel's folders runs downwards, lowest layer first:
#   model < platform < numbers < engine < document < palette, export < view < shell < app
# palette/ and export/ know nothing of each other. Prints each include that runs the wrong way
# and exits 1 if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=([model]=0 [platform]=1 [numbers]=2 [engine]=3 [document]=4 [palette]=5
                 [export]=5 [view]=6 [shell]=7 [app]=8)
status=0
while IFS=: read -r file line text; do
    from=${file%%/*}
    [[ $text =~ \"([a-z]+)/ ]] || continue
    to=${BASH_REMATCH[1]}
    [[ -n ${rank[$to]:-} && $to != "$from" ]] || continue
    if (( rank[$to] >= rank[$from] )); then
        echo "$file:$line: $from/ includes $to/, which is not below it" >&2
        status=1
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "${!rank[@]}")
exit $status

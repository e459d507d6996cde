#!/usr/bin/env bash
# Checks that every include between zel's folders runs downwards, lowest layer first:
#   model < platform < numbers < engine < document < palette, export < view < shell < app
# palette/ and export/ know nothing of each other. kresk (screensaver/) is a program of its own:
# it and zel's folders include nothing of each other. tests/, bench/ and fuzz/ sit on top and may
# include any of them. Includes reach other folders only as "folder/file.h" from the source root:
# a "../" path or a bare name that is not beside the including file is refused as well, since it
# would slip past the order. Prints each include that breaks a rule and exits 1 if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=([model]=0 [platform]=1 [numbers]=2 [engine]=3 [document]=4 [palette]=5
                 [export]=5 [view]=6 [shell]=7 [app]=8)
island=screensaver
status=0

# Every folder with C++ sources must have a place in the order (or be the island or on top).
for dir in */; do
    dir=${dir%/}
    [[ $dir == build* || $dir == "$island" || $dir == tests || $dir == bench || $dir == fuzz ]] && continue
    [[ -n ${rank[$dir]:-} ]] && continue
    if compgen -G "$dir/*.cpp" >/dev/null || compgen -G "$dir/*.h" >/dev/null; then
        echo "$dir/: a folder of sources with no place in the layer order" >&2
        status=1
    fi
done

while IFS=: read -r file line text; do
    from=${file%%/*}
    [[ $text =~ \"([^\"]+)\" ]] || continue
    target=${BASH_REMATCH[1]}
    if [[ $target == *../* ]]; then
        echo "$file:$line: includes \"$target\" through a relative path" >&2
        status=1
        continue
    fi
    if [[ $target != */* ]]; then
        # A bare name must be the including file's neighbour (or the generated phrase table).
        [[ -e $(dirname "$file")/$target || $target == phrase_data.h ]] || {
            echo "$file:$line: includes \"$target\", which is not beside it" >&2
            status=1
        }
        continue
    fi
    to=${target%%/*}
    [[ $to != "$from" ]] || continue
    if [[ $from == "$island" || $to == "$island" ]]; then
        echo "$file:$line: $from/ includes $to/; kresk and zel share no code" >&2
        status=1
    elif [[ -n ${rank[$to]:-} ]] && (( rank[$to] >= rank[$from] )); then
        echo "$file:$line: $from/ includes $to/, which is not below it" >&2
        status=1
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' \
             --include='*.in' "${!rank[@]}" "$island")
exit $status

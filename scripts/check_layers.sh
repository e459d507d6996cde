#!/usr/bin/env bash
# Checks that every include between zel's folders runs downwards, lowest layer first:
#   model < platform < numbers < engine < document < palette, export < view < shell < app
# palette/ and export/ know nothing of each other. kresk (screensaver/) is a program of its own:
# it and zel's folders include nothing of each other. tests/, bench/ and fuzz/ sit on top and may
# include any of them; nothing of the programs includes them. Includes reach other folders only
# as "folder/file.h" from the source root, written with quotes or angle brackets alike: a "../"
# path or a bare quoted name that is not beside the including file is refused as well, since it
# would slip past the order. Every C++ source and header counts, whatever its extension.
#
# Usage: check_layers.sh [ROOT]   (ROOT defaults to the repository's root)
# Prints each include that breaks a rule and exits 1 if there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A rank=([model]=0 [platform]=1 [numbers]=2 [engine]=3 [document]=4 [palette]=5
                 [export]=5 [view]=6 [shell]=7 [app]=8)
island=screensaver
top=(tests bench fuzz)
# C++ sources, headers and the templates CMake turns into headers.
extensions=(h hh hpp hxx h++ inl ipp tpp c cc cpp cxx c++ in)
status=0

is_top() {
    local d
    for d in "${top[@]}"; do [[ $1 == "$d" ]] && return 0; done
    return 1
}

has_sources() {
    local ext
    for ext in "${extensions[@]}"; do
        [[ -n $(find "$1" -name "*.$ext" -print -quit) ]] && return 0
    done
    return 1
}

# Every folder with C++ sources must have a place in the order (or be the island or on top).
for dir in */; do
    dir=${dir%/}
    [[ $dir == build* || $dir == "$island" ]] && continue
    is_top "$dir" && continue
    [[ -n ${rank[$dir]:-} ]] && continue
    if has_sources "$dir"; then
        echo "$dir/: a folder of sources with no place in the layer order" >&2
        status=1
    fi
done

includes=()
for ext in "${extensions[@]}"; do includes+=("--include=*.$ext"); done
scanned=()
for dir in "${!rank[@]}" "$island"; do [[ -d $dir ]] && scanned+=("$dir"); done
(( ${#scanned[@]} )) || exit $status

while IFS=: read -r file line text; do
    from=${file%%/*}
    if [[ $text =~ \<([^\>]+)\> ]]; then
        # An angle-bracket include is the system's unless it names one of our folders.
        target=${BASH_REMATCH[1]}
        [[ $target == */* ]] || continue
        to=${target%%/*}
        [[ -n ${rank[$to]:-} || $to == "$island" ]] || is_top "$to" || continue
    elif [[ $text =~ \"([^\"]+)\" ]]; then
        target=${BASH_REMATCH[1]}
    else
        continue
    fi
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
    if is_top "$to"; then
        echo "$file:$line: $from/ includes $to/, which sits on top of the programs" >&2
        status=1
    elif [[ $from == "$island" || $to == "$island" ]]; then
        echo "$file:$line: $from/ includes $to/; kresk and zel share no code" >&2
        status=1
    elif [[ -n ${rank[$to]:-} ]] && (( rank[$to] >= rank[$from] )); then
        echo "$file:$line: $from/ includes $to/, which is not below it" >&2
        status=1
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "${includes[@]}" "${scanned[@]}")
exit $status

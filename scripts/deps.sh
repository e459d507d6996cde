# Sourced by run.sh and test.sh: makes sure the build and test tools are installed.
# As root it installs what is missing; otherwise it prints the one line to run.

# What building and running the programs needs (./run.sh).
ZEL_PACKAGES=(cmake g++ make qt6-base-dev libpng-dev zlib1g-dev fonts-dejavu-core fonts-liberation
              qt6-translations-l10n libmpfr-dev libgmp-dev pkg-config)
# What the tests and benchmarks need in addition (./test.sh), the Debian package's checks and the
# desktop registration's included.
ZEL_TEST_PACKAGES=(libgtest-dev libbenchmark-dev dpkg-dev lintian desktop-file-utils appstream
                   shared-mime-info libglib2.0-bin xdg-utils libfile-mimeinfo-perl man-db
                   openmpi-bin libopenmpi-dev)

zel_missing_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    echo "${missing[@]}"
}

zel_ensure_packages() {
    local missing
    missing=$(zel_missing_packages "$@")
    [ -z "$missing" ] && return 0
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "This script installs its tools with apt-get on Debian; please install: $*" >&2
        return 1
    fi
    if [ "$(id -u)" = 0 ]; then
        echo "Installing: $missing" >&2
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >&2
    else
        echo "Missing packages. Run this once, then try again:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends $missing" >&2
        return 1
    fi
}

# zel_configure BUILD_DIR [cmake options...]: configure once, reuse afterwards.
zel_configure() {
    local dir=$1; shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" -G "Unix Makefiles" "$@" >&2
    else
        cmake "$dir" "$@" >/dev/null
    fi
}

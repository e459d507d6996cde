#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, unpacks it into a scratch root (the
# system is left alone) and checks it as a distribution would: the desktop entry, the document
# type, the AppStream data, lintian, and the installed programs themselves.
#   scripts/package_test.sh BUILD_DIR
# Without the packaging tools it says which are missing and skips, successfully.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?usage: scripts/package_test.sh BUILD_DIR}" && pwd)

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli \
            update-mime-database gio; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "package test SKIPPED: ${missing[*]} not installed (see ZEL_TEST_PACKAGES in scripts/deps.sh)"
    exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package test FAILED: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(ls "$scratch"/out/*.deb)
root=$scratch/root
dpkg-deb -x "$deb" "$root"

app=org.quillfen.Zel
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks the Qt libraries"
dpkg-deb -f "$deb" Depends | grep -q 'libpng' || fail "Depends lacks libpng"

desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" || fail "AppStream data"

# The document type: by name, and by content alone for a document whose first byte is PCX's.
mime=$scratch/data/mime
mkdir -p "$mime/packages"
cp "$root/usr/share/mime/packages/$app.xml" "$mime/packages/"
XDG_DATA_HOME=$scratch/data update-mime-database "$mime"
cp fuzz/corpus/five.zel "$scratch/five.zel"
cp fuzz/corpus/five.zel "$scratch/five-without-extension"
for file in five.zel five-without-extension; do
    type=$(XDG_DATA_HOME=$scratch/data gio info -a standard::content-type "$scratch/$file" |
           sed -n 's/.*standard::content-type: //p')
    [ "$type" = application/x-zel ] || fail "$file is seen as '$type'"
done

lintian --fail-on error "$deb" || fail "lintian found errors"

# The installed programs run from the scratch root.
version=$("$root/usr/bin/zel" --version)
[ "$version" = "zel $(dpkg-deb -f "$deb" Version)" ] || fail "zel --version says '$version'"
"$root/usr/bin/zel" --export "$scratch/pic.bmp" --size 64x48 || fail "zel --export"
[ "$(head -c 2 "$scratch/pic.bmp")" = BM ] || fail "zel --export wrote no bitmap"
QT_QPA_PLATFORM=offscreen "$root/usr/libexec/zel/zel-window" --export "$scratch/pic.png" --size 64x48 ||
    fail "zel-window --export"
"$root/usr/bin/kresk" --version >/dev/null || fail "kresk --version"
# The zel command starts the window program from libexec/zel: still running after a moment.
status=0
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
    timeout 3 "$root/usr/bin/zel" >"$scratch/window.log" 2>&1 || status=$?
[ $status = 124 ] || { cat "$scratch/window.log" >&2; fail "the installed zel did not start its window ($status)"; }
echo "package test passed"

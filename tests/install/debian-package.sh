#!/usr/bin/env bash
# Makes the Debian package as `cpack -G DEB` does in the build folder (here into a temporary
# folder) and checks its file list and dependencies. Skipped without dpkg-deb.
# Usage: debian-package.sh BUILD-DIR
set -euo pipefail
build=$1
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
    >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
package=$(ls "$work"/*.deb)
dpkg-deb --contents "$package" >"$work/listing"
awk '{print $6}' "$work/listing" >"$work/files"
id=org.velmarin.Velmarin
for file in ./usr/bin/velmarin ./usr/lib/velmarin/Velmarin/bin/Velmarin \
    ./usr/lib/velmarin/Velmarin/Resources/Manuscope.app ./usr/share/applications/$id.desktop \
    ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/48x48/apps/$id.png \
    ./usr/share/icons/hicolor/scalable/apps/$id.svg; do
    grep -qxF "$file" "$work/files" || { echo "not in the package: $file"; exit 1; }
done
# The launcher is the link into the bundle.
grep -qF './usr/bin/velmarin -> ../lib/velmarin/Velmarin/bin/Velmarin' "$work/listing" ||
    { echo "the launcher is no link into the bundle"; exit 1; }
depends=$(dpkg-deb -f "$package" Depends)
for needed in libqt6widgets6 libqt6webenginewidgets6 qt6-translations-l10n libhunspell-1.7-0 \
    espeak-ng sox mecab fonts-noto-cjk; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || { echo "Depends lacks $needed: $depends"; exit 1; }
done
recommends=$(dpkg-deb -f "$package" Recommends)
[[ "$recommends" == *gnome-calculator* && "$recommends" == *evince* ]] ||
    { echo "Recommends lacks the utilities' programs: $recommends"; exit 1; }
echo "debian package: ok"

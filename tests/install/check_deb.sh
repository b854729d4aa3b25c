#!/usr/bin/env bash
# Builds the .deb with cpack and lists it: the files, and dependencies on Qt (its platform
# plugins included) and libpng; lintian must find no error in it. Exit 77 (skipped) without
# dpkg-deb, dpkg-shlibdeps or lintian.
#   check_deb.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/*.deb)
echo "built ${deb##*/}"
files=$(dpkg-deb -c "$deb")
echo "$files"
for f in ./usr/bin/velmora ./usr/lib/velmora/velmora-window ./usr/share/applications/io.harvend.Velmora.desktop \
         ./usr/share/mime/packages/io.harvend.Velmora.xml \
         ./usr/share/icons/hicolor/16x16/apps/io.harvend.Velmora.png \
         ./usr/share/metainfo/io.harvend.Velmora.metainfo.xml ./usr/share/man/man1/velmora.1.gz \
         ./usr/share/doc/velmora/copyright ./usr/share/doc/velmora/changelog.gz; do
  grep -q " $f\$" <<<"$files" || { echo "not in the package: $f"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6core6 libpng16-16 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || { echo "no dependency on $lib"; exit 1; }
done
lintian --fail-on error "$deb"
echo "lintian: no error"

#!/usr/bin/env bash
# Installs the build into a temporary folder and checks what lands there: the program,
# the desktop entry, the icons, the AppStream metadata, the project file's type and the
# manual page; the freedesktop validators must accept them. Exit 77 (skipped) when the
# validators are not installed.
#   check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
for tool in desktop-file-validate appstreamcli update-mime-database; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
share="$stage/usr/share"
expect=(
  "$stage/usr/bin/velmora"
  "$stage/usr/bin/velmora-sffmake"
  "$stage/usr/lib/velmora/velmora-window"
  "$share/applications/io.harvend.Velmora.desktop"
  "$share/metainfo/io.harvend.Velmora.metainfo.xml"
  "$share/mime/packages/io.harvend.Velmora.xml"
  "$share/icons/hicolor/scalable/apps/io.harvend.Velmora.svg"
  "$share/man/man1/velmora.1.gz"
)
for size in 16 22 24 32 48 64 128 256; do
  expect+=("$share/icons/hicolor/${size}x${size}/apps/io.harvend.Velmora.png")
done
for f in "${expect[@]}"; do
  [ -e "$f" ] || { echo "missing: ${f#"$stage"}"; exit 1; }
done
desktop-file-validate "$share/applications/io.harvend.Velmora.desktop"
grep -qx 'Exec=velmora %f' "$share/applications/io.harvend.Velmora.desktop"
grep -qx 'MimeType=application/x-velmora-project;' "$share/applications/io.harvend.Velmora.desktop"
# Task bars tie the window (WM_CLASS, the application title) to this entry.
short=$(sed -n 's/^#define VELMORA_VERSION_SHORT "\(.*\)"$/\1/p' "$build/generated/version.h")
grep -qx "StartupWMClass=Harvend Velmora v$short" "$share/applications/io.harvend.Velmora.desktop"
appstreamcli validate --no-net "$share/metainfo/io.harvend.Velmora.metainfo.xml"
# The type database built from the installed file knows .velmp by name and by content.
update-mime-database "$share/mime"
grep -q 'application/x-velmora-project:\*\.velmp' "$share/mime/globs2"
grep -qa 'Velmora' "$share/mime/magic"
# The manual page is well formed.
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$share/man/man1/velmora.1.gz" 2>&1 >/dev/null | (! grep -q 'warning')
fi
# The installed program answers without a display.
version=$(sed -n 's/^#define VELMORA_VERSION "\(.*\)"$/\1/p' "$build/generated/version.h")
env -u DISPLAY -u WAYLAND_DISPLAY "$stage/usr/bin/velmora" --version | grep -qx "Harvend Velmora $version"
# For a window it starts the installed window program (which refuses a platform that does
# not exist, by name).
(env -u DISPLAY -u WAYLAND_DISPLAY "$stage/usr/bin/velmora" -platform no-such-platform 2>&1 || true) |
  grep -q 'no-such-platform'
echo "installed files and validators: ok"

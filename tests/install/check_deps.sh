#!/usr/bin/env bash
# Every program that ./test, scripts/lint and scripts/screenshots start comes from a package
# that scripts/install-deps installs: a fresh machine gets them all from it.
#   check_deps.sh SOURCE_DIR
set -euo pipefail
source=$1
mapfile -t listed < <(sed -n '/^packages=(/,/^)/p' "$source/scripts/install-deps" |
                      sed '1d;$d' | tr -s ' ' '\n' | sed '/^$/d')
failed=0
for program in cmake ninja g++ clang clang++ clang-tidy clang-format xvfb-run pkg-config \
               desktop-file-validate appstreamcli update-mime-database dpkg-shlibdeps lintian file; do
  path=$(command -v "$program") || { echo "$program: not on this machine"; failed=1; continue; }
  package=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1) ||
    { echo "$program: no package owns $path"; failed=1; continue; }
  found=0
  for p in "${listed[@]}"; do [ "$p" = "$package" ] && found=1; done
  # Packages that every Debian system has need not be listed.
  case "$package" in dpkg|coreutils|bash) found=1 ;; esac
  if [ "$found" -eq 0 ]; then
    echo "$program comes from $package, which scripts/install-deps does not install"
    failed=1
  fi
done
exit "$failed"

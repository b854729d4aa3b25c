#!/usr/bin/env bash
# "velmora" with no arguments, as ./run starts it, becomes the editor's window: the launcher
# finds the window program beside itself and hands the process over to it. Run on Qt's
# offscreen platform; the window is ended once it has stayed up for a moment.
#   check_editor_starts.sh BUILD_FOLDER
set -uo pipefail
build=$(cd "$1" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
log="$home/log"
# Started in a folder of its own, where its settings file is read and written.
(cd "$home" && HOME="$home" QT_QPA_PLATFORM=offscreen exec "$build/velmora") >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "velmora ended (status $?) instead of showing its window:"
    cat "$log"
    exit 1
  fi
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
  if [ "$exe" = "$build/velmora-window" ]; then
    # The window program has taken over; it must still be running a moment later.
    sleep 1
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      wait "$pid" 2>/dev/null
      echo "velmora started $exe"
      exit 0
    fi
    wait "$pid"
    echo "the window program ended (status $?):"
    cat "$log"
    exit 1
  fi
  sleep 0.1
done
kill "$pid" 2>/dev/null
echo "velmora did not become the window program within 10 s (it is $exe)"
cat "$log"
exit 1

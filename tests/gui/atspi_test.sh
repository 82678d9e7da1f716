#!/usr/bin/env bash
# The real quorvel on Xvfb, read through the accessibility bus (AT-SPI, in a D-Bus
# session of its own) by tests/gui/atspi_read.py with pyatspi, as a screen reader would.
set -u
quorvel=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_server.sh"
start_x 1024x768x24
export LC_ALL=C
mkdir "$tmp/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$tmp" >"$tmp/bin/xdg-open"
chmod +x "$tmp/bin/xdg-open"
HOME=$tmp XDG_RUNTIME_DIR=$tmp timeout 60 dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PATH="'"$tmp"'/bin:$PATH" "'"$quorvel"'" >"'"$tmp"'/quorvel.log" 2>&1 &
  app=$!
  sleep 2
  /usr/bin/python3 "'"$here"'/atspi_read.py" "'"$tmp"'/opened"
  status=$?
  kill $app 2>/dev/null
  exit $status'
status=$?
[[ $status -eq 0 ]] || cat "$tmp/quorvel.log"
exit $status

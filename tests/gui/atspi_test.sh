#!/usr/bin/env bash
# The real quorvel on Xvfb, read through the accessibility bus (AT-SPI, in a D-Bus
# session of its own) by tests/gui/atspi_read.py with pyatspi, as a screen reader would.
set -u
quorvel=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_server.sh"
. "$here/atspi_session.sh"
start_x 1024x768x24
export LC_ALL=C
mkdir "$tmp/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$tmp" >"$tmp/bin/xdg-open"
chmod +x "$tmp/bin/xdg-open"
atspi_run "$here/atspi_read.py" "$tmp/opened" -- env PATH="$tmp/bin:$PATH" "$quorvel"
status=$?
[[ $status -eq 0 ]] || cat "$tmp/quorvel.log"
exit $status

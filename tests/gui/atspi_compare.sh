#!/usr/bin/env bash
# The real quorvel on Xvfb with a small MSP library made here, searched for its first
# record and read through the accessibility bus by tests/gui/atspi_compare.py, as a
# screen reader would.
set -u
quorvel=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_server.sh"
. "$here/atspi_session.sh"
start_x 1280x900x24
export LC_ALL=C
cat >"$tmp/aromatics.msp" <<'MSP'
Name: Made-up toluene
Num Peaks: 6
39 20
51 10
63 12
65 15
91 999
92 620

Name: Made-up ethylbenzene
Num Peaks: 7
39 10
51 15
65 10
77 80
91 999
105 30
106 310

Name: Made-up benzaldehyde
Num Peaks: 5
50 200
51 420
77 999
105 950
106 900

Name: Made-up xylene
Num Peaks: 6
39 10
51 12
65 9
77 60
91 999
105 250
MSP
atspi_run "$here/atspi_compare.py" -- "$quorvel" "$tmp/aromatics.msp"
status=$?
[[ $status -eq 0 ]] || cat "$tmp/quorvel.log"
exit $status

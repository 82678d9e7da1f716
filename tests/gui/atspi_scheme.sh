#!/usr/bin/env bash
# The real quorvel on Xvfb with a methyl benzoate profile made here, its scheme read
# through the accessibility bus by tests/gui/atspi_scheme.py, as a screen reader would.
set -u
quorvel=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_server.sh"
. "$here/atspi_session.sh"
start_x 1280x900x24
export LC_ALL=C
# Narrow peaks m/1000 wide; broad ones at 105^2/136, 77^2/105, 51^2/77 and the 13C
# partner 78^2/106.
/usr/bin/python3 - "$tmp/methyl-benzoate.jdx" <<'PY'
import math, sys
peaks = [(m, m / 1000, h) for m, h in ((50, 15000), (51, 30000), (74, 5000), (76, 4000),
         (77, 70000), (78, 4500), (105, 100000), (106, 8000), (136, 25000), (137, 2300))]
peaks += [(81.066, 0.45, 1200), (56.467, 0.43, 2000), (33.779, 0.27, 600), (57.396, 0.44, 130)]
sigma = 1 / (2 * math.sqrt(2 * math.log(2)))
with open(sys.argv[1], "w") as f:
    f.write("##TITLE= methyl benzoate-like profile, made for testing\n##JCAMP-DX= 4.24\n"
            "##DATA TYPE= CONTINUOUS MASS SPECTRUM\n##MOLFORM= C8 H8 O2\n##XUNITS= M/Z\n"
            "##YUNITS= COUNTS\n##XYPOINTS= (XY..XY)\n")
    for i in range(60001):
        x = 30 + i * 0.002
        y = sum(h * math.exp(-0.5 * ((x - c) / (w * sigma)) ** 2)
                for c, w, h in peaks if abs(x - c) < 8 * w)
        f.write(f"{x:.3f}, {round(y)}\n")
    f.write("##END=\n")
PY
atspi_run "$here/atspi_scheme.py" -- "$quorvel" "$tmp/methyl-benzoate.jdx"
status=$?
[[ $status -eq 0 ]] || cat "$tmp/quorvel.log"
exit $status

#!/usr/bin/env python3
"""The short script a user would write instead of quorvel-calc: numpy for the search,
Python's formatting for the fields, a sort of the row texts, CR LF records."""
import sys

import numpy as np

mstar, mion = float(sys.argv[1] or 0), float(sys.argv[2] or 0)
m1 = np.arange(int(mstar) + 1, int(mion) + 3, dtype=np.float64)
y = np.sqrt(mstar * m1) + 0.5
m2 = np.trunc(y)
err = np.abs((y - m2) - 0.5)
hit = err < 0.07
rows = [
    f"{e:10.3f}\t{a:10.3f}\t{b:10.3f}\t{a - b:10.3f}\t{b * b / a:10.3f}"
    for e, a, b in zip(err[hit].tolist(), m1[hit].tolist(), m2[hit].tolist())
]
rows.sort()
out = sys.stdout.buffer
for start in range(0, len(rows), 65536):
    out.write("".join(r + "\r\n" for r in rows[start:start + 65536]).encode("ascii"))

#!/usr/bin/env python3
"""The batch a user would script instead of quorvel-calc --batch: numpy_calc.py's search
for every line of a peak list, in one Python process, the rows led by the line's two
texts as quorvel-calc's tab format writes them."""
import sys

import numpy as np

out = sys.stdout.buffer
with open(sys.argv[1]) as lines:
    for line in lines:
        ms, mi = line.split()
        mstar, mion = float(ms), float(mi)
        m1 = np.arange(int(mstar) + 1, int(mion) + 3, dtype=np.float64)
        y = np.sqrt(mstar * m1) + 0.5
        m2 = np.trunc(y)
        err = np.abs((y - m2) - 0.5)
        hit = err < 0.07
        rows = sorted(
            f"{e:10.3f}\t{a:10.3f}\t{b:10.3f}\t{a - b:10.3f}\t{b * b / a:10.3f}"
            for e, a, b in zip(err[hit].tolist(), m1[hit].tolist(), m2[hit].tolist())
        )
        prefix = f"{ms}\t{mi}\t"
        out.write("".join(prefix + r + "\r\n" for r in rows).encode("ascii"))

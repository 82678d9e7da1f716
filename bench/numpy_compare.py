#!/usr/bin/python3
"""Two spectra's plain and weighted cosines the numpy way, on whole m/z (ceil(m - 0.649),
intensities on one m/z summed): the reference quorvel-calc --compare is checked against,
and the peer its speed is set beside. Reads two-column peak lists ("m/z intensity" a
line) or MSP records' peak lines; prints "cosine weighted_cosine" with 9 decimals.
    numpy_compare.py A B [A_POWER B_POWER]"""
import math
import sys

import numpy as np


def peaks(path):
    rows = []
    for line in open(path, encoding="utf-8", errors="replace"):
        parts = line.replace(",", " ").replace(";", " ").split()
        if len(parts) >= 2:
            try:
                rows.append((float(parts[0]), float(parts[1])))
            except ValueError:
                continue
    mz = np.array([r[0] for r in rows])
    intensity = np.array([r[1] for r in rows])
    keep = intensity > 0
    whole = np.ceil(mz[keep] - 0.649)
    bins, index = np.unique(whole, return_inverse=True)
    return bins, np.bincount(index, weights=intensity[keep])


def cosine(a, b, weight):
    (ma, ia), (mb, ib) = a, b
    wa, wb = weight(ma, ia), weight(mb, ib)
    shared, ja, jb = np.intersect1d(ma, mb, return_indices=True)
    return float(np.dot(wa[ja], wb[jb]) / math.sqrt(np.dot(wa, wa) * np.dot(wb, wb)))


if __name__ == "__main__":
    a, b = peaks(sys.argv[1]), peaks(sys.argv[2])
    p, q = (float(sys.argv[3]), float(sys.argv[4])) if len(sys.argv) == 5 else (3.0, 0.6)
    print(f"{cosine(a, b, lambda m, i: i):.9f} "
          f"{cosine(a, b, lambda m, i: m ** p * i ** q):.9f}")

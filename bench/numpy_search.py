#!/usr/bin/python3
"""A library search the numpy way, as a user would write it instead of quorvel-calc
--search: every record of an MSP library read into flat arrays, each peak on its whole
m/z (ceil(m - 0.649), intensities on one m/z summed), then every record scored at once
against the query by the match factor (the same reconstruction quorvel-calc computes:
T1 the squared cosine of sqrt(m I), T2 the mean agreement of neighbouring shared peaks'
ratios of m sqrt(I), MF = 1000 (n1 T1 + n2 T2) / (n1 + n2), at most 999). Prints the best
N as "number<TAB>title<TAB>match factor" lines, best first. Reads the peak lines of every
layout the bench libraries hold (pairs of numbers, any separators, annotations after).
    numpy_search.py LIBRARY.msp QUERY.msp [N]"""
import re
import sys

import numpy as np

NUMBER = re.compile(rb"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def records(path):
    """(title, [(mz, intensity), ...]) of each record."""
    title, peaks, left = None, [], 0
    with open(path, "rb") as f:
        for raw in f:
            line = raw.strip()
            if left > 0 and line:
                # A peak line: its pairs before any quoted annotation.
                numbers = NUMBER.findall(line.split(b'"')[0])
                for k in range(0, len(numbers) - 1, 2):
                    peaks.append((float(numbers[k]), float(numbers[k + 1])))
                    left -= 1
                continue
            key, _, value = line.partition(b":")
            key = key.strip().lower()
            if key in (b"name", b"compound_name"):
                if title is not None:
                    yield title, peaks
                title, peaks, left = value.strip().decode("utf-8", "replace"), [], 0
            elif key == b"num peaks":
                left = int(value)
    if title is not None:
        yield title, peaks


def flat(path):
    titles, ids, mzs, intensities = [], [], [], []
    for n, (title, peaks) in enumerate(records(path)):
        titles.append(title)
        for mz, intensity in peaks:
            if intensity > 0:
                ids.append(n)
                mzs.append(mz)
                intensities.append(intensity)
    ids = np.array(ids, dtype=np.int64)
    whole = np.ceil(np.array(mzs) - 0.649).astype(np.int64)
    # Summed on one whole m/z of a record, ordered by record, then m/z.
    key, inverse = np.unique(ids * (1 << 24) + whole, return_inverse=True)
    summed = np.bincount(inverse, weights=np.array(intensities))
    return titles, key >> 24, (key & ((1 << 24) - 1)).astype(np.float64), summed


def main():
    library, query = sys.argv[1], sys.argv[2]
    top = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    titles, rec, mz, inten = flat(library)
    _, _, qmz, qint = flat(query)
    size = int(max(mz.max(), qmz.max())) + 2
    q = np.zeros(size)
    q[qmz.astype(np.int64)] = qint
    count = len(titles)
    # T1: the squared cosine of sqrt(m I).
    qi = q[mz.astype(np.int64)]
    shared = qi > 0
    dot = np.bincount(rec, weights=np.where(shared, mz * np.sqrt(inten * qi), 0), minlength=count)
    norm_b = np.bincount(rec, weights=mz * inten, minlength=count)
    norm_a = float(np.sum(qmz * qint))
    with np.errstate(divide="ignore", invalid="ignore"):
        t1 = np.where(norm_b > 0, dot * dot / (norm_a * norm_b), 0)
    # T2: over each record's neighbouring shared peaks, min(r, 1/r) of their ratios.
    srec, smz, sb, sa = rec[shared], mz[shared], inten[shared], qi[shared]
    wa, wb = smz * np.sqrt(sa), smz * np.sqrt(sb)
    same = srec[1:] == srec[:-1]
    r = (wa[1:] / wa[:-1]) / (wb[1:] / wb[:-1])
    agree = np.minimum(r, 1 / r)
    n2 = np.bincount(srec[1:][same], minlength=count).astype(np.float64)
    t2sum = np.bincount(srec[1:][same], weights=agree[same], minlength=count)
    n1 = float(len(qmz))
    with np.errstate(divide="ignore", invalid="ignore"):
        t2 = np.where(n2 > 0, t2sum / n2, 0)
        mf = np.minimum(999.0, 1000 * (n1 * t1 + n2 * t2) / (n1 + n2))
    mf = np.nan_to_num(mf)
    best = np.lexsort((np.arange(count), -mf))[:top]
    for n in best:
        print(f"{n + 1}\t{titles[n]}\t{mf[n]:.1f}")


if __name__ == "__main__":
    main()

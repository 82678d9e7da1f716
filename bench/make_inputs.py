#!/usr/bin/env python3
"""Writes the spectrum benchmarks' inputs: an MSP library of N spectra of about 100 peaks
each, or a JCAMP-DX file of N NTUPLES pages of about 100 peaks each. The spectra are
random but fixed by the seed.
    make_inputs.py msp N FILE
    make_inputs.py jcamp N FILE"""
import random
import sys

kind, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random(20261216)


def peaks():
    n = rng.randint(90, 110)
    masses = sorted(rng.sample(range(15, 600), n))
    return [(m, rng.randint(1, 999)) for m in masses]


with open(path, "w", newline="\n") as f:
    if kind == "msp":
        for i in range(count):
            ps = peaks()
            lines = [f"Name: Compound {i + 1}", f"Formula: C{rng.randint(1, 40)}H{rng.randint(1, 80)}O",
                     f"MW: {ps[-1][0]}", f"Num Peaks: {len(ps)}"]
            lines += [f"{m} {y}" for m, y in ps]
            f.write("\n".join(lines) + "\n\n")
    elif kind == "jcamp":
        f.write("##TITLE= a long GC-MS run\n##JCAMP-DX= 5.00\n##DATA TYPE= MASS SPECTRUM\n"
                "##NTUPLES= MASS SPECTRUM\n##VAR_NAME= MASS, INTENSITY, RETENTION TIME\n"
                "##SYMBOL= X, Y, T\n##VAR_TYPE= INDEPENDENT, DEPENDENT, INDEPENDENT\n"
                "##VAR_FORM= AFFN, AFFN, AFFN\n##VAR_DIM= , , \n"
                "##UNITS= M/Z, RELATIVE ABUNDANCE, SECONDS\n##FIRST= , , 0\n"
                "##LAST= , , 0\n")
        for i in range(count):
            ps = peaks()
            f.write(f"##PAGE= T= {i}\n##NPOINTS= {len(ps)}\n##DATA TABLE= (XY..XY), PEAKS\n")
            for j in range(0, len(ps), 5):
                f.write(" ".join(f"{m},{y}" for m, y in ps[j:j + 5]) + "\n")
        f.write("##END NTUPLES= MASS SPECTRUM\n##END=\n")

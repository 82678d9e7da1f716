#!/usr/bin/env python3
"""Writes the continuous test spectra: one synthetic profile (toluene-like peaks at 91, 65
and 39, a broad metastable peak at m* = 65*65/91 = 46.43, and a broad doubly charged ion at
45.5 beside its partner 91) as an AFFN table and as the same ordinates compressed with
SQZ, DIF and DUP, with the Y check at every line. Run from this folder."""
import math

FIRST, LAST, STEP = 30.0, 100.0, 0.05
N = round((LAST - FIRST) / STEP) + 1


def profile():
    peaks = [(91.0, 0.04, 10000), (65.0, 0.04, 4000), (39.0, 0.04, 2000), (92.0, 0.04, 800),
             (46.43, 0.25, 150), (45.5, 0.25, 120)]
    ys = []
    for i in range(N):
        x = FIRST + i * STEP
        y = sum(h * math.exp(-0.5 * ((x - c) / s) ** 2) for c, s, h in peaks)
        ys.append(int(round(y)))
    return ys


def header(title, extra=""):
    return (f"##TITLE= {title}\n##JCAMP-DX= 4.24\n##DATA TYPE= CONTINUOUS MASS SPECTRUM\n"
            f"##MOLFORM= C7 H8\n##XUNITS= M/Z\n##YUNITS= COUNTS\n##XFACTOR= 0.05\n"
            f"##YFACTOR= 1\n##FIRSTX= {FIRST}\n##LASTX= {LAST}\n##NPOINTS= {N}\n{extra}")


SQZ = "@ABCDEFGHI"
SQZ_NEG = "@abcdefghi"
DIF = "%JKLMNOPQR"
DIF_NEG = "%jklmnopqr"
DUP = "STUVWXYZs"


def compress(value, pos, neg):
    text = str(abs(value))
    lead = (pos if value >= 0 else neg)[int(text[0])]
    return lead + text[1:]


def dup(count):
    text = str(count)
    return DUP[int(text[0]) - 1] + text[1:]


def difdup_lines(ys, per_line=10):
    lines = []
    i = 0
    while i < len(ys):
        chunk = ys[i:i + per_line]
        items = [compress(chunk[0], SQZ, SQZ_NEG)]
        difs = [b - a for a, b in zip(chunk, chunk[1:])]
        j = 0
        while j < len(difs):
            k = j
            while k + 1 < len(difs) and difs[k + 1] == difs[j]:
                k += 1
            items.append(compress(difs[j], DIF, DIF_NEG))
            if k > j:
                items.append(dup(k - j + 1))
            j = k + 1
        x = round((FIRST + i * STEP) / 0.05)
        lines.append(f"{x}{''.join(items)}")
        # The next line starts with the last ordinate again: the Y check.
        i += per_line - 1 if len(chunk) == per_line else per_line
    return lines


def affn_lines(ys, per_line=8):
    lines = []
    for i in range(0, len(ys), per_line):
        x = round((FIRST + i * STEP) / 0.05)
        lines.append(f"{x} " + " ".join(str(y) for y in ys[i:i + per_line]))
    return lines


ys = profile()
with open("profile-affn.jdx", "w", newline="\n") as f:
    f.write(header("Synthetic profile, AFFN") + "##XYDATA= (X++(Y..Y))\n")
    f.write("\n".join(affn_lines(ys)) + "\n##END=\n")
with open("profile-sqz-dif-dup.jdx", "w", newline="\n") as f:
    f.write(header("Synthetic profile, SQZ DIF DUP") + "##XYDATA= (X++(Y..Y))\n")
    f.write("\n".join(difdup_lines(ys)) + "\n##END=\n")

#!/usr/bin/env python3
"""Writes the spectrum benchmarks' inputs: an MSP library of N spectra of about 100 peaks
each, or a JCAMP-DX file of N NTUPLES pages of about 100 peaks each. The spectra are
random but fixed by the seed.
    make_inputs.py msp N FILE
    make_inputs.py jcamp N FILE
The two kinds below write N library records as a NIST export has them: Name, Formula,
MW, "CAS#: ...;  NIST#: ..." on one line, DB#, Comments and Num Peaks, then about 100
peaks in ascending m/z with intensities 1 to 999 and the base peak at 999, and a blank
line after each record.
    make_inputs.py msp-layout LAYOUT ENDS N FILE
        every record with one peak layout, and one line end, ENDS: lf or crlf. LAYOUT is
        blank ("41 100", a pair a line), tab ("41<TAB>100"), semicolon ("41 100; 43 999;
        ...;", five pairs a line), aligned ("   41   100", right-aligned columns),
        brackets ("(41,100) (43,999) ...", five a line), colons ("41:100 43:999 ...",
        five a line), one-line (every pair of the record on one TAB-separated line) or
        annotated ("41 100 \"C3H5+\"", a quoted annotation after each pair). The spectra are the same for every LAYOUT and ENDS, so
        that the files differ only in how they are written.
    make_inputs.py msp-mixed N FILE
        libraries collected into one file: runs of records (from one record to a thousand)
        each in a layout and line end of its own, about seven records in ten with CR LF.
    make_inputs.py profile N FILE
        a magnetic-sector profile of N points as a JCAMP-DX XYPOINTS table ("x, y" a line,
        with CR LF, as instruments on Windows export them), 0.0005 apart from m/z 30: a peak at every whole mass
        m/1000 wide, and broad peaks (0.3 to 0.6 wide) at the m* of 40 random pairs of
        them."""
import random
import sys

LAYOUTS = ("blank", "tab", "semicolon", "aligned", "brackets", "colons", "one-line", "annotated")
ENDS = {"lf": "\n", "crlf": "\r\n"}

kind = sys.argv[1] if len(sys.argv) > 1 else ""
if kind == "msp-layout" and len(sys.argv) == 6 and sys.argv[2] in LAYOUTS and sys.argv[3] in ENDS:
    layout, ends, count, path = sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
elif kind in ("msp", "jcamp", "msp-mixed", "profile") and len(sys.argv) == 4:
    count, path = int(sys.argv[2]), sys.argv[3]
else:
    sys.exit(__doc__)
rng = random.Random(20261216)


def peaks(r=rng):
    n = r.randint(90, 110)
    masses = sorted(r.sample(range(15, 600), n))
    return [(m, r.randint(1, 999)) for m in masses]


STEMS = ("Benzene", "Phenol", "Pyridine", "Naphthalene", "Cyclohexane", "Butanoic acid",
         "Propanal", "Octane", "Furan", "Benzoic acid", "Indole", "Thiophene")
GROUPS = ("methyl", "ethyl", "chloro", "bromo", "hydroxy", "amino", "nitro", "methoxy")
SOURCES = ("university laboratory", "forensic laboratory", "environmental agency",
           "flavour and fragrance collection", "industrial QC laboratory")


def library_record(r, number):
    """The lines of one record, without line ends, as (header lines, peaks)."""
    ps = peaks(r)
    base = max(range(len(ps)), key=lambda k: ps[k][1])
    ps[base] = (ps[base][0], 999)
    a, b = r.randint(1, 6), r.randint(1, 6)
    name = r.choice((f"{r.choice(STEMS)}, {a}-{r.choice(GROUPS)}-",
                     f"{r.choice(STEMS)}, {min(a, b)},{max(a, b) + 1}-di{r.choice(GROUPS)}-",
                     f"{r.choice(STEMS)}, {a}-{r.choice(GROUPS)}-{b}-{r.choice(GROUPS)}-, (E)-"))
    formula = f"C{r.randint(1, 40)}H{r.randint(1, 80)}" + r.choice(("", "O", "O2", "N", "NO2", "Cl", "Br", "S"))
    header = [f"Name: {name}", f"Formula: {formula}", f"MW: {ps[-1][0]}",
              f"CAS#: {r.randint(50, 999999)}-{r.randint(10, 99)}-{r.randint(0, 9)};"
              f"  NIST#: {r.randint(1, 400000)}",
              f"DB#: {number}",
              f"Comments: EI, 70 eV; {r.choice(SOURCES)}, {r.randint(1975, 2024)}",
              f"Num Peaks: {len(ps)}"]
    return header, ps


ANNOTATIONS = ("C3H5+", "C7H7+, tropylium", "M-CH3; p", "?")


def peak_lines(ps, layout):
    if layout == "blank":
        return [f"{m} {y}" for m, y in ps]
    if layout == "tab":
        return [f"{m}\t{y}" for m, y in ps]
    if layout == "aligned":  # right-aligned columns, leading blanks
        return [f"{m:>5} {y:>5}" for m, y in ps]
    if layout == "brackets":  # the old NIST and AMDIS layout, five pairs a line
        return [" ".join(f"({m},{y})" for m, y in ps[j:j + 5]) for j in range(0, len(ps), 5)]
    if layout == "colons":  # Golm's m/z:intensity, five pairs a line
        return [" ".join(f"{m}:{y}" for m, y in ps[j:j + 5]) for j in range(0, len(ps), 5)]
    if layout == "one-line":  # every pair on one TAB-separated line
        return ["\t".join(f"{m}\t{y}" for m, y in ps)]
    if layout == "annotated":  # a quoted annotation after the intensity
        return [f"{m} {y} \"{ANNOTATIONS[m % len(ANNOTATIONS)]}\"" for m, y in ps]
    return ["; ".join(f"{m} {y}" for m, y in ps[j:j + 5]) + ";" for j in range(0, len(ps), 5)]


def write_record(f, r, number, layout, eol):
    header, ps = library_record(r, number)
    f.write(eol.join(header + peak_lines(ps, layout)) + eol + eol)


with open(path, "w", newline="\n") as f:
    if kind == "profile":
        import math
        r = random.Random(20261220)
        step, first = 0.0005, 30.0
        last = first + step * (count - 1)
        narrow = {m: r.randint(100, 100000) for m in range(30, int(last) + 1)}
        broad = []
        while len(broad) < 40:
            m1, m2 = sorted(r.sample(range(60, int(last) + 1), 2), reverse=True)
            mstar = m2 * m2 / m1
            if mstar > first + 1:
                broad.append((mstar, r.uniform(0.3, 0.6), r.randint(50, 2000)))
        sigma = 1 / (2 * math.sqrt(2 * math.log(2)))
        f.write("##TITLE= a magnetic-sector profile, made for the benchmarks\r\n"
                "##JCAMP-DX= 4.24\r\n##DATA TYPE= CONTINUOUS MASS SPECTRUM\r\n"
                "##XUNITS= M/Z\r\n##YUNITS= COUNTS\r\n"
                f"##NPOINTS= {count}\r\n##XYPOINTS= (XY..XY)\r\n")
        lines = []
        for i in range(count):
            x = first + i * step
            m = round(x)
            w = m / 1000
            y = narrow.get(m, 0) * math.exp(-0.5 * ((x - m) / (w * sigma)) ** 2) if abs(x - m) < 8 * w else 0
            for c, bw, h in broad:
                if abs(x - c) < 4 * bw:
                    y += h * math.exp(-0.5 * ((x - c) / (bw * sigma)) ** 2)
            lines.append(f"{x:.4f}, {round(y)}")
            if len(lines) == 10000:
                f.write("\r\n".join(lines) + "\r\n")
                lines = []
        if lines:
            f.write("\r\n".join(lines) + "\r\n")
        f.write("##END=\r\n")
    elif kind == "msp":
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
    elif kind == "msp-layout":
        r = random.Random(20261217)
        for i in range(count):
            write_record(f, r, i + 1, layout, ENDS[ends])
    elif kind == "msp-mixed":
        r = random.Random(20261218)
        # The runs' lengths, layouts and line ends come from a generator of their own, so
        # that a change to how the runs fall leaves the spectra as they are.
        runs = random.Random(20261219)
        i = 0
        while i < count:
            length = min(runs.choice((1, 1, 2, 3, 10, 100, 1000)), count - i)
            layout = runs.choice(LAYOUTS)
            eol = "\r\n" if runs.random() < 0.7 else "\n"
            for _ in range(length):
                i += 1
                write_record(f, r, i, layout, eol)

#!/usr/bin/env python3
"""quorvel-calc --peaks and --search of large MSP libraries, which they read in parts side
by side: each library read from its file must give byte for byte what the same bytes read
from a pipe (one reading from start to end) give, output, messages and status, in every
format; the best hits of a search are also those of bench/numpy_search.py, which scores
every record, whatever the search leaves uncompared as below the best merged so far. The
libraries are made here, a few MB each, in the shapes that decide where a part may start:
records with and without blank lines between them, line ends of every kind, refused
records and warnings, records whose name comes after other fields (with and without blank
lines between them), a run of records with no "Name:" line, and a huge record."""
import os
import random
import re
import shutil
import subprocess
import tempfile

from calc_checks import CALC, ENV, check, report

HERE = os.path.dirname(os.path.abspath(__file__))
NUMPY_SEARCH = os.path.join(HERE, "..", "..", "bench", "numpy_search.py")

# A library is read in parts from about this size on; each made here is larger.
SIZE = 9 << 20


def record(rng, n, ends, blank=True, name_first=True, kind="plain"):
    peaks = sorted(rng.sample(range(15, 600), rng.randint(1, 60)))
    lines = []
    fields = [f"Formula: C{rng.randint(1, 30)}H{rng.randint(1, 60)}O", f"MW: {rng.randint(50, 600)}"]
    name = f"Name: compound {n}"
    lines += [name] + fields if name_first else fields + [name]
    count = len(peaks)
    if kind == "miscount":
        count += 1  # a warning: the count does not match
    lines.append(f"Num Peaks: {count}")
    pairs = [f"{mz} {rng.randint(1, 999)}" for mz in peaks]
    if kind == "bad":
        pairs[len(pairs) // 2] = "55 abc"  # a refused record
    if kind == "one-line":
        lines.append("; ".join(pairs) + ";")
    else:
        lines += pairs
    if blank:
        lines.append("")
    return ends.join(lines) + ends


def library(rng, shape):
    parts = []
    size = 0
    n = 0
    while size < SIZE:
        n += 1
        if shape == "mixed":
            ends = rng.choice(["\n", "\r\n", "\r"])
            kind = rng.choice(["plain"] * 30 + ["bad", "miscount", "one-line"])
            text = record(rng, n, ends, blank=rng.random() < 0.7, name_first=rng.random() < 0.9,
                          kind=kind)
        elif shape == "no-blank":
            text = record(rng, n, "\n", blank=False)
        elif shape == "name-later":
            text = record(rng, n, "\r\n", name_first=False)
        elif shape == "name-later-no-blank":
            # Records run together, their names after other fields from 2 MB on: a part
            # that starts at a name leaves those fields to the part before.
            text = record(rng, n, "\n", blank=False, name_first=size < 2 << 20)
        elif shape == "no-name":
            # Named records, then five MB of records named by COMPOUND_NAME with no blank
            # line between them, where no part can start, then named ones again.
            plain = size < 2 << 20 or size > 7 << 20
            text = record(rng, n, "\n", blank=plain)
            if not plain:
                text = text.replace("Name: ", "COMPOUND_NAME: ", 1)
        else:  # a huge record among plain ones
            text = record(rng, n, "\n")
            if n == 2000:
                text = "Name: huge\nNum Peaks: 400000\n" + "".join(
                    f"{10 + i * 0.001:.3f} {i % 997 + 1}\n" for i in range(400000)) + "\n"
        parts.append(text)
        size += len(text)
    # Comments and a byte-order mark before the first record, which the format is told past.
    return ("\ufeff# made for testing\n\n" + "".join(parts)).encode("utf-8")


def run(args, stdin=None, cores=None):
    """quorvel-calc with `args`, on the given cores (taskset) where `cores` is given."""
    pin = ["taskset", "-c", ",".join(map(str, cores))] if cores else []
    done = subprocess.run([*pin, CALC, *args], input=stdin, capture_output=True, env=ENV)
    return done.stdout, done.stderr, done.returncode


# On up to three cores the text is made as it is written, on more the workers make it
# ahead: where the machine has more, the first library is read on two of them as well.
allowed = sorted(os.sched_getaffinity(0))
two_cores = allowed[:2] if len(allowed) > 2 and shutil.which("taskset") else None


rng = random.Random(7)
with tempfile.TemporaryDirectory() as tmp:
    for shape in ["mixed", "no-blank", "name-later", "name-later-no-blank", "no-name", "huge"]:
        path = os.path.join(tmp, f"{shape}.msp")
        data = library(rng, shape)
        with open(path, "wb") as file:
            file.write(data)
        for form in ["tab", "csv", "json"] if shape == "mixed" else ["tab"]:
            piped = run(["--peaks", "/dev/stdin", "--format", form], stdin=data)
            # The messages name the file as it was given.
            piped = (piped[0], piped[1].replace(b"/dev/stdin", path.encode()), piped[2])
            for cores in [None, two_cores] if shape == "mixed" and two_cores else [None]:
                whole = run(["--peaks", path, "--format", form], cores=cores)
                on = " on two cores" if cores else ""
                check(f"{shape} {form}{on}: status and messages", whole[1:], piped[1:])
                check(f"{shape} {form}{on}: output", (len(whole[0]), whole[0] == piped[0]),
                      (len(piped[0]), True))
        if shape == "mixed":
            check("mixed: refusals and warnings said", (b"abc" in whole[1], b"warning:" in whole[1]),
                  (True, True))
        # A search for a record of the library, its intensities jittered: many records
        # score close to one another below it, where the pruning of the search decides.
        query = os.path.join(tmp, f"{shape}-query.msp")
        after = re.split(r"Name: compound 1500[\r\n]", data.decode())[1]
        pairs = [line.split() for line in after.split("Num Peaks:")[1].splitlines()[1:]
                 if line and line[0].isdigit()]
        pairs = [(p[0], max(1, round(int(p[1].rstrip(";")) * rng.uniform(0.7, 1.3))))
                 for p in pairs[:40] if len(p) == 2]
        with open(query, "w") as file:
            file.write(f"Name: query\nNum Peaks: {len(pairs)}\n" +
                       "".join(f"{mz} {intensity}\n" for mz, intensity in pairs))
        searched = run(["--search", path, "--spectrum", query, "--top", "25"])
        piped = run(["--search", "/dev/stdin", "--spectrum", query, "--top", "25"], stdin=data)
        piped = (piped[0], piped[1].replace(b"/dev/stdin", path.encode()), piped[2])
        check(f"{shape} search: as one reading gives it", searched, piped)
        if shape == "no-blank":
            numpy = subprocess.run(["/usr/bin/python3", NUMPY_SEARCH, path, query, "25"],
                                   capture_output=True, text=True).stdout
            theirs = [(int(f[0]), f[2]) for f in (l.split("\t") for l in numpy.splitlines())]
            ours = [(int(f[1]), f[5])
                    for f in (l.split("\t") for l in searched[0].decode().splitlines())]
            check("no-blank search: numpy's best 25 and their match factors",
                  (len(theirs), theirs), (25, ours))

report("reading in parts")

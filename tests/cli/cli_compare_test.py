#!/usr/bin/env python3
"""quorvel-calc comparing spectra: --compare against hand values and the numpy reference
in bench/ (to 1e-6), the peaks left out, and --search putting the record a jittered query
came from first, with the usage errors. The spectra are written here."""
import json
import os
import random
import subprocess
import tempfile

from calc_checks import check, check_usage_errors, report, run

HERE = os.path.dirname(os.path.abspath(__file__))
NUMPY = os.path.join(HERE, "..", "..", "bench", "numpy_compare.py")


def write(path, peaks):
    with open(path, "w") as f:
        f.write("".join(f"{m} {i}\n" for m, i in peaks))


with tempfile.TemporaryDirectory() as tmp:
    a, b, c = (os.path.join(tmp, n) for n in ("a.txt", "b.txt", "c.txt"))
    write(a, [(41, 100), (43, 999), (55, 640), (57, 300), (71, 120), (105, 300)])
    write(b, [(41, 120), (43, 999), (55, 600), (69, 200), (105, 250), (106, 40)])
    # Two centroids on one whole m/z are summed: 42.8 and 43.1 count at 43.
    write(c, [(41, 90), (42.8, 500), (43.1, 480), (55, 700), (91, 50)])
    for first, second in ((a, b), (a, c), (b, c)):
        out, err, status = run("--compare", first, second, "--format", "json")
        doc = json.loads(out) if out else {}
        reference = subprocess.run(["/usr/bin/python3", NUMPY, first, second],
                                   capture_output=True, text=True).stdout.split()
        name = f"{os.path.basename(first)} against {os.path.basename(second)}"
        check(f"compare {name}: the cosines of the numpy reference, to 1e-6",
              (status, len(reference)) + tuple(
                  abs(doc.get(k, -1) - float(r)) <= 1e-6
                  for k, r in zip(("cosine", "weighted_cosine"), reference)),
              (0, 2, True, True))
    # By hand: shared 41, 43, 55, 105; 1469001 / sqrt(1612001 * 1476501) = 0.952188.
    doc = json.loads(run("--compare", a, b, "--format", "json")[0])
    check("compare json: its members", sorted(doc),
          ["accurate", "cosine", "left_out", "match_factor", "modified_cosine",
           "reverse_match_factor", "shared", "weighted_cosine"])
    check("compare json: the cosine by hand and the shared peaks",
          (doc["cosine"], doc["shared"]),
          (0.952188, [[41, 41, 100, 120], [43, 43, 999, 999], [55, 55, 640, 600],
                      [105, 105, 300, 250]]))
    self_doc = json.loads(run("--compare", a, a, "--format", "json")[0])
    check("compare: a spectrum against itself",
          [self_doc[k] for k in ("cosine", "weighted_cosine", "match_factor",
                                 "reverse_match_factor", "modified_cosine")],
          [1.0, 1.0, 999.0, 999.0, 1.0])
    out = run("--compare", a, b, "--format", "csv")[0]
    check("compare csv: the scores, then the shared peaks",
          out.split("\n\n")[0].splitlines()[0] if out else "",
          "cosine,weighted_cosine,match_factor,reverse_match_factor,modified_cosine")
    # A profile's broad peak and a doubly charged one at 39.5 (with 79) are left out.
    profile = os.path.join(tmp, "profile.jdx")
    with open(profile, "w") as f:
        import math
        peaks = [(39.5, 0.04, 3000.0), (46.43, 0.42, 2000.0), (65, 0.065, 40000.0),
                 (79, 0.079, 20000.0), (91, 0.091, 100000.0)]
        sigma = 1 / (2 * math.sqrt(2 * math.log(2)))
        f.write("##TITLE= toluene-like profile, made for testing\n##JCAMP-DX= 4.24\n"
                "##DATA TYPE= CONTINUOUS MASS SPECTRUM\n##XUNITS= M/Z\n##YUNITS= COUNTS\n"
                "##XYPOINTS= (XY..XY)\n")
        for i in range(40001):
            x = 30 + i * 0.002
            y = sum(h * math.exp(-0.5 * ((x - p) / (w * sigma)) ** 2) for p, w, h in peaks)
            f.write(f"{x:.3f}, {round(y)}\n")
        f.write("##END=\n")
    sticks = os.path.join(tmp, "sticks.txt")
    write(sticks, [(65, 400), (79, 200), (91, 1000)])
    doc = json.loads(run("--compare", profile, sticks, "--format", "json")[0])
    check("compare: a profile through its peaks, the m* and the dication left out",
          (abs(doc["cosine"] - 1) < 1e-4, sorted((round(p["mz"], 1), p["why"], p["spectrum"])
                                                  for p in doc["left_out"])),
          (True, [(39.5, "doubly charged", "a"), (46.4, "metastable", "a")]))

    # --search: a library of 400 records of random peaks; each query is a record with
    # its intensities jittered by up to 30 %, its peaks under 5 % dropped and noise added.
    r = random.Random(7)
    library = os.path.join(tmp, "library.msp")
    records = []
    with open(library, "w") as f:
        for n in range(1, 401):
            ps = sorted({r.randint(30, 300): r.randint(1, 999) for _ in range(r.randint(8, 60))}.items())
            records.append(ps)
            f.write(f"Name: Compound {n}\nNum Peaks: {len(ps)}\n")
            f.write("".join(f"{m} {i}\n" for m, i in ps) + "\n")
            if n == 200:
                f.write("Name: refused\nNum Peaks: 1\n41 abc\n\n")
    for target in (1, 57, 200, 399):
        base = max(i for _, i in records[target - 1])
        query = [(m, round(i * r.uniform(0.7, 1.3))) for m, i in records[target - 1]
                 if i >= 0.05 * base]
        query += [(r.randint(30, 300) + 0.0, r.randint(1, 30)) for _ in range(5)]
        path = os.path.join(tmp, f"query{target}.txt")
        write(path, sorted(query))
        out, err, status = run("--search", library, "--spectrum", path, "--top", "3",
                               "--format", "json")
        hits = json.loads(out) if out else []
        index = target if target <= 200 else target + 1  # the refused record counts
        check(f"search: the record query {target} came from first",
              ([h["index"] for h in hits][:1], len(hits), status, "library.msp:" in err),
              ([index], 3, 1, True))
    out, err, status = run("--search", library, "--spectrum", os.path.join(tmp, "query57.txt"),
                           "--score", "cosine", "--top", "1")
    check("search tab: a record, by the cosine", (len(out.splitlines()), out.split("\t")[:3]),
          (1, ["1", "57", "Compound 57"]))
    empty = os.path.join(tmp, "empty.msp")
    with open(empty, "w") as f:
        f.write("Name: nothing\nNum Peaks: 1\n41 abc\n\n")
    out, err, status = run("--search", empty, "--spectrum", a)
    check("search: a library that holds nothing readable", (out, status, "no spectrum" in err),
          ("", 1, True))
    check("compare: an index out of range", run("--compare", a, library, "--index-b", "999")[2], 1)

check_usage_errors((["--search", "x.msp", "--spectrum", "q.txt", "--top", "0"],
                    ["--search", "x.msp", "--spectrum", "q.txt", "--score", "best"],
                    ["--compare", "a", "b", "--mz-tolerance", "-0.1"],
                    ["--compare", "a", "b", "--weights", "3"],
                    ["--search", "x.msp"],
                    ["--top", "3", "356.58", "386"],
                    ["--index-b", "2", "356.58", "386"]))
report("compare")

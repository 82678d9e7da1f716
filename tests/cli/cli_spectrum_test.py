#!/usr/bin/env python3
"""quorvel-calc with spectrum files: --peaks in each format, the rows of --spectrum with the
intensities of M1 and M2, --transitions and --candidates, and their messages, byte for byte
where it matters and read back with csv and json."""
import csv
import io
import json
import os
import resource
import subprocess
import sys
import tempfile

import calc_checks
from calc_checks import CALC, ENV, check, report

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "spectra")


def run(*args, cwd=DATA, **options):
    return calc_checks.run(*args, cwd=cwd, **options)


# --peaks: a JCAMP-DX peak table, a compressed profile and an MSP library.
out, err, status = run("--peaks", "peak-table-pairs-a-line.jdx", "--format", "json")
check("peaks json of a peak table", json.loads(out), [{
    "index": 1, "title": "Cholesterol, made for testing", "formula": "C27H46O", "mion": 386,
    "points": [[43, 999], [55, 640], [105, 300], [145, 250], [213, 120], [275, 180],
               [301, 200], [353, 90], [371, 260], [386, 420]]}])
check("peaks json status", (err, status), ("", 0))
out = run("--peaks", "profile-sqz-dif-dup.jdx", "--format", "json")[0]
doc = json.loads(out)
points = doc[0]["points"]
check("compressed profile: count, ends", (len(points), points[0], points[-1]),
      (1401, [30, 0], [100, 0]))
check("compressed profile: the top at 91", max(points, key=lambda p: p[1]), [91, 10000])
check("compressed profile: x from FIRSTX and LASTX", points[1][0], 30.05)
out = run("--peaks", "nist-crlf-no-last-end.msp")[0]
check("peaks tab of an MSP library", out,
      "1\tFirst compound\tC2H6O\t46\t31\t999\r\n1\tFirst compound\tC2H6O\t46\t45\t510\r\n"
      "1\tFirst compound\tC2H6O\t46\t46\t220\r\n2\tSecond compound\t\t\t43\t999\r\n"
      "2\tSecond compound\t\t\t58\t120\r\n")
out = run("--peaks", "golm-mz-int.msp", "--format", "csv")[0]
check("peaks csv quotes a title with a comma", out.splitlines()[:2],
      ["index,title,formula,mion,mz,intensity", '1,"golm style 986,12",,,70,10'])
# Numbers are written the same whether a run of points (128) holds only small whole
# numbers (written from their digits) or also others: 10000 and a fraction in the second
# run, -0 alone in the third.
odd = {10: "0", 150: "10000", 200: "0.25", 270: "-0", 299: "9999"}
with tempfile.TemporaryDirectory() as tmp:
    runs = os.path.join(tmp, "runs.msp")
    with open(runs, "w") as f:
        f.write("Name: runs\nNum Peaks: 300\n" + "".join(
            f"{i} {odd.get(i, str(i * 37 % 10000))}\n" for i in range(1, 301)))
    check("peaks: small whole numbers and others", run("--peaks", runs), (
        "".join(f"1\truns\t\t\t{i}\t{odd.get(i, str(i * 37 % 10000))}\r\n"
                for i in range(1, 301)), "", 0))
check("peaks csv read back", [r["mz"] for r in csv.DictReader(io.StringIO(out))],
      ["70", "73", "74", "75", "147", "175"])
out, err, status = run("--peaks", "bad-lines.msp", "--format", "json")
check("peaks: refused spectra are reported and the good one given",
      ([s["index"] for s in json.loads(out)], err.splitlines(), status),
      ([4], ["quorvel-calc: bad-lines.msp:3: '41 100 43' is not a list of pairs: a m/z lacks "
             "its intensity.",
             "quorvel-calc: bad-lines.msp:8: 'forty-three 999' is neither a peak line nor a field.",
             "quorvel-calc: bad-lines.msp:10: the spectrum has no peaks."], 1))
check("peaks of prose", run("--peaks", "prose.txt")[1:],
      ("quorvel-calc: prose.txt:1: not a spectrum file: expected JCAMP-DX (##TITLE=), MSP "
       "(Name:, Num Peaks:), a MassBank record or two columns of numbers.\n", 1))
check("peaks of a binary file", run("--peaks", "binary.bin")[1:],
      ("quorvel-calc: binary.bin:1: not a spectrum file: it holds binary data.\n", 1))
check("peaks of a directory", run("--peaks", ".")[1:],
      ("quorvel-calc: Cannot read .: Is a directory.\n", 1))
check("peaks of a missing file", run("--peaks", "missing.jdx")[1:],
      ("quorvel-calc: Cannot open file missing.jdx: No such file or directory.\n", 1))

# Memory follows the points read, not the spectra in flight: eight blocks of 2^21 points
# each, from a file of a few hundred bytes, within a bound that eight held at once exceed.
with tempfile.TemporaryDirectory() as tmp:
    dups = os.path.join(tmp, "dups.jdx")
    with open(dups, "w") as f:
        f.write("##TITLE= a DUP count of 2^21\n##DATA TYPE= CONTINUOUS MASS SPECTRUM\n"
                "##FIRSTX= 1\n##LASTX= 2\n##XYDATA= (X++(Y..Y))\n1 @T097152\n##END=\n" * 8)
    # The sanitizers' build keeps freed memory a while; it is told not to.
    env = dict(ENV, ASAN_OPTIONS=ENV.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0")
    done = subprocess.run([CALC, "--peaks", dups], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, env=env)
    peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    check("peaks of huge spectra: status", (done.stderr, done.returncode), (b"", 0))
    check(f"peaks of huge spectra within 200 MB (took {peak_mb:.0f} MB)", peak_mb < 200, True)

# --spectrum: the rows with the intensities of M1 and M2; M+ from the spectrum.
ROWS = ["     0.002\t   386.000\t   371.000\t    15.000\t   356.583",
        "     0.036\t   384.000\t   370.000\t    14.000\t   356.510",
        "     0.042\t   388.000\t   372.000\t    16.000\t   356.660"]
out, err, status = run("--spectrum", "peak-table-pairs-a-line.jdx", "356.58")
check("spectrum rows", (out, err, status),
      (ROWS[0] + "\t42.0\t26.0\r\n" + ROWS[1] + "\t\t\r\n" + ROWS[2] + "\t\t\r\n", "", 0))
out = run("--spectrum", "peak-table-pairs-a-line.jdx", "--losses", "356.58", "386")[0]
check("spectrum rows with losses", out.splitlines()[0], ROWS[0] + "\t42.0\t26.0\tCH3")
out = run("--spectrum", "peak-table-pairs-a-line.jdx", "--format", "csv", "356.58")[0]
check("spectrum csv", out.splitlines()[:2],
      ["mstar,mion,error,m1,m2,loss,mstar_pair,m1_intensity,m2_intensity",
       "356.58,386,0.002,386.000,371.000,15.000,356.583,42.0,26.0"])
doc = json.loads(run("--spectrum", "peak-table-pairs-a-line.jdx", "--format", "json",
                     "356.58")[0])
check("spectrum json", [(r["m1_intensity"], r["m2_intensity"]) for r in doc[0]["rows"]],
      [(42.0, 26.0), (None, None), (None, None)])
de = dict(ENV, LC_ALL="de_DE.UTF-8")
out = run("--spectrum", "peak-table-pairs-a-line.jdx", "356,58", env=de)[0]
check("spectrum rows in the locale's notation", out.splitlines()[0],
      ROWS[0].replace(".", ",") + "\t42,0\t26,0")
out = run("--spectrum", "peak-table-pairs-a-line.jdx", "--batch", "-",
          stdin=b"356.58\n356.58 385\n")[0].splitlines()
check("spectrum batch: M+ from the spectrum where a line has none",
      [line.split("\t")[:2] + line.split("\t")[-2:] for line in out],
      [["356.58", "386", "42.0", "26.0"], ["356.58", "386", "", ""], ["356.58", "386", "", ""],
       ["356.58", "385", "42.0", "26.0"], ["356.58", "385", "", ""]])
check("spectrum without M+ needs MION",
      run("--spectrum", "tab-with-header.txt", "40")[1:],
      ("quorvel-calc: spectrum 1 of tab-with-header.txt gives no M+: give MION.\n", 1))
check("spectrum index beyond the file",
      run("--spectrum", "nist-crlf-no-last-end.msp", "--index", "3", "40")[1:],
      ("quorvel-calc: nist-crlf-no-last-end.msp holds no spectrum 3 that could be read.\n", 1))
doc = json.loads(run("--spectrum", "nist-crlf-no-last-end.msp", "--index", "2", "--format",
                     "json", "31.88", "60")[0])
check("spectrum index 2: 58 -> 43", [(r["m1"], r["m2"], r["m1_intensity"], r["m2_intensity"])
                                     for r in doc[0]["rows"]][0], (58.0, 43.0, 12.0, 100.0))
# Doubly charged and zero peaks count for no whole mass (the MassBank record's 45.5).
out = run("--spectrum", "massbank-record.txt", "--format", "json", "46.43")[0]
rows = {(r["m1"], r["m2"]): (r["m1_intensity"], r["m2_intensity"])
        for r in json.loads(out)[0]["rows"]}
check("MassBank toluene 91 -> 65", rows[(91.0, 65.0)], (100.0, 12.0))

# --transitions on the synthetic profile: 91 -> 65 has its broad peak at 46.43.
out = run("--transitions", "profile-affn.jdx", "--min-intensity", "5", "--format", "csv")[0]
rows = list(csv.DictReader(io.StringIO(out)))
check("transitions header", out.splitlines()[0],
      "m1,m2,loss,mstar,m1_intensity,m2_intensity,broad_peak")
check("transitions", [(r["m1"], r["m2"], r["mstar"], r["broad_peak"]) for r in rows],
      [("92.000", "91.000", "90.011", "no"), ("92.000", "65.000", "45.924", "no"),
       ("92.000", "39.000", "16.533", "no"), ("91.000", "65.000", "46.429", "yes"),
       ("91.000", "39.000", "16.714", "no"), ("65.000", "39.000", "23.400", "no")])
out = run("--transitions", "peak-table-pairs-a-line.jdx", "--min-intensity", "41")[0]
check("transitions tab of a list of peaks", out,
      "   386.000\t    55.000\t   331.000\t     7.837\t42.0\t64.1\t\r\n"
      "   386.000\t    43.000\t   343.000\t     4.790\t42.0\t100.0\t\r\n"
      "    55.000\t    43.000\t    12.000\t    33.618\t64.1\t100.0\t\r\n")

# --candidates: the broad peak at m* 46.43; the broad doubly charged ion at 45.5 is not one.
out, err, status = run("--candidates", "profile-sqz-dif-dup.jdx", "--format", "json")
doc = json.loads(out)
check("candidates: one, at m* 46.43", (len(doc), abs(doc[0]["apex"] - 46.43) < 0.05, status),
      (1, True, 0))
check("candidate width near 2.355 sigma", 0.55 < doc[0]["width"] < 0.65, True)
check("candidates of a list of peaks", run("--candidates", "blanks.txt")[1:],
      ("quorvel-calc: spectrum 1 of blanks.txt is a list of peaks: metastable peaks show only "
       "in continuous (profile) data.\n", 1))

# Centroids closer than 0.3 are no profile: no broad peaks are made of them.
check("candidates of close centroids", run("--candidates", "massbank-close-centroids.txt")[1:],
      ("quorvel-calc: spectrum 1 of massbank-close-centroids.txt is a list of peaks: metastable "
       "peaks show only in continuous (profile) data.\n", 1))
# An ion and its own isotope peak are no transition: 387 -> 386 (M+1 of C27H46O) and
# 372 -> 371 (the 13C peak of a fragment) are left out; 386 -> 371 and 389 -> 371 stay.
out = run("--transitions", "cholesterol-like.msp", "--min-intensity", "0.1", "--format", "csv")[0]
pairs = {(r["m1"], r["m2"]) for r in csv.DictReader(io.StringIO(out))}
check("transitions leave out isotope pairs",
      [(m1, m2) in pairs for m1, m2 in [("387.000", "386.000"), ("372.000", "371.000"),
                                        ("386.000", "371.000"), ("389.000", "371.000")]],
      [False, False, True, True])
# A peak table whose x axis is in MASS UNITS, with CR line ends: 43 -> 41 at 39.09.
out, err, status = run("--spectrum", "x-units-cr.jdx", "--format", "csv", "39.09", "43")
check("MASS UNITS is m/z", (out.splitlines()[1], err, status),
      ("39.09,43,0.002,43.000,41.000,2.000,39.093,100.0,12.0", "", 0))
# A file name with control bytes is escaped in every message, so each stays one line.
with tempfile.TemporaryDirectory() as tmp:
    odd = os.path.join(tmp, "two\nlines\x1b[31m.jdx")
    with open(odd, "w") as f:
        f.write("$$ nothing but a comment\n##TITLE= empty\n##END=\n")
    out, err, status = run("--peaks", odd)
    check("file name escaped", (err, status),
          (f"quorvel-calc: {tmp}/two\\x0Alines\\x1B[31m.jdx:2: no block holds a data table "
           "(##PEAK TABLE=, ##XYDATA=, ##XYPOINTS= or ##DATA TABLE=) to read.\n", 1))
    out, err, status = run("--spectrum", odd, "40")
    check("file name escaped when no spectrum is chosen", err.splitlines()[-1],
          f"quorvel-calc: {tmp}/two\\x0Alines\\x1B[31m.jdx holds no spectrum 1 that could be "
          "read.")


# Memory stays bounded whatever the readers meet: each input is a few tens of megabytes
# of what once made a reader keep everything (nested blocks, long variable lists, records
# all refused, tables of a form not read, profiles alternating 1 and 0).
SLOW_READER = "import sys, time\nwhile sys.stdin.buffer.read(1 << 20):\n    time.sleep(0.002)\n"


def peak_memory_mb(path, slow=False):
    """--peaks of `path`, its output to /dev/null or, with `slow`, to a reader that takes
    it a megabyte at a time with a pause between."""
    env = dict(ENV, ASAN_OPTIONS=ENV.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0")
    reader = subprocess.Popen([sys.executable, "-c", SLOW_READER],
                              stdin=subprocess.PIPE) if slow else None
    child = subprocess.Popen([CALC, "--peaks", path],
                             stdout=reader.stdin if slow else subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, env=env)
    if slow:
        reader.stdin.close()
    _, _, usage = os.wait4(child.pid, 0)
    if slow:
        reader.wait()
    return usage.ru_maxrss / 1024


with tempfile.TemporaryDirectory() as tmp:
    families = {
        "nested.jdx": "##TITLE= a\n##DATA TYPE= LINK\n##BLOCKS= 1\n" * 400000,
        "symbols.jdx": ("##TITLE= s\n##NTUPLES= MASS SPECTRUM\n##SYMBOL= " + "," * 60000 +
                        "\n") * 300,
        "refused.msp": "Name: r\nNum Peaks: 1\n41 abc\n\n" * 1000000,
        "forms.jdx": "##TITLE= f\n##PEAK TABLE= (XYZ..XYZ)\n1 2 3\n" * 600000,
    }
    for name, text in families.items():
        path = os.path.join(tmp, name)
        with open(path, "w") as f:
            f.write(text)
        mb = peak_memory_mb(path)
        check(f"memory of {name} ({len(text) >> 20} MB) within 150 MB (took {mb:.0f} MB)",
              mb < 150, True)
    # Four profiles of 2^22 points alternating 1 and 0, written with DUP counts.
    path = os.path.join(tmp, "alternating.jdx")
    with open(path, "w") as f:
        for _ in range(4):
            f.write("##TITLE= alternating\n##DATA TYPE= CONTINUOUS MASS SPECTRUM\n##FIRSTX= 0\n"
                    "##LASTX= 4194303\n##XYDATA= (X++(Y..Y))\n")
            for line in range(4096):
                f.write(f"{line * 1024} " + "A@" * 512 + "\n")
            f.write("##END=\n")
    # Each spectrum takes 64 MiB: two in flight and the one being decoded fit in 210 MB,
    # however slowly the output is taken; a third one held would not.
    for slow in (False, True):
        mb = peak_memory_mb(path, slow)
        check(f"memory of four profiles of 2^22 points within 210 MB, slow output {slow} "
              f"(took {mb:.0f} MB)", mb < 210, True)

# Usage errors.
for args, message in [
        (["--peaks", "a", "356", "386"], "--peaks, --transitions and --candidates take no "
                                         "masses and no batch"),
        (["--peaks", "a", "--spectrum", "b"], "--peaks, --spectrum, --transitions, "
                                              "--candidates and --scheme go one at a time"),
        (["--index", "0", "--peaks", "a"], "--index must be a whole number from 1, not '0'"),
        (["--min-intensity", "5", "1", "2"], "--min-intensity goes with --transitions"),
        (["--transitions", "a", "--min-intensity", "101"],
         "--min-intensity must be a number from 0 to 100, not '101'")]:
    out, err, status = run(*args)
    check(f"usage {args}", (err.splitlines()[0], status), (f"quorvel-calc: {message}", 2))

report("spectrum")

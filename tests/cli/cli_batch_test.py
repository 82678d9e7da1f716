#!/usr/bin/env python3
"""quorvel-calc's batches, tolerance and formats, checked byte for byte, with the CSV
read back by Python's csv module and the JSON by json.loads."""
import csv
import io
import json
import os
import subprocess
import tempfile

import calc_checks
from calc_checks import CALC, ENV, check, report


ROW1 = "     0.002\t   386.000\t   371.000\t    15.000\t   356.583\r\n"
ROW2 = "     0.036\t   384.000\t   370.000\t    14.000\t   356.510\r\n"
FAULT_ROW = "     0.000\t    -1.000\t     2.000\t    -3.000\t    -4.000\r\n"


def run(*args, **options):
    return calc_checks.run(*args, encoding="latin-1", **options)


def batch(text, *args):
    with tempfile.NamedTemporaryFile("wb", delete=False) as f:
        f.write(text.encode("latin-1"))
    try:
        return run("--batch", f.name, *args)
    finally:
        os.unlink(f.name)


# A table of batches: input, expected standard output, standard error and status.
BATCHES = [
    ("one line", "356.58\t385\n", "356.58\t385\t" + ROW1 + "356.58\t385\t" + ROW2, "", 0),
    ("blanks as separator, CR LF", "356.58   385\r\n", "356.58\t385\t" + ROW1 + "356.58\t385\t" + ROW2, "", 0),
    ("comments and blank lines skipped", "# m* M+\n\n   \n356.58\t385\n",
     "356.58\t385\t" + ROW1 + "356.58\t385\t" + ROW2, "", 0),
    ("texts cleaned as a field cleans them", " 356.58e\t385.%\n",
     "356.58\t385\t" + ROW1 + "356.58\t385\t" + ROW2, "", 0),
    ("a bad line between good ones", "356.58\t385\nabc\t386\n356.58\t385\n",
     ("356.58\t385\t" + ROW1 + "356.58\t385\t" + ROW2) * 2,
     "quorvel-calc: line 2: 'abc' is not a valid floating point value.\n", 1),
    ("a fault keeps the rows before it", "-4\t10\n356.58\t385\n",
     "-4\t10\t" + FAULT_ROW + "356.58\t385\t" + ROW1 + "356.58\t385\t" + ROW2,
     "quorvel-calc: line 1: Invalid floating point operation.\n", 1),
    ("a line with one number", "356.58\n",
     "", "quorvel-calc: line 1: expected m* and M+ separated by a TAB or blanks.\n", 1),
    ("a limit", "0\t20000000\n", "",
     "quorvel-calc: line 1: The search from m* 0 to M+ 20000000 would try 20000002 parent "
     "masses; at most 10000000 are allowed.\n", 1),
    ("no rows", "356.58\t300\n", "", "", 0),
    ("a line too long to hold is skipped", "356.58\t385\n" + "1" * 70000 + "\r\n356.58\t385",
     ("356.58\t385\t" + ROW1 + "356.58\t385\t" + ROW2) * 2,
     "quorvel-calc: line 2: the line is longer than 65536 bytes.\n", 1),
    ("the longest line that is held", "356.58" + " " * (65536 - 9) + "385\r\n",
     "356.58\t385\t" + ROW1 + "356.58\t385\t" + ROW2, "", 0),
    ("one byte more", "356.58" + " " * (65536 - 8) + "385\n", "",
     "quorvel-calc: line 1: the line is longer than 65536 bytes.\n", 1),
    ("empty input", "", "", "", 0),
]
for name, text, out, err, status in BATCHES:
    check(f"batch: {name}", (out, err, status), batch(text))

check("skip header", batch("mstar\tmion\n356.58\t385\n", "--skip-header")[0],
      "356.58\t385\t" + ROW1 + "356.58\t385\t" + ROW2)
check("standard input", run("--batch", "-", stdin=b"356.58 385\n")[0],
      "356.58\t385\t" + ROW1 + "356.58\t385\t" + ROW2)
check("missing file", run("--batch", "/nonexistent/peaks.txt")[1:],
      ("quorvel-calc: Cannot open file /nonexistent/peaks.txt: No such file or directory.\n", 1))

check("a directory", run("--batch", "/")[1:],
      ("quorvel-calc: Cannot read file /: Is a directory.\n", 1))

# A 100 MB line costs its message and the reader's buffer, not its size.
with tempfile.NamedTemporaryFile("wb", delete=False) as f:
    for _ in range(100):
        f.write(b"7" * (1 << 20))
    f.write(b"\n356.58 385\n")
for form in ("tab", "json"):
    done = subprocess.run(["/usr/bin/time", "-f", "%M", CALC, "--format", form, "--batch", f.name],
                          capture_output=True, env=ENV)
    err = done.stderr.decode().splitlines()
    check(f"100 MB line, {form}: message", err[0],
          "quorvel-calc: line 1: the line is longer than 65536 bytes.")
    check(f"100 MB line, {form}: under 40 MB of memory", int(err[-1]) < 40 * 1024, True)
    check(f"100 MB line, {form}: output", len(done.stdout) < 1000, True)
os.unlink(f.name)

# The default output is unchanged.
check("worked example", run("356.58", "385"), (ROW1 + ROW2, "", 0))

# Tolerance edges: above 0 and at most 0.5.
for value in ("0", "0.51", "abc", "-0.1"):
    out, err, status = run("--tolerance", value, "356.58", "385")
    check(f"tolerance {value} refused", (out, status), ("", 2))
    check(f"tolerance {value} message", err.splitlines()[0],
          f"quorvel-calc: --tolerance must be a number above 0 and at most 0.5, not '{value}'")
check("tolerance 0.07 is the default", run("--tolerance", "0.07", "356.58", "385")[0], ROW1 + ROW2)
out = run("--tolerance", "0.5", "356.58", "385")[0]
check("tolerance 0.5 takes every parent mass", len(out.splitlines()), 387 - 357 + 1)
check("tolerance 0.003 keeps the best row", run("--tolerance", "0.003", "356.58", "385")[0], ROW1)

# CSV: the header, numbers with "." whatever the locale, LF; read back with csv.
de = dict(ENV, LC_ALL="de_DE.UTF-8")
with tempfile.NamedTemporaryFile("wb", delete=False) as f:
    f.write("356,58\t385\n# comment\n".encode())
out, err, status = run("--batch", f.name, "--format", "csv", env=de)
os.unlink(f.name)
check("csv bytes", out, "mstar,mion,error,m1,m2,loss,mstar_pair\n"
      "356.58,385,0.002,386.000,371.000,15.000,356.583\n"
      "356.58,385,0.036,384.000,370.000,14.000,356.510\n")
rows = list(csv.DictReader(io.StringIO(out, newline="")))
check("csv read back", [(float(r["mstar"]), float(r["m1"]), float(r["loss"])) for r in rows],
      [(356.58, 386.0, 15.0), (356.58, 384.0, 14.0)])
check("csv single", run("--format", "csv", "356.58", "385")[0].splitlines()[1],
      "356.58,385,0.002,386.000,371.000,15.000,356.583")

# JSON: one document for any input, failed lines and awkward texts included.
out, err, status = batch('356.58\t385\n"quo\x01ted"\\\t386\n-4\t10\n\xff\t1\n', "--format", "json")
doc = json.loads(out.encode("latin-1").decode("utf-8"))
check("json calculations", len(doc), 4)
check("json rows", doc[0]["rows"][0],
      {"error": 0.002, "m1": 386.0, "m2": 371.0, "loss": 15.0, "mstar_pair": 356.583})
check("json no error on a good line", "error" in doc[0], False)
check("json escaped text", doc[1]["mstar"], '"quo\x01ted"\\')
check("json failed line", (doc[1]["rows"], doc[1]["error"].endswith("not a valid floating point value")),
      ([], True))
check("json fault keeps its rows", (len(doc[2]["rows"]), doc[2]["error"]),
      (1, "Invalid floating point operation"))
check("json not UTF-8 replaced", doc[3]["mstar"], "\ufffd")
check("json status", status, 1)
check("json empty batch", json.loads(batch("", "--format", "json")[0]), [])
check("json single", json.loads(run("--format", "json", "356.58", "385")[0])[0]["mion"], "385")

# Messages name numbers in the notation they were read in, whatever the format: one
# input, one message.
OUT_OF_RANGE = ("Metastable mass {} is out of range: its whole part must lie between "
                "-2147483648 and 2147483647")
SPAN = "The search from m* {} to M+ 20000000 would try 20000002 parent masses; at most 10000000 are allowed"
for locale, big, small in (("C", "3000000000.5", "0.25"), ("de_DE.UTF-8", "3000000000,5", "0,25")):
    env = dict(ENV, LC_ALL=locale)
    for form in ("tab", "csv", "json"):
        check(f"out of range, {locale}, {form}", run("--format", form, big, "1", env=env)[1:],
              (f"quorvel-calc: {OUT_OF_RANGE.format(big)}.\n", 1))
        check(f"span, {locale}, {form}", run("--format", form, small, "20000000", env=env)[1:],
              (f"quorvel-calc: {SPAN.format(small)}.\n", 1))
    out, err, status = run("--format", "json", "--batch", "-", stdin=f"{big} 1\n".encode(), env=env)
    check(f"out of range in a batch's JSON, {locale}", json.loads(out)[0]["error"],
          OUT_OF_RANGE.format(big))
    point = "," if locale != "C" else "."
    out, err, status = run("--tolerance", "0.6" if locale == "C" else "0,6", "356.58", "385", env=env)
    check(f"tolerance range in the notation read, {locale}", err.splitlines()[0],
          f"quorvel-calc: --tolerance must be a number above 0 and at most 0{point}5, not "
          f"'{'0.6' if locale == 'C' else '0,6'}'")

# A failing line is reported whatever becomes of standard output.
with open("/dev/full", "wb") as full:
    done = subprocess.run([CALC, "--batch", "-"], input=b"356.58 386\nabc 1\n", stdout=full,
                          capture_output=False, stderr=subprocess.PIPE, env=ENV)
check("a failing line reported to a full disk", (done.stderr.decode(), done.returncode),
      ("quorvel-calc: line 2: 'abc' is not a valid floating point value.\n"
       "quorvel-calc: Stream write error.\n", 1))
with open("/dev/full", "wb") as full:
    done = subprocess.run([CALC, "-4", "10"], stdout=full, stderr=subprocess.PIPE, env=ENV)
check("a fault reported to a full disk", (done.stderr.decode(), done.returncode),
      ("quorvel-calc: Invalid floating point operation.\nquorvel-calc: Stream write error.\n", 1))

# A long m* text that every row repeats costs its output, not its output in memory: its
# 418 rows of 60 KB would hold 25 MB; the same rows with a short m* are the measure (the
# sanitizers' build has a larger one of its own).
def peak_memory(text):
    with tempfile.NamedTemporaryFile("wb", delete=False) as f:
        f.write(text)
    # The sanitizers' build keeps freed memory a while; it is told not to.
    done = subprocess.run(["/usr/bin/time", "-f", "%M", CALC, "--batch", f.name],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=dict(ENV, ASAN_OPTIONS=ENV.get("ASAN_OPTIONS", "") +
                                   ":quarantine_size_mb=0"))
    os.unlink(f.name)
    return done, int(done.stderr.decode().splitlines()[-1])


done, long_kb = peak_memory(b"0" * 60000 + b"5.5 3000\n")
short_kb = peak_memory(b"5.5 3000\n")[1]
rows = done.stdout.count(b"\r\n")
check("long m* text: every row written", (rows > 100, done.stdout.startswith(b"0" * 60000)),
      (True, True))
check(f"long m* text: under 20 MB beyond a short one's ({long_kb} against {short_kb} KB)",
      long_kb - short_kb < 20 * 1024, True)

# --losses: one more field a row in every format; without it nothing changes.
HINTS = ["CH3", "unusual", ""]
out = run("--losses", "356.58", "386")[0]
check("losses tab", out, "".join(r[:-2] + "\t" + h + "\r\n" for r, h in zip(
    [ROW1, ROW2, "     0.042\t   388.000\t   372.000\t    16.000\t   356.660\r\n"], HINTS)))
out = batch("356.58 386\n58.5 100\n", "--losses")[0].splitlines()
check("losses batch tab", [line.split("\t")[7] for line in out],
      HINTS + ["unusual", "unusual", "H2O", "unusual"])
out = batch("356.58 386\n", "--losses", "--format", "csv")[0]
check("losses csv", out, "mstar,mion,error,m1,m2,loss,mstar_pair,loss_hint\n"
      "356.58,386,0.002,386.000,371.000,15.000,356.583,CH3\n"
      "356.58,386,0.036,384.000,370.000,14.000,356.510,unusual\n"
      "356.58,386,0.042,388.000,372.000,16.000,356.660,\n")
check("losses csv read back", [r["loss_hint"] for r in csv.DictReader(io.StringIO(out))], HINTS)
doc = json.loads(run("--losses", "--format", "json", "356.58", "386")[0])
check("losses json", [r["loss_hint"] for r in doc[0]["rows"]], HINTS)
doc = json.loads(batch("29.16 100\n", "--losses", "--format", "json")[0])
check("losses json of a two-step loss",
      [r["loss_hint"] for r in doc[0]["rows"] if r["m1"] == 100.0], ["NO2 or H2O + C2H4"])
# Without --losses every format keeps its bytes: the checks above of the worked example,
# the CSV and the JSON run without it.

report("batch, tolerance and format")

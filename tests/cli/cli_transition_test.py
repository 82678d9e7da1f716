#!/usr/bin/env python3
"""quorvel-calc on the transition itself: the rows of every charge case (--charges), the
pairs that may make a broad peak and the energy it releases (--candidates, --voltage), and
the loss's formula from measured masses (--mass-tolerance), with the usage errors of the
new options. Expected values are worked by hand from the formulas, never taken from the
program's output."""
import csv
import io
import json
import math
import os
import subprocess
import tempfile

import calc_checks
from calc_checks import CALC, ENV, check, check_usage_errors, report

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "spectra")


def run(*args, cwd=DATA):
    return calc_checks.run(*args, cwd=cwd)


def tab_rows(out):
    return [line.split("\t") for line in out.split("\r\n") if line]


def write_profile(path, title, formula, peaks, first, step, count):
    """A JCAMP-DX profile of Gaussian peaks (apex, FWHM, height) at `count` points."""
    sigma = 1 / (2 * math.sqrt(2 * math.log(2)))
    with open(path, "w") as f:
        f.write(f"##TITLE= {title}, made for testing\n##JCAMP-DX= 4.24\n"
                f"##DATA TYPE= CONTINUOUS MASS SPECTRUM\n##MOLFORM= {formula}\n"
                "##XUNITS= M/Z\n##YUNITS= COUNTS\n##XYPOINTS= (XY..XY)\n")
        for i in range(count):
            x = first + i * step
            y = sum(h * math.exp(-0.5 * ((x - c) / (w * sigma)) ** 2)
                    for c, w, h in peaks if abs(x - c) < 8 * w)
            f.write(f"{x:.3f}, {round(y)}\n")
        f.write("##END=\n")


# --- --charges ------------------------------------------------------------------------
# Benzene's charge separation C6H6++ -> C5H3+ + CH3+: m* = 2 * 63^2 / 78 = 101.769, above
# M+ 78, where no singly charged pair can be.
plain = run("101.77", "78")[0]
out, err, status = run("--charges", "101.77", "78")
rows = tab_rows(out)
check("charges: status", (err, status), ("", 0))
check("charges: 78 -> 63 as 2 -> 1, first", rows[0],
      ["     0.000", "    78.000", "    63.000", "    15.000", "   101.769", "2", "1"])
# Every singly charged row is there, byte for byte, with z 1 and 1 after it.
singly = ["\t".join(r[:5]) for r in rows if r[5:] == ["1", "1"]]
check("charges: the singly charged rows unchanged", singly, plain.split("\r\n")[:-1])
# Ordered by the error's text, then M1's (as the window orders its rows).
keys = [(r[0], r[1].strip().rjust(12)) for r in rows]
check("charges: ordered by error, then M1", keys, sorted(keys))
# The M1 range of 2 -> 1 dissociations starts above m*/2 = 50.885 and ends at M+ + 2.
m1_of_2_1 = [float(r[1]) for r in rows if r[5:] == ["2", "1"] and r[1] != r[2]]
check("charges: 2 -> 1 within 51 .. 80", (min(m1_of_2_1) >= 51, max(m1_of_2_1) <= 80),
      (True, True))

# Toluene's charge stripping at M/4 and electron capture at 2M: the undissociated cases.
cases = [("23", "92", ["     0.000", "    92.000", "    92.000", "     0.000", "    23.000",
                       "1", "2"]),
         ("184", "92", ["     0.000", "    92.000", "    92.000", "     0.000", "   184.000",
                        "2", "1"])]
for mstar, mion, expected in cases:
    check(f"charges: {mstar} {mion}", expected in tab_rows(run("--charges", mstar, mion)[0]), True)

# CSV and JSON carry the charges as columns and members, before a loss field.
out = run("--charges", "--losses", "--format", "csv", "101.77", "78")[0]
records = list(csv.DictReader(io.StringIO(out)))
check("charges csv header", out.splitlines()[0],
      "mstar,mion,error,m1,m2,loss,mstar_pair,z1,z2,loss_hint")
check("charges csv: 78 -> 63", {k: records[0][k] for k in ("m1", "m2", "z1", "z2", "loss_hint")},
      {"m1": "78.000", "m2": "63.000", "z1": "2", "z2": "1", "loss_hint": "CH3"})
doc = json.loads(subprocess.run([CALC, "--charges", "--format", "json", "--batch", "-"],
                                input=b"101.77 78\n23 92\n", capture_output=True,
                                env=ENV).stdout)
check("charges json batch: both calculations", [c["mstar"] for c in doc], ["101.77", "23"])
check("charges json: members", {k: doc[0]["rows"][0][k] for k in ("m1", "m2", "z1", "z2")},
      {"m1": 78.0, "m2": 63.0, "z1": 2, "z2": 1})
check("charges json: stripping in the batch",
      any(r["z1"] == 1 and r["z2"] == 2 and r["m1"] == 92 for r in doc[1]["rows"]), True)

# With a spectrum the intensities come after the charges, the loss field last.
row = tab_rows(run("--spectrum", "hr.msp", "--charges", "--losses", "56.5")[0])
check("charges with a spectrum: field order, with the m/z each intensity was read at",
      [r[5:] for r in row if r[1] == "   105.000" and r[2] == "    77.000"],
      [["1", "1", "100.0", "80.1", "105.0", "77.0", "C2H4 or CO"]])

# --- --mass-tolerance -----------------------------------------------------------------
# hr.msp: acetophenone's ions at their exact masses, 105 measured 0.4 mDa low. The loss
# 105.0331 - 77.0386 = 27.9945 is CO (27.994915) less 0.4 mDa; C2H4 (28.031300) is 37 mDa
# off and N2 (28.006148) 12 mDa, both beyond 5 mDa for each peak.
def loss_of(out, m1, m2):
    for r in tab_rows(out):
        if float(r[1]) == m1 and float(r[2]) == m2:
            return r[-1]
    return None


out, err, status = run("--spectrum", "hr.msp", "--losses", "--mass-tolerance", "5", "56.5", "120")
check("mass tolerance: CO, not C2H4", (loss_of(out, 105, 77), err, status),
      ("CO (-0.4 mDa)", "", 0))
check("mass tolerance in ppm", loss_of(run("--spectrum", "hr.msp", "--losses", "--mass-tolerance",
                                           "10ppm", "56.5", "120")[0], 105, 77), "CO (-0.4 mDa)")
# 0.2 mDa a peak allows 0.28 mDa for the loss: CO is 0.4 off.
check("mass tolerance: none fits", loss_of(run("--spectrum", "hr.msp", "--losses",
                                               "--mass-tolerance", "0.2", "56.5", "120")[0],
                                           105, 77), "none within 0.2 mDa")
# A row whose M2 has no peak keeps the nominal hint.
check("mass tolerance: a missing peak falls back", loss_of(out, 68, 62), "unusual")
# Without measured masses the formula still filters: 120 -> 90 loses 30, CH2O or NO, and
# acetophenone (C8H8O) holds no N.
check("molecule filter: no NO from C8H8O",
      (loss_of(run("--spectrum", "hr.msp", "--losses", "67.5")[0], 120, 90),
       loss_of(run("--losses", "67.5", "120")[0], 120, 90)), ("CH2O", "CH2O or NO"))

# --- --candidates with the pairs and their energy release -----------------------------
# A profile at resolving power 1000 (an ordinary peak m/1000 wide at half height) with
# nitrobenzene's 123 -> 93 + NO: its metastable peak at m* = 93^2/123 = 70.317. For a
# release of T = 0.2711 eV at 8000 V the peak's own full width is
# m* sqrt(16 T m3 / (m2 V)) = 0.9300 u; the beam adds 70.317/1000 in quadrature.
# A second broad peak at 55.8 has no pair of peaks that would put one there.
R, V, T = 1000.0, 8000.0, 0.2711
MSTAR = 93 * 93 / 123
own = MSTAR * math.sqrt(16 * T * 30 / (93 * V))
broad = [(MSTAR, math.hypot(own, MSTAR / R), 2000.0), (55.8, 0.5, 1500.0)]
# A small peak at 46.5 is the dication 93++ that a charge separation needs.
narrow = [(m, m / R, h) for m, h in
          ((123, 60000.0), (93, 100000.0), (77, 80000.0), (65, 30000.0), (51, 40000.0),
           (46.5, 5000.0))]
FIRST, STEP, COUNT = 30.0, 0.005, 20001
sigma = 1 / (2 * math.sqrt(2 * math.log(2)))
ys = []
for i in range(COUNT):
    x = FIRST + i * STEP
    ys.append(round(sum(h * math.exp(-0.5 * ((x - c) / (w * sigma)) ** 2)
                        for c, w, h in narrow + broad)))
with tempfile.TemporaryDirectory() as tmp:
    profile = os.path.join(tmp, "profile.jdx")
    with open(profile, "w") as f:
        f.write("##TITLE= nitrobenzene-like profile, made for testing\n##JCAMP-DX= 4.24\n"
                "##DATA TYPE= CONTINUOUS MASS SPECTRUM\n##MOLFORM= C6 H5 N O2\n"
                "##XUNITS= M/Z\n##YUNITS= COUNTS\n##XYPOINTS= (XY..XY)\n")
        for i, y in enumerate(ys):
            f.write(f"{FIRST + i * STEP:.3f}, {y}\n")
        f.write("##END=\n")
    out, err, status = run("--candidates", profile, "--voltage", "8000", "--format", "csv")
    found = list(csv.DictReader(io.StringIO(out)))
    check("candidates: header", out.splitlines()[0] if out else "",
          "apex,width,height,m1,m2,mstar,m1_intensity,m2_intensity,release_mev")
    check("candidates: status", (err, status), ("", 0))
    explained = [r for r in found if r["m1"]]
    check("candidates: 123 -> 93 explains the peak at 70.32",
          [(r["m1"], r["m2"], r["mstar"], r["m1_intensity"], r["m2_intensity"])
           for r in explained], [("123.000", "93.000", "70.317", "60.0", "100.0")])
    release = float(explained[0]["release_mev"]) if explained else 0
    check(f"candidates: T0.5 of 271.1 meV given back ({release})", abs(release - 271.1) < 1.5, True)
    check("candidates: the unexplained peak keeps its line, pair fields empty",
          [(abs(float(r["apex"]) - 55.8) < 0.02, r["m1"], r["release_mev"]) for r in found
           if not r["m1"]], [(True, "", "")])
    # Without a voltage no energy is written; with --charges z1 and z2 come in, with the
    # m/z each ion's intensity was read at, and the peak at 55.8 finds a charge
    # separation: 2 * 51^2 / 93 = 55.935, its 93++ read at m/z 46.5 (5 %), not at 93.
    out = run("--candidates", profile, "--charges")[0]
    check("candidates tab without voltage, with charges",
          [r[3:] for r in tab_rows(out) if r[3].strip()],
          [["    93.000", "    51.000", "2", "1", "    55.935", "5.0", "40.0", "46.5", "51.0"],
           ["   123.000", "    93.000", "1", "1", "    70.317", "60.0", "100.0", "123.0",
            "93.0"]])
    doc = json.loads(run("--candidates", profile, "--voltage", "8000", "--format", "json")[0])
    check("candidates json: null pair fields", [r["m1"] for r in doc if r["m2"] is None], [None])

# --- --partners: the isotope partners of a transition -------------------------------------
# 1,2-dichlorobenzene C6H4Cl2+. -> C6H4Cl+ + Cl: 111^2/146 = 84.390, 111^2/148 = 83.250
# (37Cl lost), 113^2/148 = 86.277 (37Cl kept), 113^2/150 = 85.127, in heights 1 :
# 0.2424/0.7576 = 0.320 : 0.320 : 0.320^2 = 0.102; with the 13C partner of six carbons
# kept, 6 * 0.0107/0.9893 = 0.065, at 112^2/147 = 85.333.
out, err, status = run("--partners", "C6H4Cl2", "C6H4Cl", "--format", "csv")
rows = list(csv.DictReader(io.StringIO(out)))
check("partners: header", out.splitlines()[0] if out else "",
      "m1,m2,mstar,height,kept,lost,m1_exact,m2_exact,mstar_exact")
check("partners: the four-peak pattern and the 13C partner, the all-light first",
      [(r["m1"], r["m2"], r["mstar"], r["height"], r["kept"], r["lost"]) for r in rows
       if r["height"] in ("1.000", "0.320", "0.102", "0.065")],
      [("146.000", "111.000", "84.390", "1.000", "", ""),
       ("147.000", "112.000", "85.333", "0.065", "[13C]", ""),
       ("148.000", "111.000", "83.250", "0.320", "", "[37Cl]"),
       ("148.000", "113.000", "86.277", "0.320", "[37Cl]", ""),
       ("150.000", "113.000", "85.127", "0.102", "[37Cl]", "[37Cl]")])
check("partners: status, exact m* of the ions (an electron off each)",
      (status, err, rows[0]["mstar_exact"] if rows else None), (0, "", "84.408"))
check("partners: --min-height 50 keeps the all-light one",
      len(tab_rows(run("--partners", "C6H4Cl2", "C6H4Cl", "--min-height", "50")[0])), 1)
doc = json.loads(run("--partners", "C7H5O", "C6H5", "--format", "json")[0])
check("partners json: benzoyl's 13C partners 6/7 and 1/7 of the 13C share",
      [(r["m1"], r["m2"], r["mstar"], r["height"], r["kept"], r["lost"]) for r in doc],
      [(105.0, 77.0, 56.467, 1.0, "", ""), (106.0, 77.0, 55.934, 0.011, "", "[13C]"),
       (106.0, 78.0, 57.396, 0.065, "[13C]", "")])
# With a profile: broad peaks 0.45 wide at the pattern's exact m*, (111.000152 - e)^2 /
# (145.969006 - e) = 84.408 and the others, each as high as chosen (0.320 and 0.200 of the
# first: what is read is the profile's height, not the predicted one); the 13C partners at
# 85.354 and 84.210 fall inside the broad peaks at 85.143 and 84.408.
with tempfile.TemporaryDirectory() as tmp:
    profile = os.path.join(tmp, "dichlorobenzene.jdx")
    peaks = [(m, m / 1000, h) for m, h in ((111, 60000.0), (113, 19000.0), (146, 100000.0),
                                            (148, 64000.0), (150, 10000.0), (75, 30000.0))]
    peaks += [(84.408, 0.45, 12000.0), (83.269, 0.45, 3840.0), (86.292, 0.45, 3840.0),
              (85.143, 0.45, 2400.0)]
    write_profile(profile, "dichlorobenzene-like profile", "C6 H4 Cl2", peaks, 70, 0.004, 30001)
    out, err, status = run("--partners", "C6H4Cl2", "C6H4Cl", "--spectrum", profile,
                           "--format", "csv")
    seen = {(r["m1"], r["m2"]): r["observed"] for r in csv.DictReader(io.StringIO(out))}
    check("partners in a profile: observed heights, partners hidden under broad peaks",
          (status, seen.get(("146.000", "111.000")),
           abs(float(seen.get(("148.000", "111.000")) or 0) - 0.320) < 0.005,
           abs(float(seen.get(("150.000", "113.000")) or 0) - 0.200) < 0.005,
           seen.get(("147.000", "112.000"), "")[:22], seen.get(("149.000", "112.000"), "")[:22]),
          (0, "1.000", True, True, "hidden under m/z 85.14", "hidden under m/z 84.40"))

# --- --scheme: the fragmentation scheme of a methyl benzoate profile ------------------
# A profile at resolving power 1000 with broad peaks whose own widths come from chosen
# releases at 8000 V, m* sqrt(16 T m3 / (m2 V)) with the beam's m*/1000 in quadrature:
# 136 -> 105 + OCH3 (T 0.05 eV) at 105^2/136 = 81.066, 105 -> 77 + CO (0.08 eV) at
# 56.467, 77 -> 51 + C2H2 (0.06 eV) at 33.779, where 74 -> 50 + C2 (33.784) fits too,
# and the 13C partner of 105 -> 77, 106 -> 78 at 57.396, 0.065 as high.
def methyl_benzoate(path):
    broad = []
    for m1, m2, t, h in ((136, 105, 0.05, 1200.0), (105, 77, 0.08, 2000.0),
                         (77, 51, 0.06, 600.0), (106, 78, 0.08, 130.0)):
        mstar = m2 * m2 / m1
        own = mstar * math.sqrt(16 * t * (m1 - m2) / (m2 * 8000.0))
        broad.append((mstar, math.hypot(own, mstar / 1000), h))
    narrow = [(m, m / 1000, h) for m, h in
              ((50, 15000.0), (51, 30000.0), (74, 5000.0), (76, 4000.0), (77, 70000.0),
               (78, 4500.0), (105, 100000.0), (106, 8000.0), (136, 25000.0), (137, 2300.0))]
    write_profile(path, "methyl benzoate-like profile", "C8 H8 O2", narrow + broad, 30, 0.001,
                  120001)


with tempfile.TemporaryDirectory() as tmp:
    profile = os.path.join(tmp, "methyl-benzoate.jdx")
    methyl_benzoate(profile)
    out, err, status = run("--scheme", profile, "--voltage", "8000", "--format", "json")
    doc = json.loads(out) if out else {"steps": [], "groups": [], "nodes": []}
    chosen = sorted((s["m1"], s["m2"]) for s in doc["steps"] if s["chosen"])
    check("scheme: the chosen steps", (status, chosen),
          (0, [(77.0, 51.0), (105.0, 77.0), (136.0, 105.0)]))
    check("scheme: the releases given back (meV)",
          sorted(round(s["release_mev"]) for s in doc["steps"] if s["chosen"]), [50, 60, 80])
    c2 = [s for s in doc["steps"] if (s["m1"], s["m2"]) == (74, 50)]
    main = [s for s in doc["steps"] if (s["m1"], s["m2"]) == (77, 51)]
    check("scheme: 74 -> 50 in the group of 77 -> 51, scored below it",
          (len(c2), c2 and main and c2[0]["group"] == main[0]["group"],
           c2 and main and c2[0]["score"] < main[0]["score"], c2 and c2[0]["chosen"]),
          (1, True, True, False))
    partner = [g for g in doc["groups"] if abs(g["observed"] - 57.396) < 0.01]
    check("scheme: the peak at 57.40 is the 13C partner of 105 -> 77",
          [(g["open"], g["why"]) for g in partner], [(False, "the 13C partner of 105 -> 77")])
    check("scheme: the nodes carry M+'s formula",
          [n["formula"] for n in doc["nodes"] if n["mass"] == 136], ["C8H8O2"])
    out = run("--scheme", profile, "--format", "dot")[0]
    check("scheme dot: the facts' notation",
          '"136" -> "105" [label="* \u2212OCH3 (31)\\nm* calcd. 81.07, obsd. 81.07"];' in out,
          True)
    drawn = subprocess.run(["dot", "-Tsvg"], input=out.encode(), capture_output=True)
    check("scheme dot: drawn by dot", (drawn.returncode, b"<svg" in drawn.stdout), (0, True))
    rows = list(csv.DictReader(io.StringIO(run("--scheme", profile, "--format", "csv")[0])))
    check("scheme csv: a record per step, parts named",
          (len(rows), all(r["parts"].startswith("position ") for r in rows)), (5, True))
# A spectrum of sticks takes its m* from --mstar; without them it has no groups.
out, err, status = run("--scheme", "cholesterol-like.msp", "--mstar", "356.58", "--format",
                       "csv")
check("scheme of sticks: 386 -> 371 for the m* given",
      [(r["m1"], r["m2"], r["chosen"]) for r in csv.DictReader(io.StringIO(out))][:1],
      [("386.000", "371.000", "yes")])
out, err, status = run("--scheme", "cholesterol-like.msp")
check("scheme of sticks without --mstar", (out, status, "--mstar" in err), ("", 1, True))

# --- usage errors of the new options: status 2 ------------------------------------------
check_usage_errors((["--candidates", "x.jdx", "--voltage", "0"],
                    ["--candidates", "x.jdx", "--voltage", "-8000"],
                    ["--spectrum", "hr.msp", "--losses", "--mass-tolerance", "-1", "56.5"],
                    ["--spectrum", "hr.msp", "--losses", "--mass-tolerance", "5mDa", "56.5"],
                    ["--spectrum", "hr.msp", "--mass-tolerance", "5", "56.5"],
                    ["--mass-tolerance", "5", "--losses", "56.5", "120"],
                    ["--voltage", "8000", "56.5", "120"],
                    ["--peaks", "hr.msp", "--charges"],
                    ["--partners", "C6H4Cl2", "C6H4Xx"],
                    ["--partners", "C6H4Cl", "C6H4Cl2"],
                    ["--partners", "C6H4Cl2", "C6H4Cl2"],
                    ["--partners", "C6H4Cl2"],
                    ["--partners", "C6H4Cl2", "C6H4Cl", "--min-height", "101"],
                    ["--partners", "C6H4Cl2", "C6H4Cl", "--charges"],
                    ["--partners", "C6H4Cl2", "C6H4Cl", "--peaks", "x.msp"],
                    ["--min-height", "5", "56.5", "120"],
                    ["--format", "dot", "56.5", "120"],
                    ["--scheme", "x.jdx", "--mstar", "0"],
                    ["--scheme", "x.jdx", "--mstar", ","],
                    ["--scheme", "x.jdx", "--formula", "C6Xx"],
                    ["--mstar", "56.5", "56.5", "120"],
                    ["--scheme", "x.jdx", "56.5"]))
report("transition")

#!/usr/bin/env python3
"""Start-up to the first painted window: the program's window against a bare Qt
Widgets window, started alternately in one run. usage: startup.py STARTUP_BENCH [RUNS]"""
import statistics
import subprocess
import sys
import time

bench = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
times = {"quorvel": [], "minimal": [], "minimal-text": []}
for _ in range(runs):
    for kind in times:
        start = time.monotonic_ns()
        out = subprocess.run([bench, kind], capture_output=True, text=True, check=True).stdout
        times[kind].append((int(out.split()[0]) - start) / 1e6)
q, m, t = (statistics.median(times[k]) for k in ("quorvel", "minimal", "minimal-text"))
print(f"start-up to first painted window, median of {runs}: quorvel {q:.1f} ms, "
      f"bare Qt window {m:.1f} ms (ratio {q / m:.2f}, goal at most 1.3), "
      f"Qt window with one label {t:.1f} ms (ratio {q / t:.2f})")

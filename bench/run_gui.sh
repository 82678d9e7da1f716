#!/usr/bin/env bash
# Runs the window's benchmarks on a fresh Xvfb X server with the openbox window manager,
# then the export benchmark.
# usage: bench/run_gui.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build/release}")
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb $wm 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.05; done
export DISPLAY=":$(cat "$tmp/display")" LC_ALL=C
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
echo "== the window (Xvfb, openbox)"
"$build/bench/gui_bench" 2>/dev/null
/usr/bin/python3 "$here/startup.py" "$build/bench/startup_bench" "${RUNS:-15}"
# The libraries of bench/spectrum_bench.sh: 300,000 records of one layout with LF, and
# 275,000 in every peak layout, runs of them mixed, most with CR LF (the window finds a
# record again by its place in the file, which the line ends and layouts must not move).
for library in library mixed-all; do
  if [[ -s $build/bench-spectra/$library.msp ]]; then
    echo "== the spectrum window ($library.msp of bench/spectrum_bench.sh)"
    "$build/bench/spectrum_gui_bench" "$build/bench-spectra/$library.msp" 2>/dev/null
  fi
done
echo "== export of the longest list (in a scratch directory of the build tree)"
scratch=$(mktemp -d "$build/export-bench.XXXXXX")
(cd "$scratch" && QT_QPA_PLATFORM=offscreen "$build/bench/export_bench" 2>/dev/null)
rm -rf "$scratch"

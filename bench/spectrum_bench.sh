#!/usr/bin/env bash
# quorvel-calc reading spectra, side by side in interleaved rounds:
#   --peaks of an MSP library of 300,000 spectra of about 100 peaks against wc -l of the
#   same file (goal: within 6x); --peaks of NIST-style libraries of 275,000 records, one
#   for each peak layout of make_inputs.py's msp-layout (a pair a line with a blank or a
#   tab, right-aligned columns, five pairs a line with "; ", in brackets or as m/z:int,
#   every pair on one line, quoted annotations) written with LF and with CR LF, and one
#   mixing all of them as collected libraries do, each against wc -l of the same file (goal: within 10x for
#   every one, on two cores); --peaks of a JCAMP-DX file of 100,000 NTUPLES pages against the
#   jcampconverter package of npm (goal: at least 10x faster); and the peak memory of
#   --peaks for a 10 MB and a 1 GB library (goal: the same).
# The inputs are made by make_inputs.py (seeded) and kept in BUILD_DIR/bench-spectra.
# wc -l is bound by the copy out of the page cache, which is quicker for a file just
# written than for one that has sat there a while on a busy machine (on the machine these
# goals were set on, 0.03 s against 0.06 s for the same 260 MB): the ratios to wc -l are
# the strictest on inputs just made.
# usage: bench/spectrum_bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/release}
calc=$(realpath "$build/quorvel-calc")
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
runs=${RUNS:-5}
data=$(realpath "$build")/bench-spectra
mkdir -p "$data"
export LC_ALL=C

[[ -s $data/library.msp ]] || "$py" "$here/make_inputs.py" msp 300000 "$data/library.msp"
[[ -s $data/run.jdx ]] || "$py" "$here/make_inputs.py" jcamp 100000 "$data/run.jdx"
[[ -s $data/10mb.msp ]] || head -c 10000000 "$data/library.msp" >"$data/10mb.msp"
[[ -s $data/1gb.msp ]] || for _ in 1 2 3 4; do cat "$data/library.msp"; done >"$data/1gb.msp"
# The NIST-style libraries, each written beside its name and renamed when complete, so
# that an interrupted run leaves no short file to be taken for a whole one.
make_library() {  # make_library FILE KIND [ARGS...] N
  if [[ -s $1 ]]; then return; fi
  "$py" "$here/make_inputs.py" "${@:2}" "$1.part"
  mv "$1.part" "$1"
}
libraries=()
for layout in blank tab semicolon aligned brackets colons one-line annotated; do
  for ends in lf crlf; do
    make_library "$data/$layout-$ends.msp" msp-layout "$layout" "$ends" 275000
    libraries+=("$layout-$ends")
  done
done
make_library "$data/mixed-all.msp" msp-mixed 275000
libraries+=(mixed-all)
# jcampconverter from npm, the only package the benchmarks take from there.
node_dir=$data/node
if [[ ! -d $node_dir/node_modules/jcampconverter ]]; then
  mkdir -p "$node_dir"
  (cd "$node_dir" && npm install --silent --no-audit --no-fund jcampconverter@12 >/dev/null)
fi
cp "$here/jcamp_convert.mjs" "$node_dir/"

report() {  # report JSON NAME GOAL KIND (within, faster or beside): the first command's time to NAME's
  "$py" - "$@" <<'PY'
import json, sys
r = json.load(open(sys.argv[1])); name, goal, kind = sys.argv[2], float(sys.argv[3]), sys.argv[4]
first = [k for k in r if k != name][0]
ratio = r[name]["ratio"]
if kind == "beside":  # no goal: a figure to set beside the others
    print(f"{name}: {r[name]['median']:.3f} s, {first} {r[first]['median']:.3f} s: "
          f"{1 / ratio:.1f}x its time")
elif kind == "within":
    times = 1 / ratio
    print(f"{name}: {r[name]['median']:.3f} s, {first} {r[first]['median']:.3f} s: {times:.1f}x "
          f"its time ({'goal of ' + str(goal) + 'x met' if times <= goal else 'BEYOND the goal of ' + str(goal) + 'x'})")
else:
    print(f"{name}: {r[name]['median']:.3f} s, {first} {r[first]['median']:.3f} s: {ratio:.1f}x "
          f"faster ({'goal of ' + str(goal) + 'x met' if ratio >= goal else 'BELOW the goal of ' + str(goal) + 'x'})")
PY
}

echo "== --peaks of the MSP library ($(wc -c <"$data/library.msp") bytes) against wc -l, $runs rounds"
"$py" "$here/interleave.py" --rounds "$runs" \
  "wc -l" "wc -l $data/library.msp" \
  "quorvel-calc" "$calc --peaks $data/library.msp" >"$data/msp.json"
report "$data/msp.json" "quorvel-calc" 6 within
# The share of the reading: the reader alone, on one thread.
wc_time=$("$py" -c 'import json,sys; print(json.load(open(sys.argv[1]))["wc -l"]["median"])' "$data/msp.json")
"$(realpath "$build/bench/reading_bench")" "$data/library.msp" | "$py" -c '
import re, sys
reading = float(re.search(r"reading (\d+\.\d+) s", sys.stdin.read()).group(1))
print(f"  the reader alone, on one thread: {reading:.3f} s, {reading / float(sys.argv[1]):.1f}x wc -l")' "$wc_time"

# The layouts are timed on two cores (both commands under taskset -c 0,1), as on the
# smallest machine the program is meant for, where the reading thread and the writing
# share them.
two_cores=()
if command -v taskset >/dev/null && [[ $(nproc --all) -ge 2 ]]; then
  two_cores=(taskset -c 0,1)
fi
echo "== --peaks of NIST-style libraries, by peak layout and line end, against wc -l of the same file, $runs rounds each${two_cores:+, on two cores}"
for name in "${libraries[@]}"; do
  file=$data/$name.msp
  "${two_cores[@]}" "$py" "$here/interleave.py" --rounds "$runs" \
    "wc -l" "wc -l $file" \
    "quorvel-calc" "$calc --peaks $file" >"$data/msp-$name.json"
  echo "$name ($(wc -c <"$file") bytes): $(report "$data/msp-$name.json" "quorvel-calc" 10 within)"
done

echo "== --peaks of the JCAMP-DX run ($(wc -c <"$data/run.jdx") bytes) against jcampconverter, $runs rounds"
"$py" "$here/interleave.py" --rounds "$runs" \
  "jcampconverter" "node $node_dir/jcamp_convert.mjs $data/run.jdx" \
  "quorvel-calc" "$calc --peaks $data/run.jdx" >"$data/jcamp.json"
report "$data/jcamp.json" "quorvel-calc" 10 faster
echo "wc -l of the JCAMP-DX run for comparison:"
"$py" "$here/interleave.py" --rounds "$runs" \
  "wc -l" "wc -l $data/run.jdx" "quorvel-calc" "$calc --peaks $data/run.jdx" >"$data/jcamp-wc.json"
report "$data/jcamp-wc.json" "quorvel-calc" 0 beside

echo "== peak memory of --peaks (max RSS)"
for file in 10mb 1gb; do
  /usr/bin/time -o "$data/rss" -f %M "$calc" --peaks "$data/$file.msp" >/dev/null 2>&1 || true
  kb=$(cat "$data/rss")
  echo "$(wc -c <"$data/$file.msp") bytes: $kb KB"
done

[[ -s $data/profile.jdx ]] || "$py" "$here/make_inputs.py" profile 1000000 "$data/profile.jdx"
echo "== --scheme of a profile of 10^6 points ($(wc -c <"$data/profile.jdx") bytes) against --candidates of it, $runs rounds"
"$py" "$here/interleave.py" --rounds "$runs" \
  "candidates" "$calc --candidates $data/profile.jdx --voltage 8000" \
  "scheme" "$calc --scheme $data/profile.jdx --voltage 8000" >"$data/scheme.json"
report "$data/scheme.json" "scheme" 2 within

# --search of the 300,000-record library for one of its records, its peaks jittered,
# against --peaks of the same library (goal: within 1.5x).
[[ -s $data/query.msp ]] || "$py" - "$data/library.msp" "$data/query.msp" <<'PY'
import random, sys
r = random.Random(5)
lines, record, count = open(sys.argv[1]).read().split("\n"), [], 0
for line in lines:
    if line.startswith("Name:"):
        count += 1
    if count == 1234:
        record.append(line)
    elif count > 1234:
        break
out = []
for line in record:
    parts = line.split()
    if len(parts) == 2 and parts[0].isdigit():
        out.append(f"{parts[0]} {max(1, round(int(parts[1]) * r.uniform(0.7, 1.3)))}")
    else:
        out.append(line)
open(sys.argv[2], "w").write("\n".join(out) + "\n")
PY
# The same on the library of every layout and line end mixed, as collected libraries are.
for name in library mixed-all; do
  echo "== --search of $name.msp for a jittered record against --peaks of it, $runs rounds"
  "$py" "$here/interleave.py" --rounds "$runs" \
    "peaks" "$calc --peaks $data/$name.msp" \
    "search" "$calc --search $data/$name.msp --spectrum $data/query.msp" >"$data/search-$name.json"
  report "$data/search-$name.json" "search" 1.5 within
done

# The same search in numpy (bench/numpy_search.py, what a user would write instead):
# its best ten the same records with the same match factors, and its time (goal: at least
# 20x quorvel-calc's).
for name in library mixed-all; do
  "$calc" --search "$data/$name.msp" --spectrum "$data/query.msp" 2>/dev/null |
    awk -F'\t' '{printf "%s\t%s\n", $2, $6}' >"$data/search-calc.out"
  "$py" "$here/numpy_search.py" "$data/$name.msp" "$data/query.msp" |
    awk -F'\t' '{printf "%s\t%s\n", $1, $3}' >"$data/search-numpy.out"
  cmp -s "$data/search-calc.out" "$data/search-numpy.out" && same="the same ten hits and match factors" ||
    same="HITS DIFFER"
  echo "== --search of $name.msp against numpy_search.py: $same"
done
search_runs=${SEARCH_RUNS:-3}  # a numpy round takes most of a minute
echo "== --search of library.msp against numpy_search.py, $search_runs rounds"
"$py" "$here/interleave.py" --rounds "$search_runs" --warmup 0 \
  "numpy" "$py $here/numpy_search.py $data/library.msp $data/query.msp" \
  "quorvel-calc --search" "$calc --search $data/library.msp --spectrum $data/query.msp" \
  >"$data/search-numpy.json"
report "$data/search-numpy.json" "quorvel-calc --search" 20 faster

echo "== the isotope partners of large transitions, against a budget of 1 ms a call"
"$(realpath "$build/bench/partners_bench")" || true

#!/usr/bin/env bash
# quorvel-calc --batch against the numpy script a user would write instead, side by side
# in one run: a peak list of LINES (default 100000) random calculations, m* between 20 and
# 1000 and M+ up to 1000 (seeded), in each output format; then the peak memory for a
# tenth of the lines and for all of them, which must be the same.
# usage: bench/batch_bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/release}
calc=$(realpath "$build/quorvel-calc")
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
lines=${LINES:-100000}
runs=${RUNS:-5}
export LC_ALL=C
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

peaks() {  # peaks N FILE
  "$py" -c 'import random,sys; r=random.Random(9); n=int(sys.argv[1])
with open(sys.argv[2],"w") as f:
    for _ in range(n): f.write(f"{r.uniform(20,1000):.2f}\t{r.randint(1,1000)}\n")' "$1" "$2"
}
peaks "$lines" "$tmp/peaks.txt"
peaks $((lines / 10)) "$tmp/tenth.txt"

"$calc" --batch "$tmp/peaks.txt" >"$tmp/calc.out"
"$py" "$here/numpy_batch.py" "$tmp/peaks.txt" >"$tmp/numpy.out"
# Python rounds a tie at the fourth decimal held exactly (351.5625) to even, quorvel-calc
# away from zero; every other line must be the same.
differing=$(diff <(tr -d '\r' <"$tmp/calc.out") <(tr -d '\r' <"$tmp/numpy.out") | grep -c '^<' || true)
same="$differing of $(wc -l <"$tmp/calc.out") rows differ, ties Python rounds to even"
echo "== quorvel-calc --batch against numpy_batch.py, $lines lines ($runs interleaved rounds; medians, and the median of each round's ratio; tab: $same, $(wc -c <"$tmp/calc.out") bytes)"
"$py" "$here/interleave.py" --rounds "$runs" \
  numpy "$py $here/numpy_batch.py $tmp/peaks.txt" \
  tab "$calc --batch $tmp/peaks.txt" \
  csv "$calc --format csv --batch $tmp/peaks.txt" \
  json "$calc --format json --batch $tmp/peaks.txt" >"$tmp/h.json"
"$py" - "$tmp/h.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
for fmt in ("tab", "csv", "json"):
    ratio = r[fmt]["ratio"]
    print(f"{fmt:5s} {r[fmt]['median']:.3f} s, numpy {r['numpy']['median']:.3f} s: {ratio:.1f}x "
          f"({'goal of 20x met' if ratio >= 20 else 'BELOW the goal of 20x'})")
PY

echo "== peak memory (max RSS)"
for file in tenth peaks; do
  for fmt in tab csv json; do
    kb=$( { /usr/bin/time -f %M "$calc" --format "$fmt" --batch "$tmp/$file.txt" >/dev/null; } 2>&1 )
    echo "$fmt, $(wc -l <"$tmp/$file.txt") lines: $kb KB"
  done
done

#!/usr/bin/env bash
# Times quorvel-calc against the numpy script a user would write instead, side by side
# in one run, and prints the ratios; then the peak memory and the growth of time with
# the span up to the largest input the search admits.
# usage: bench/run.sh [BUILD_DIR]   (`make bench` builds the release preset and runs it)
set -euo pipefail
build=${1:-build/release}
calc=$(realpath "$build/quorvel-calc")
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3  # Debian's, with python3-numpy
runs=${RUNS:-5}
export LC_ALL=C
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mean() {  # mean NAME JSON: the mean time of the named command, in seconds
  "$py" -c 'import json,sys; r=json.load(open(sys.argv[2]))["results"]; print(next(x["mean"] for x in r if x["command"]==sys.argv[1]))' "$1" "$2"
}

echo "== quorvel-calc against the numpy script ($runs runs each, output to a file)"
for case in "356.58|9999998" "|999998"; do
  mstar=${case%|*} mion=${case#*|}
  "$calc" "$mstar" "$mion" >"$tmp/calc.out"
  "$py" "$here/numpy_calc.py" "$mstar" "$mion" >"$tmp/numpy.out"
  cmp -s "$tmp/calc.out" "$tmp/numpy.out" && same="same bytes" || same="OUTPUTS DIFFER"
  hyperfine -N --warmup 1 --runs "$runs" --output="$tmp/bench.out" --export-json "$tmp/h.json" \
    -n calc "$calc '$mstar' $mion" -n numpy "$py $here/numpy_calc.py '$mstar' $mion" >/dev/null
  c=$(mean calc "$tmp/h.json") n=$(mean numpy "$tmp/h.json")
  printf "m* '%s' M+ %s: quorvel-calc %.3f s, numpy %.3f s, ratio %.1fx (%s, %s bytes)\n" \
    "$mstar" "$mion" "$c" "$n" "$("$py" -c "print($n/$c)")" "$same" "$(wc -c <"$tmp/calc.out")"
done

echo "== peak memory and growth with the span (blank m*: every parent mass a row)"
prev=""
for mion in 1249998 2499998 4999998 9999998; do
  /usr/bin/time -f "%e %M" -o "$tmp/t" "$calc" "" "$mion" | cat >/dev/null
  read -r secs kb <"$tmp/t"
  rows=$((mion + 2))
  line=$(printf "M+ %-8s %8d rows: %6.2f s, peak %4d MB" "$mion" "$rows" "$secs" $((kb / 1024)))
  if [[ -n $prev ]]; then
    line+=$(printf ", time x%.2f for rows x2 (n log n would give x%.2f)" \
      "$("$py" -c "print($secs/$prev)")" "$("$py" -c "import math; print(2*math.log($rows)/math.log($rows/2))")")
  fi
  echo "$line"
  prev=$secs
done

#!/usr/bin/env bash
# quorvel-calc's speed and memory, each goal a ratio measured side by side in one run, in
# interleaved rounds (bench/interleave.py), as the median of the rounds' ratios:
#  - ten million rows through a pipe against cat of the same bytes, from a file in the
#    page cache, through the same pipe (goal: at most 2 times cat's time);
#  - against the numpy script a user would write instead (goal: at least 30 times faster);
#  - peak memory at ten million rows (goal: at most 155 MB);
#  - the outputs compared, as files, with the reference rows made the slow way.
# usage: bench/run.sh [BUILD_DIR]   (`make bench` builds the release preset and runs it)
set -euo pipefail
build=${1:-build/release}
calc=$(realpath "$build/quorvel-calc")
reference=$(realpath "$build/bench/reference_rows")
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3  # Debian's, with python3-numpy
runs=${RUNS:-5}
pipe_runs=${PIPE_RUNS:-9}  # rounds of the pipe comparison, which take about a second each
export LC_ALL=C
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

interleave() {  # interleave ARGS...: times in interleaved rounds (see bench/interleave.py)
  "$py" "$here/interleave.py" --rounds "$runs" "$@"
}
field() {  # field NAME KEY JSON: a command's median or ratio from interleave's report
  "$py" -c 'import json,sys; print(json.load(open(sys.argv[3]))[sys.argv[1]][sys.argv[2]])' "$1" "$2" "$3"
}
verdict() {  # verdict RATIO OP GOAL: "met" or "NOT MET"
  "$py" -c 'import sys; r,op,g=float(sys.argv[1]),sys.argv[2],float(sys.argv[3]); print("met" if (r<=g if op=="<=" else r>=g) else "NOT MET")' "$@"
}

echo "== the same bytes as the reference (every field from the library's digits, rows sorted as strings)"
for case in "0|9999998" "356.58|9999998" "0|999998"; do
  mstar=${case%|*} mion=${case#*|}
  "$calc" "$mstar" "$mion" >"$tmp/calc.out"
  "$reference" "$mstar" "$mion" >"$tmp/reference.out"
  cmp -s "$tmp/calc.out" "$tmp/reference.out" && same="same bytes" || same="OUTPUTS DIFFER"
  echo "m* $mstar M+ $mion: $(wc -l <"$tmp/calc.out") rows, $same"
done

echo "== ten million rows through a pipe, against cat of the same bytes through the same pipe ($pipe_runs interleaved rounds; medians, and the median of each round's ratio)"
"$calc" 0 9999998 >"$tmp/rows.tab"
cat "$tmp/rows.tab" >/dev/null  # into the page cache
interleave --rounds "$pipe_runs" calc "bash -c '$calc 0 9999998 | cat >/dev/null'" \
  cat "bash -c 'cat $tmp/rows.tab | cat >/dev/null'" >"$tmp/pipe.json"
c=$(field calc median "$tmp/pipe.json") k=$(field cat median "$tmp/pipe.json")
ratio=$(field cat ratio "$tmp/pipe.json")  # calc's time over cat's, round by round
printf "quorvel-calc 0 9999998 | cat: %.3f s, cat of its %s bytes | cat: %.3f s: %.2f times cat's time (goal at most 2: %s)\n" \
  "$c" "$(wc -c <"$tmp/rows.tab")" "$k" "$ratio" "$(verdict "$ratio" "<=" 2)"
rm "$tmp/rows.tab"

echo "== against the numpy script ($runs interleaved rounds, output to a file; medians, and the median of each round's ratio)"
for case in "356.58|9999998" "|999998"; do
  mstar=${case%|*} mion=${case#*|}
  "$calc" "$mstar" "$mion" >"$tmp/calc.out"
  "$py" "$here/numpy_calc.py" "$mstar" "$mion" >"$tmp/numpy.out"
  cmp -s "$tmp/calc.out" "$tmp/numpy.out" && same="same bytes" || same="OUTPUTS DIFFER"
  interleave --output "$tmp/bench.out" numpy "$py $here/numpy_calc.py '$mstar' $mion" \
    calc "$calc '$mstar' $mion" >"$tmp/h.json"
  c=$(field calc median "$tmp/h.json") n=$(field numpy median "$tmp/h.json")
  ratio=$(field calc ratio "$tmp/h.json")
  printf "m* '%s' M+ %s: quorvel-calc %.3f s, numpy %.3f s, %.1f times faster (goal at least 30: %s; %s)\n" \
    "$mstar" "$mion" "$c" "$n" "$ratio" "$(verdict "$ratio" ">=" 30)" "$same"
done

echo "== every charge case against the singly charged rows alone ($pipe_runs interleaved rounds, through a pipe; medians, and the median of each round's ratio)"
interleave --rounds "$pipe_runs" charges "bash -c '$calc --charges 356.58 9999998 | cat >/dev/null'" \
  plain "bash -c '$calc 356.58 9999998 | cat >/dev/null'" >"$tmp/charges.json"
c=$(field charges median "$tmp/charges.json") p=$(field plain median "$tmp/charges.json")
ratio=$(field plain ratio "$tmp/charges.json")  # the charges' time over the plain run's
printf "quorvel-calc --charges 356.58 9999998: %.3f s (%s rows), without --charges %.3f s (%s rows): %.2f times the plain run's time (goal at most 4: %s)\n" \
  "$c" "$("$calc" --charges 356.58 9999998 | wc -l)" "$p" "$("$calc" 356.58 9999998 | wc -l)" \
  "$ratio" "$(verdict "$ratio" "<=" 4)"

echo "== peak memory, and growth with the span (blank m*: every parent mass a row)"
prev=""
for mion in 1249998 2499998 4999998 9999998; do
  /usr/bin/time -f "%e %M" -o "$tmp/t" "$calc" "" "$mion" | cat >/dev/null
  read -r secs kb <"$tmp/t"
  rows=$((mion + 2))
  line=$(printf "M+ %-8s %8d rows: %6.2f s, peak %4d MB" "$mion" "$rows" "$secs" $((kb / 1024)))
  if [[ -n $prev ]]; then
    line+=$(printf ", time x%.2f for rows x2" "$("$py" -c "print($secs/$prev)")")
  fi
  if [[ $mion == 9999998 ]]; then
    line+=" (goal at most 155 MB: $([[ $((kb / 1024)) -le 155 ]] && echo met || echo NOT MET))"
  fi
  echo "$line"
  prev=$secs
done

#!/usr/bin/env bash
# Checks quorvel-calc's bytes, messages and exit statuses.
set -u
calc=$1
failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ $2 != "$3" ]]; then
    printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}
run() {  # run ARGS...: sets out (hex), err, status
  local tmp
  tmp=$(mktemp -d)
  "$calc" "$@" >"$tmp/out" 2>"$tmp/err"
  status=$?
  out=$(od -An -v -tx1 "$tmp/out" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//')
  err=$(cat "$tmp/err")
  rm -rf "$tmp"
}
export LC_ALL=C

# The two-row worked example, 112 bytes.
run 356.58 385
check "example bytes" "20 20 20 20 20 30 2e 30 30 32 09 20 20 20 33 38 \
36 2e 30 30 30 09 20 20 20 33 37 31 2e 30 30 30 \
09 20 20 20 20 31 35 2e 30 30 30 09 20 20 20 33 \
35 36 2e 35 38 33 0d 0a 20 20 20 20 20 30 2e 30 \
33 36 09 20 20 20 33 38 34 2e 30 30 30 09 20 20 \
20 33 37 30 2e 30 30 30 09 20 20 20 20 31 34 2e \
30 30 30 09 20 20 20 33 35 36 2e 35 31 30 0d 0a" "$out"
check "example status" 0 "$status"
check "example stderr" "" "$err"

# The locale's separators, for reading and writing.
LC_ALL=de_DE.UTF-8 run "356,58" "1.385"
check "comma rows" "     0,002	   386,000	   371,000	    15,000	   356,583" \
  "$(LC_ALL=de_DE.UTF-8 "$calc" 356,58 385 | head -n 1 | tr -d '\r')"
LC_ALL=en_US.UTF-8 run "356.58" "1,000"
check "thousands separator read" 0 "$status"

# No rows: no bytes.
run 356.58 300
check "no rows" "" "$out"
check "no rows status" 0 "$status"

# Errors as the error display shows them, with the full stop.
run abc 386
check "not a number" "quorvel-calc: 'abc' is not a valid floating point value." "$err"
check "not a number status" 1 "$status"
check "not a number output" "" "$out"
run 1e400 386
check "overflow" "quorvel-calc: Floating point overflow." "$err"
run 0 20000000
check "span" "quorvel-calc: The search from m* 0 to M+ 20000000 would try 20000002 parent masses; at most 10000000 are allowed." "$err"
check "span status" 1 "$status"

run 10e9223372036854775807 386
check "exponent past its type" "quorvel-calc: Floating point overflow." "$err"
check "exponent past its type status" 1 "$status"
check "exponent past its type output" "" "$out"
run $'356.58\x7f' 385
check "DEL trimmed" 0 "$status"
check "DEL trimmed rows" 112 "$(((${#out} + 1) / 3))"
# Span messages name their masses whole, however small or large.
for mstar in 1e-300 -1e-300 1.2345678901234568e-16; do
  run "$mstar" 20000000
  check "span $mstar" "quorvel-calc: The search from m* $mstar to M+ 20000000 would try 20000002 parent masses; at most 10000000 are allowed." "$err"
done
run 1e300 386
check "mass out of range" "quorvel-calc: Metastable mass 1e+300 is out of range: its whole part must lie between -2147483648 and 2147483647." "$err"

# A fault after a row: the row first, then the message.
run -4 10
check "fault rows" "20 20 20 20 20 30 2e 30 30 30 09 20 20 20 20 2d 31 2e 30 30 30 09 \
20 20 20 20 20 32 2e 30 30 30 09 20 20 20 20 2d 33 2e 30 30 30 09 20 20 20 20 2d 34 2e \
30 30 30 0d 0a" "$out"
check "fault message" "quorvel-calc: Invalid floating point operation." "$err"
check "fault status" 1 "$status"

# Usage.
run 356.58
check "missing argument status" 2 "$status"
check "missing argument usage" "usage: quorvel-calc MSTAR MION (see quorvel-calc --help)" "$err"
run 1 2 3
check "extra argument status" 2 "$status"
run --help
check "help status" 0 "$status"
check "help stderr" "" "$err"
[[ -n $out ]] || { echo "FAIL help prints nothing"; failures=$((failures + 1)); }
# Output that cannot be written is an error, for the help as for rows.
for args in "--help" "356.58 386"; do
  # shellcheck disable=SC2086
  err=$("$calc" $args 2>&1 >/dev/full)
  status=$?
  check "$args to a full disk" "1 quorvel-calc: Stream write error." "$status $err"
  # shellcheck disable=SC2086
  err=$("$calc" $args 2>&1 >&-)
  status=$?
  check "$args to a closed output" "1 quorvel-calc: Stream write error." "$status $err"
done

# A blank m* with M+ 999998: a million rows of 56 bytes, but the last one's M1 and
# loss, 1000000.000, are a character wider than their fields.
bytes=$("$calc" "" 999998 | wc -c)
check "million rows" $((1000000 * 56 + 2)) "$bytes"

((failures == 0)) && echo "all quorvel-calc checks passed"
exit $((failures > 0))

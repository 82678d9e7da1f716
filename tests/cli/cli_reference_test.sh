#!/usr/bin/env bash
# quorvel-calc's rows, made on several threads and from the row before where they can
# be, against the reference: every field from the library's digits, rows sorted as
# strings. Inputs whose lists run over many pieces, over the widths of the M1 field,
# over negative masses and a fault, and every error up to the widest tolerance.
# usage: cli_reference_test.sh QUORVEL_CALC REFERENCE_ROWS
set -euo pipefail
calc=$1 reference=$2
export LC_ALL=C
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
check() {  # check MSTAR MION [TOLERANCE]
  local tolerance=${3:-0.07}
  "$reference" "$1" "$2" "$tolerance" >"$tmp/expected" 2>/dev/null || true
  "$calc" --tolerance "$tolerance" "$1" "$2" >"$tmp/actual" 2>/dev/null || true
  if ! cmp -s "$tmp/expected" "$tmp/actual"; then
    echo "FAIL: $* ($(wc -l <"$tmp/actual") rows, reference $(wc -l <"$tmp/expected"))"
    cmp "$tmp/expected" "$tmp/actual" | head -1
    failed=1
  fi
}
check 0 400000             # every mass a row, consecutive masses: rows from the row before
check 356.58 1100000       # seventy errors, each a few runs of M1
check 0 1000100            # "1000000.000" before "999999.000"
check 9999000.5 10001000   # seven digits, then eight
check 95000.25 1003000 0.5 # every error up to 0.5
check 0.0001 300000 0.5    # M2 and M1 - M2 step with M1
check -300000 5            # negative masses, then 0/0 ends the search
check 2147480000.5 2147483647
exit $failed

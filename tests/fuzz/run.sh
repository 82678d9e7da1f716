#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build for a while, starting from the committed
# seed corpus, and keeps what it finds in a corpus outside the source tree.
#   run.sh BUILD_DIR SECONDS CORPUS_DIR
# An input that fails a check is saved as CORPUS_DIR/<target>-crash-…; add it to
# tests/fuzz/corpus/<target>/ with a name that says what it found, and fix the fault.
set -euo pipefail
build=$1
seconds=$2
corpus=$3
here=$(cd "$(dirname "$0")" && pwd)
failed=()
for target in read format search jcamp msp peaklist; do
  mkdir -p "$corpus/$target"
  echo "== ${target}_fuzz for ${seconds} s, corpus $corpus/$target"
  # The spectrum readers' seeds are whole files, and memory must stay bounded on any.
  limits=(-max_len=4096)
  [[ $target == jcamp || $target == msp || $target == peaklist ]] &&
    limits=(-max_len=16384 -rss_limit_mb=1024)
  if ! "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" "${limits[@]}" \
      -print_final_stats=1 -artifact_prefix="$corpus/$target-" \
      "$corpus/$target" "$here/corpus/$target"; then
    failed+=("$target")
  fi
done
if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $corpus)" >&2
  exit 1
fi

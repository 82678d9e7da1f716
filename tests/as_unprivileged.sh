#!/usr/bin/env bash
# Runs a test program as an ordinary user: as root, as "nobody" with no extra groups,
# from a copy in a directory of its own (the build tree may lie where nobody can
# reach); as anyone else, as that user. A skipped test must not pass unseen, so the
# program's own "SKIP" lines fail the run.
#   as_unprivileged.sh PROGRAM [ARGUMENTS...]
set -u
home=$(mktemp -d /tmp/quorvel-unprivileged.XXXXXX)
trap 'rm -rf "$home"' EXIT
program=$1
shift
if [[ $(id -u) -eq 0 ]]; then
  cp "$program" "$home/"
  program=$home/$(basename "$program")
  chown -R nobody "$home"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
  run=()
fi
output=$(cd "$home" && HOME=$home TMPDIR=$home XDG_RUNTIME_DIR=$home "${run[@]}" "$program" "$@" 2>&1)
status=$?
printf '%s\n' "$output"
if grep -q '^SKIP' <<<"$output"; then
  echo "FAIL: a test was skipped although it ran as $("${run[@]}" id -un)"
  exit 1
fi
exit "$status"

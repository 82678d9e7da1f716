#!/usr/bin/env bash
# Runs a command as an ordinary user: as root, as "nobody" with no extra groups and a
# home of its own; as anyone else, as that user. A skipped test must not pass unseen,
# so the command's own "SKIP" lines fail the run.
set -u
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
if [[ $(id -u) -eq 0 ]]; then
  chown nobody "$home"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
  run=()
fi
output=$(HOME=$home XDG_RUNTIME_DIR=$home "${run[@]}" "$@" 2>&1)
status=$?
printf '%s\n' "$output"
if grep -q '^SKIP' <<<"$output"; then
  echo "FAIL: a test was skipped although it runs as $(id -un nobody 2>/dev/null || id -un)"
  exit 1
fi
exit "$status"

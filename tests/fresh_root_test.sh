#!/usr/bin/env bash
# Runs the README's two set-up commands as a newcomer would, in a fresh Debian 12 root:
# a debootstrap minbase chroot with only g++, cmake, make, git, GoogleTest, python3 and
# sudo (kept in CHROOT, made once), a clone of this repository's HEAD in it, then
#   make test                            installs what is missing, builds, passes;
#   make run                             opens the window on an X server (20 s).
# Not a CI test: it downloads a Debian system. Run as root:
#   tests/fresh_root_test.sh [CHROOT]
set -euo pipefail
root=${1:-/var/tmp/quorvel-fresh}
repo=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*"; exit 1; }

if [[ ! -x $root/usr/bin/apt-get ]]; then
  debootstrap --variant=minbase --include=g++,cmake,make,git,libgtest-dev,python3,sudo \
    bookworm "$root" http://deb.debian.org/debian >/dev/null
fi
mounts=()
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
  return 0
}
trap cleanup EXIT
for dir in proc sys dev dev/pts; do
  mkdir -p "$root/$dir"
  mount --bind "/$dir" "$root/$dir"
  mounts+=("$root/$dir")
done
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

rm -rf "$root/root/quorvel"
git clone -q "$repo" "$root/root/quorvel"
echo "cloned $(git -C "$repo" rev-parse --short HEAD) into $root/root/quorvel"

start=$SECONDS
in_root sh -c 'cd /root/quorvel && make test' >"$root/tmp/make-test.log" 2>&1 ||
  { tail -n 40 "$root/tmp/make-test.log"; fail "make test"; }
echo "make test: $(grep -E 'tests passed|tests failed' "$root/tmp/make-test.log")," \
  "$((SECONDS - start)) s"

# The window on a virtual X server of the root's own, ended after 20 s.
rm -f "$root/tmp/window"
in_root sh -c 'cd /root/quorvel && xvfb-run -a sh -c "(sleep 15;
  xdotool search --name \"^Quorvel  V1\\.0\$\" >/tmp/window) & timeout 20 make run; wait"' \
  >"$root/tmp/make-run.log" 2>&1 || true
[[ -s $root/tmp/window ]] || { tail -n 20 "$root/tmp/make-run.log"; fail "make run showed no window"; }
echo "make run: the window \"Quorvel  V1.0\" is up ($(head -n 1 "$root/tmp/window"))"

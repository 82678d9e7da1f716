#!/usr/bin/env bash
# Installs the Debian package on a fresh, minimal Debian 12 and uses it there, as a
# newcomer would: a debootstrap chroot (kept in CHROOT, made once), then
#   apt-get install ./quorvel_<version>_<arch>.deb    with its dependencies;
#   /usr/bin/quorvel-calc 356.58 385                   the worked example's 112 bytes;
#   the desktop file's Exec line                       opens the window on an X server;
#   the window's home page link                        hands the installed guide to xdg-open;
#   apt-get remove quorvel                             leaves none of its files behind.
# Not a CI test: it downloads a Debian system. Run as root:
#   tests/deb_fresh_install.sh build/release/quorvel_1.0_amd64.deb [CHROOT]
set -euo pipefail
deb=$(realpath "$1")
root=${2:-/var/tmp/quorvel-bookworm}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

if [[ ! -x $root/usr/bin/apt-get ]]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
fi
mounts=()
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
  [[ -n ${xvfb:-} ]] && kill "$xvfb" 2>/dev/null
  return 0
}
trap cleanup EXIT
for dir in proc sys dev dev/pts tmp/.X11-unix; do
  mkdir -p "$root/$dir" "/$dir"
  mount --bind "/$dir" "$root/$dir"
  mounts+=("$root/$dir")
done
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

cp "$deb" "$root/tmp/"
name=$(basename "$deb")
in_root apt-get update -q >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./tmp/$name" \
  >"$root/tmp/install.log" 2>&1 || { cat "$root/tmp/install.log"; fail "apt-get install"; }
echo "installed: $(in_root dpkg-query -W -f='${Package} ${Version}' quorvel)," \
  "$(grep -c '^Setting up' "$root/tmp/install.log") packages set up"

expected=$(printf '     0.002\t   386.000\t   371.000\t    15.000\t   356.583\r\n     0.036\t   384.000\t   370.000\t    14.000\t   356.510\r\n' | od -An -tx1)
actual=$(in_root /usr/bin/quorvel-calc 356.58 385 | od -An -tx1)
[[ $actual == "$expected" ]] || fail "quorvel-calc printed $actual"
echo "quorvel-calc 356.58 385: the 112 bytes"

# The menu entry's command, on an X server of the host's, with a stand-in xdg-open that
# notes what it is asked to open.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.quorvel.Quorvel.desktop")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>/tmp/quorvel-fresh-display 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s /tmp/quorvel-fresh-display ]] && break; sleep 0.05; done
display=":$(cat /tmp/quorvel-fresh-display)"
mkdir -p "$root/tmp/bin"
printf '#!/bin/sh\necho "$1" >/tmp/opened\n' >"$root/tmp/bin/xdg-open"
chmod +x "$root/tmp/bin/xdg-open"
rm -f "$root/tmp/opened"
chroot "$root" env -i PATH=/tmp/bin:/usr/bin:/bin HOME=/root DISPLAY="$display" \
  sh -c "$exec_line" >"$root/tmp/quorvel.log" 2>&1 &
window=$(DISPLAY=$display timeout 20 xdotool search --sync --name '^Quorvel  V1\.0$' | head -n 1) ||
  { cat "$root/tmp/quorvel.log"; fail "no window from Exec=$exec_line"; }
echo "Exec=$exec_line opened the window $window"
sleep 1
DISPLAY=$display xdotool mousemove --window "$window" 84 214 click 1
for _ in $(seq 100); do [[ -s $root/tmp/opened ]] && break; sleep 0.05; done
opened=$(cat "$root/tmp/opened" 2>/dev/null || true)
[[ $opened == file:///usr/share/doc/quorvel/guide.html ]] || fail "the home page link opened '$opened'"
[[ -f $root/usr/share/doc/quorvel/guide.html ]] || fail "no installed guide"
echo "the home page link opened $opened"
DISPLAY=$display xdotool key --window "$window" --clearmodifiers alt+q
sleep 1

mapfile -t files < <(in_root dpkg-query -L quorvel | while read -r f; do [[ -f $root$f ]] && echo "$f"; done)
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q quorvel >/dev/null
left=()
for f in "${files[@]}"; do [[ -e $root$f ]] && left+=("$f"); done
((${#left[@]} == 0)) || fail "apt-get remove left ${left[*]}"
in_root dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q 'installed' &&
  fail "quorvel is still installed"
echo "apt-get remove quorvel: none of its ${#files[@]} files left"

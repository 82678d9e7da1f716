#!/usr/bin/env bash
# Starts the real quorvel on a real X server (Xvfb with the openbox window manager),
# waits for its window "Quorvel  V1.0", points at each of the four links and clicks it,
# then closes the window with Alt+Q and expects a clean exit: proof that the X11
# platform plugin and every runtime package are installed, and that each link turns red
# under the pointer and reaches the desktop's "open" (here a stand-in xdg-open that
# notes the address it is given).
set -u
quorvel=$1
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -s $tmp/quorvel.log ]] && cat "$tmp/quorvel.log"; exit 1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.05; done
[[ -s $tmp/display ]] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$(cat "$tmp/display")"
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
pids+=($!)

mkdir "$tmp/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$tmp" >"$tmp/bin/xdg-open"
chmod +x "$tmp/bin/xdg-open"

PATH="$tmp/bin:$PATH" "$quorvel" >"$tmp/quorvel.log" 2>&1 &
app=$!
pids+=("$app")
window=$(timeout 20 xdotool search --sync --name '^Quorvel  V1\.0$' | head -n 1)
[[ -n $window ]] || fail "no window 'Quorvel  V1.0' appeared"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

# The window can be found before it is on screen, and dumping it fails until then.
for _ in $(seq 100); do xwd -silent -id "$window" >/dev/null 2>&1 && break; sleep 0.05; done

# Whether the link whose top left corner is at $1,$2 shows pure red.
red_at() { xwd -silent -id "$window" | "$here/xwd_has_colour.py" "$1" "$2" 100 13 255 0 0; }

# Each link by its top left corner, and the start of the address it opens.
links=("232 224 https://doi.org/10.1351/PAC-REC-06-04-06"
       "232 208 https://doi.org/10.1351/goldbook.F02507"
       "64 208 file:///"
       "64 224 https://en.wikipedia.org/wiki/Mass_spectrometry")
for entry in "${links[@]}"; do
  read -r left top address <<<"$entry"
  red_at "$left" "$top" && fail "the link at $left,$top is red before the pointer came"
  xdotool mousemove --window "$window" $((left + 20)) $((top + 6))
  red=no
  for _ in $(seq 40); do
    red_at "$left" "$top" && { red=yes; break; }
    sleep 0.05
  done
  [[ $red == yes ]] || fail "the link at $left,$top did not turn red under the pointer"
  : >"$tmp/opened"
  xdotool click 1
  for _ in $(seq 100); do [[ -s $tmp/opened ]] && break; sleep 0.05; done
  opened=$(cat "$tmp/opened")
  [[ $opened == "$address"* ]] || fail "the link at $left,$top opened '$opened', not $address"
  xdotool mousemove --window "$window" 400 100
done

xdotool key --window "$window" --clearmodifiers alt+q

for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "quorvel did not end on Alt+Q"
wait "$app"
status=$?
((status == 0)) || fail "quorvel exited with status $status"
echo "quorvel opened its window on X11, its four links turned red and opened, and Alt+Q ended it"

#!/usr/bin/env bash
# Starts the real quorvel on a real X server (Xvfb with the openbox window manager),
# waits for its window "Quorvel  V1.0", points at each of the four links and clicks it,
# then closes the window with Alt+Q and expects a clean exit: proof that the X11
# platform plugin and every runtime package are installed, and that each link turns red
# under the pointer and reaches the desktop's "open" (here a stand-in xdg-open that
# notes the address it is given; the home page must be an existing file, in
# $HOME_PAGE_DIR when that is set). It also maximises the window through the window
# manager, which the window undoes, and opens it at twice the density, where it must
# still lie wholly on the screen.
set -u
quorvel=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_server.sh"
start_x 1024x768x24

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
  if [[ $address == file://* ]]; then
    # The home page is the guide: a file that exists, where HOME_PAGE_DIR says if set.
    [[ -f ${opened#file://} ]] || fail "the home page link opened '$opened', which does not exist"
    [[ -z ${HOME_PAGE_DIR:-} || ${opened#file://} == "$HOME_PAGE_DIR"/* ]] ||
      fail "the home page link opened '$opened', not a file in $HOME_PAGE_DIR"
  fi
  xdotool mousemove --window "$window" 400 100
done

# The hints window managers read: the Motif hints offer neither the maximise function
# (0x10) nor its button (0x40).
read -r _ functions decorations _ < <(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //; s/,/ /g')
((functions & 0x10 || decorations & 0x40)) &&
  fail "the Motif hints offer maximising: functions $functions, decorations $decorations"

# Openbox offers maximising to every resizable window, whatever its hints; the window
# undoes it and keeps its size.
size_before=$(xwininfo -id "$window" | grep -E '^ +(Width|Height):' | tr -s ' ')
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
undone=no
for _ in $(seq 60); do
  sleep 0.05
  state=$(xprop -id "$window" _NET_WM_STATE)
  size_now=$(xwininfo -id "$window" | grep -E '^ +(Width|Height):' | tr -s ' ')
  [[ $state != *MAXIMIZED* && $size_now == "$size_before" ]] && { undone=yes; break; }
done
[[ $undone == yes ]] || fail "the window stayed maximised: $state, $size_now"

xdotool key --window "$window" --clearmodifiers alt+q

for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "quorvel did not end on Alt+Q"
wait "$app"
status=$?
((status == 0)) || fail "quorvel exited with status $status"
# On a screen of twice the density the design's place would put the window partly off
# the 1024 x 768 screen; it opens moved just enough to lie wholly on it.
QT_SCALE_FACTOR=2 "$quorvel" >"$tmp/quorvel.log" 2>&1 &
app=$!
pids+=("$app")
for _ in $(seq 200); do
  window=$(xdotool search --name '^Quorvel  V1\.0$' 2>/dev/null | head -n 1)
  [[ -n $window ]] && xprop -id "$window" _NET_FRAME_EXTENTS | grep -q '=' && break
  sleep 0.05
done
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
x=$(xwininfo -id "$window" | sed -n 's/^ *Absolute upper-left X: *//p')
y=$(xwininfo -id "$window" | sed -n 's/^ *Absolute upper-left Y: *//p')
w=$(xwininfo -id "$window" | sed -n 's/^ *Width: *//p')
h=$(xwininfo -id "$window" | sed -n 's/^ *Height: *//p')
frame="$((x - left)),$((y - top)) to $((x + w + right)),$((y + h + bottom))"
((x - left >= 0 && y - top >= 0 && x + w + right <= 1024 && y + h + bottom <= 768)) ||
  fail "at scale 2 the window's frame, $frame, is not wholly on the 1024 x 768 screen"
kill "$app"

echo "quorvel opened its window on X11, its four links turned red and opened, maximising was undone, Alt+Q ended it, and at scale 2 it opened wholly on screen"

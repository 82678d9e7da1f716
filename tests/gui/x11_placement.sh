#!/usr/bin/env bash
# Where the spectrum window comes up, on a real X server with a window manager (Xvfb and
# openbox), at two screen sizes: the calculator is moved to a place (low on the screen,
# centred, at the right edge), a file is opened with Ctrl+O as a user opens one, and the
# spectrum window's whole frame (the window manager's frame extents added) must lie on the
# screen; where the calculator leaves room beside it, the window must not cover it. A
# library is opened too: its chooser widens the window after it is shown.
# usage: x11_placement.sh QUORVEL SPECTRUM LIBRARY
set -u
quorvel=$1
spectrum=$2
library=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_server.sh"
export LC_ALL=C
cp "$spectrum" "$tmp/single.msp"
cp "$library" "$tmp/library.msp"

geometry() {  # geometry WINDOW: "x y width height" of its client area
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
extents() {  # extents WINDOW: "left right top bottom" of the frame the window manager adds
  xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ','
}

check() {  # check SCREEN_W SCREEN_H X Y FILE
  local screen_w=$1 screen_h=$2 x=$3 y=$4 file=$5
  "$quorvel" >"$tmp/quorvel.log" 2>&1 &
  local app=$!
  pids+=("$app")
  local window
  window=$(timeout 20 xdotool search --sync --name '^Quorvel  V1\.0$' | head -n 1)
  [[ -n $window ]] || fail "no window 'Quorvel  V1.0' appeared"
  xdotool windowmove --sync "$window" "$x" "$y" 2>/dev/null || xdotool windowmove "$window" "$x" "$y"
  sleep 0.5
  # On a busy machine a key typed into the dialog may be lost: the dialog (or the error
  # box a wrong name brings) is closed and the file asked for again, three times at most.
  local plot="" attempt
  for attempt in 1 2 3; do
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+o
    local dialog
    dialog=$(timeout 20 xdotool search --sync --name '^Open Spectrum$' | head -n 1)
    [[ -n $dialog ]] || fail "Ctrl+O opened no dialog"
    sleep 0.5
    xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    xdotool type --delay 20 "$tmp/$file"
    sleep 0.3
    xdotool key Return
    plot=$(timeout 10 xdotool search --sync --name "$file\$" | head -n 1)
    [[ -n $plot ]] && break
    echo "attempt $attempt: no spectrum window yet, asking again"
    for other in $(xdotool search --name '^(Open Spectrum|Quorvel)$' 2>/dev/null); do
      xdotool windowactivate --sync "$other" 2>/dev/null && xdotool key Escape
    done
    sleep 0.5
  done
  [[ -n $plot ]] || fail "no spectrum window for $file appeared"
  sleep 1.5  # the library's chooser widens the window once its titles have come
  read -r cx cy cw ch < <(geometry "$window")
  read -r el er et eb < <(extents "$window")
  read -r px py pw ph < <(geometry "$plot")
  read -r fl fr ft fb < <(extents "$plot")
  local left=$((px - fl)) top=$((py - ft)) right=$((px + pw + fr)) bottom=$((py + ph + fb))
  local where="at ${screen_w}x$screen_h with the calculator at $x,$y, $file:"
  ((left >= 0 && top >= 0 && right <= screen_w && bottom <= screen_h)) ||
    fail "$where the spectrum window's frame ($left,$top to $right,$bottom) leaves the screen"
  local calc_left=$((cx - el)) calc_right=$((cx + cw + er))
  local room=$((screen_w - calc_right > calc_left ? screen_w - calc_right : calc_left))
  if ((room >= right - left + 8)); then
    ((left >= calc_right || right <= calc_left)) ||
      fail "$where the spectrum window ($left to $right) covers the calculator ($calc_left to $calc_right)"
  fi
  echo "$where frame $left,$top to $right,$bottom; calculator $calc_left to $calc_right"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key --window "$window" --clearmodifiers alt+q
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
}

for screen in 1280x900 1920x1080; do
  start_x "${screen}x24"
  w=${screen%x*}
  h=${screen#*x}
  for place in "0 $((h * 2 / 3))" "$((w / 2 - 210)) $((h / 3))" "$((w - 430)) $((h - 330))"; do
    for file in single.msp library.msp; do
      # shellcheck disable=SC2086
      check "$w" "$h" $place "$file"
    done
  done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  pids=()
  sleep 0.3
done
echo "the spectrum window's frame stayed on the screen at every place"

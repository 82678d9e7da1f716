#!/usr/bin/env bash
# Starts the real quorvel with a spectrum file on its command line on a real X server
# (Xvfb with openbox): the calculator and the spectrum window, titled with the spectrum's
# title and the file's name, must both come up; Calculate (Alt+C) must then mark the row
# the spectrum supports, which the window's screenshot shows as a green dot at the end of
# the first row. Alt+Q in the calculator ends both.
set -u
quorvel=$1
spectrum=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_server.sh"
start_x 1280x800x24
export LC_ALL=C
cp "$spectrum" "$tmp/cholesterol.jdx"
"$quorvel" "$tmp/cholesterol.jdx" >"$tmp/quorvel.log" 2>&1 &
app=$!
pids+=("$app")
window=$(timeout 20 xdotool search --sync --name '^Quorvel  V1\.0$' | head -n 1)
[[ -n $window ]] || fail "no window 'Quorvel  V1.0' appeared"
plot=$(timeout 20 xdotool search --sync --name 'cholesterol\.jdx$' | head -n 1)
[[ -n $plot ]] || fail "no spectrum window for cholesterol.jdx appeared"
echo "spectrum window: $(xdotool getwindowname "$plot")"
# Beside the calculator, not over it: the screen has room on the right.
sleep 1
left_of() { xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *//p'; }
width_of() { xwininfo -id "$1" | sed -n 's/^ *Width: *//p'; }
calculator_right=$(($(left_of "$window") + $(width_of "$window")))
plot_left=$(left_of "$plot")
plot_right=$((plot_left + $(width_of "$plot")))
((plot_left >= calculator_right)) ||
  fail "the spectrum window (from x $plot_left) covers the calculator (to x $calculator_right)"
((plot_right <= 1280)) || fail "the spectrum window runs off the screen (to x $plot_right)"
echo "the spectrum window stands beside the calculator (x $plot_left to $plot_right)"
# The spectrum window opens after the calculator and may keep the focus a while: the
# calculator is activated, Alt+C pressed and the mark looked for until it shows.
marked=false
for _ in $(seq 20); do
  sleep 0.5
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key --window "$window" --clearmodifiers alt+c
  sleep 0.3
  xwd -silent -id "$window" >"$tmp/window.xwd" || continue
  if python3 - "$tmp/window.xwd" <<'PY'; then marked=true; break; fi
import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
size, bpl, ncolors = header[0], header[12], header[19]
pixels = data[size + 12 * ncolors:]
# Green pixels at the right end of the list's first line: the mark.
found = any(g > 100 and r < 80 and b < 80
            for y in range(75, 95) for x in range(370, 408)
            for b, g, r in [pixels[y * bpl + 4 * x: y * bpl + 4 * x + 3]])
sys.exit(0 if found else 1)
PY
done
$marked || fail "the supported row carries no mark"
echo "the row 386 -> 371 is marked"
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --window "$window" --clearmodifiers alt+q
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "Alt+Q did not end the program"
wait "$app" || fail "the program ended with status $?"
echo "Alt+Q ended the program"

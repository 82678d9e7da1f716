#!/usr/bin/env bash
# Makes the guide's and the AppStream listing's screenshots from a real run of the
# program on Xvfb with openbox, so that they always show the program as it is:
#   help-text.png         at rest, the short explanation in the list
#   worked-example.png    the rows for m* 356.58 and M+ 386
#   conversion-error.png  the error box for a pasted "abc"
#   hovered-link.png      a reference link under the pointer
#   loss-hint.png         the tooltip of the best row: what its loss may be
#   spectrum-window.png   a spectrum opened from the command line beside the calculator,
#                         after Calculate, the pointer on the row the spectrum supports
#   broad-peak.png        a profile's broad peak chosen from the keyboard, explained by
#                         the pair of peaks behind it with its energy release at 8 kV
#   head-to-tail.png      a small library searched for its first record, the fourth hit
#                         set head to tail against it
# Usage: make-screenshots.sh QUORVEL_BINARY OUTPUT_DIR   (needs netpbm and xclip)
set -euo pipefail
quorvel=$1
out=$2
mkdir -p "$out"
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.05; done
export DISPLAY=":$(cat "$tmp/display")"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR
export LC_ALL=C
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
"$quorvel" >"$tmp/quorvel.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^Quorvel  V1\.0$' | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
for _ in $(seq 100); do xwd -silent -id "$window" >/dev/null 2>&1 && break; sleep 0.05; done
# Away from the links, so that none shows its pointed-at font by chance.
xdotool mousemove --window "$window" 400 120
sleep 0.3

shot() {  # shot NAME: the window's client area
  xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$out/$1.png"
}
geometry() {  # geometry WINDOW: left top right bottom of its frame on the screen
  local x y w h l r t b
  x=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *//p')
  y=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left Y: *//p')
  w=$(xwininfo -id "$1" | sed -n 's/^ *Width: *//p')
  h=$(xwininfo -id "$1" | sed -n 's/^ *Height: *//p')
  l=0 r=0 t=0 b=0
  for _ in $(seq 40); do
    if xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '='; then
      read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
      break
    fi
    sleep 0.05
  done
  local right=$((x + w + r)) bottom=$((y + h + b))
  # A frame at the screen's edge is cut there.
  ((right > 1024)) && right=1024
  ((bottom > 768)) && bottom=768
  echo "$((x - l < 0 ? 0 : x - l)) $((y - t < 0 ? 0 : y - t)) $right $bottom"
}

shot help-text

xdotool key --window "$window" --clearmodifiers alt+c
sleep 0.5
shot worked-example

# The pointer on the best row. Its tooltip is a window of its own, which a shot of the
# screen shows black on Xvfb: it is taken by itself and pasted where it stands.
xdotool mousemove --window "$window" 120 80
sleep 0.2
xdotool mousemove --window "$window" 122 80
sleep 1.5
tip=$(xdotool search --onlyvisible --class quorvel | grep -vx "$window" | head -n 1)
read -r l1 t1 r1 b1 < <(geometry "$window")
tip_x=$(xwininfo -id "$tip" | sed -n 's/^ *Absolute upper-left X: *//p')
tip_y=$(xwininfo -id "$tip" | sed -n 's/^ *Absolute upper-left Y: *//p')
xwd -silent -id "$tip" | xwdtopnm 2>/dev/null >"$tmp/tip.pnm"
xwd -silent -root | xwdtopnm 2>/dev/null | pnmpaste "$tmp/tip.pnm" "$tip_x" "$tip_y" |
  pnmcut -left "$l1" -top "$t1" -width $((r1 - l1)) -height $((b1 - t1)) |
  pnmtopng >"$out/loss-hint.png"

xdotool mousemove --window "$window" 250 230
sleep 0.5
shot hovered-link
xdotool mousemove --window "$window" 400 120

# Pasted text goes in unfiltered; "abc" is no number, and the error box opens at once.
printf 'abc' | xclip -selection clipboard
xdotool mousemove --window "$window" 128 18 click 1
xdotool key --clearmodifiers ctrl+a ctrl+v
box=$(timeout 10 xdotool search --sync --onlyvisible --name "^Quorvel\$" | head -n 1)
sleep 1
read -r l1 t1 r1 b1 < <(geometry "$window")
read -r l2 t2 r2 b2 < <(geometry "$box")
left=$((l1 < l2 ? l1 : l2)); top=$((t1 < t2 ? t1 : t2))
right=$((r1 > r2 ? r1 : r2)); bottom=$((b1 > b2 ? b1 : b2))
xwd -silent -root | xwdtopnm 2>/dev/null |
  pnmcut -left "$left" -top "$top" -width $((right - left)) -height $((bottom - top)) |
  pnmtopng >"$out/conversion-error.png"
xdotool key --clearmodifiers Return 2>/dev/null || true
xdotool key --clearmodifiers Escape 2>/dev/null || true
kill "${pids[2]}" 2>/dev/null || true
sleep 0.5

# A spectrum from the command line, beside the calculator.
here=$(cd "$(dirname "$0")/.." && pwd)
cp "$here/tests/data/spectra/cholesterol-like.msp" "$tmp/cholesterol.msp"
"$quorvel" "$tmp/cholesterol.msp" >"$tmp/quorvel2.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^Quorvel  V1\.0$' | head -n 1)
plot=$(timeout 20 xdotool search --sync --name 'cholesterol\.msp$' | head -n 1)
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --window "$window" --clearmodifiers alt+c
sleep 0.5
xdotool mousemove --window "$window" 120 80
sleep 0.2
xdotool mousemove --window "$window" 122 80
sleep 1.5
read -r l1 t1 r1 b1 < <(geometry "$window")
read -r l2 t2 r2 b2 < <(geometry "$plot")
tip=$(xdotool search --onlyvisible --class quorvel | grep -vx -e "$window" -e "$plot" | head -n 1 || true)
left=$((l1 < l2 ? l1 : l2)); top=$((t1 < t2 ? t1 : t2))
right=$((r1 > r2 ? r1 : r2)); bottom=$((b1 > b2 ? b1 : b2))
xwd -silent -root | xwdtopnm 2>/dev/null >"$tmp/screen.pnm"
if [[ -n $tip ]]; then
  tip_x=$(xwininfo -id "$tip" | sed -n 's/^ *Absolute upper-left X: *//p')
  tip_y=$(xwininfo -id "$tip" | sed -n 's/^ *Absolute upper-left Y: *//p')
  xwd -silent -id "$tip" | xwdtopnm 2>/dev/null >"$tmp/tip.pnm"
  pnmpaste "$tmp/tip.pnm" "$tip_x" "$tip_y" "$tmp/screen.pnm" >"$tmp/pasted.pnm"
  mv "$tmp/pasted.pnm" "$tmp/screen.pnm"
fi
pnmcut -left "$left" -top "$top" -width $((right - left)) -height $((bottom - top)) \
  "$tmp/screen.pnm" | pnmtopng >"$out/spectrum-window.png"
kill "${pids[3]}" 2>/dev/null || true
sleep 0.5

# A profile: the keyboard steps to its broad peak at 46.4 and makes it the m*, and the
# voltage gives the release of the pair behind it.
cp "$here/tests/data/spectra/profile-sqz-dif-dup.jdx" "$tmp/toluene.jdx"
"$quorvel" "$tmp/toluene.jdx" >"$tmp/quorvel3.log" 2>&1 &
pids+=($!)
plot=$(timeout 20 xdotool search --sync --name 'toluene\.jdx$' | head -n 1)
sleep 1
xdotool windowactivate --sync "$plot" 2>/dev/null || true
xdotool mousemove --window "$plot" 300 60 click 1
for key in Right Right Right Return; do
  xdotool key --window "$plot" --clearmodifiers "$key"
  sleep 0.2
done
xdotool key --window "$plot" --clearmodifiers alt+v
xdotool type --window "$plot" 8000
sleep 0.3
xdotool mousemove --window "$plot" 300 60
sleep 0.5
xwd -silent -id "$plot" | xwdtopnm 2>/dev/null | pnmtopng >"$out/broad-peak.png"
kill "${pids[4]}" 2>/dev/null || true
sleep 0.5

# A library of four made-up aromatics searched for its first record from the keyboard;
# the fourth hit chosen in the hit list.
{
  printf 'Name: Made-up toluene\nNum Peaks: 6\n39 20\n51 10\n63 12\n65 15\n91 999\n92 620\n\n'
  printf 'Name: Made-up ethylbenzene\nNum Peaks: 7\n39 10\n51 15\n65 10\n77 80\n91 999\n105 30\n106 310\n\n'
  printf 'Name: Made-up benzaldehyde\nNum Peaks: 5\n50 200\n51 420\n77 999\n105 950\n106 900\n\n'
  printf 'Name: Made-up xylene\nNum Peaks: 6\n39 10\n51 12\n65 9\n77 60\n91 999\n105 250\n'
} >"$tmp/aromatics.msp"
"$quorvel" "$tmp/aromatics.msp" >"$tmp/quorvel4.log" 2>&1 &
pids+=($!)
plot=$(timeout 20 xdotool search --sync --name 'aromatics\.msp$' | head -n 1)
sleep 1
xdotool windowactivate --sync "$plot" 2>/dev/null || true
xdotool key --window "$plot" --clearmodifiers alt+l
compare=$(timeout 20 xdotool search --sync --name '^Compare: ' | head -n 1)
sleep 1
xdotool windowactivate --sync "$compare" 2>/dev/null || true
xdotool mousemove --window "$compare" 760 216 click 1
sleep 0.5
xwd -silent -id "$compare" | xwdtopnm 2>/dev/null | pnmtopng >"$out/head-to-tail.png"
echo "screenshots in $out"

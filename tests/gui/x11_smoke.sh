#!/usr/bin/env bash
# Starts the real quorvel on a real X server (Xvfb with the openbox window manager),
# waits for its window "Quorvel  V1.0", closes it with Alt+Q and expects a clean exit:
# proof that the X11 platform plugin and every runtime package are installed.
set -u
quorvel=$1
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

"$quorvel" >"$tmp/quorvel.log" 2>&1 &
app=$!
pids+=("$app")
window=$(timeout 20 xdotool search --sync --name '^Quorvel  V1\.0$' | head -n 1)
[[ -n $window ]] || fail "no window 'Quorvel  V1.0' appeared"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --window "$window" --clearmodifiers alt+q

for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "quorvel did not end on Alt+Q"
wait "$app"
status=$?
((status == 0)) || fail "quorvel exited with status $status"
echo "quorvel opened its window on X11 and ended on Alt+Q"

# Sourced by the tests that run the real program on an X server: a scratch folder $tmp,
# the processes in $pids ended on exit, fail MESSAGE (which shows the program's log), and
# start_x SCREEN, which starts Xvfb with that screen ("1024x768x24") and the openbox
# window manager and exports the server's DISPLAY.
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -s $tmp/quorvel.log ]] && cat "$tmp/quorvel.log"; exit 1; }
start_x() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.05; done
  [[ -s $tmp/display ]] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
  export DISPLAY=":$(cat "$tmp/display")"
  unset QT_QPA_PLATFORM
  openbox >/dev/null 2>&1 &
  pids+=($!)
}

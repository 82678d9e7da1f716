# Sourced by the tests that read the real program through the accessibility bus, after
# x_server.sh: atspi_run READER [ARGS...] -- PROGRAM [ARGS...] starts a D-Bus session of
# its own with the AT-SPI bus, PROGRAM in it (accessibility on, its output in
# $tmp/quorvel.log), then the Python READER, and returns the reader's status.
atspi_run() {
  local reader=()
  while [[ $1 != -- ]]; do
    reader+=("$1")
    shift
  done
  shift
  HOME=$tmp XDG_RUNTIME_DIR=$tmp LOG=$tmp/quorvel.log timeout 60 dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    sleep 1
    count=$1
    shift
    reader=("${@:1:count}")
    program=("${@:count+1}")
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${program[@]}" >"$LOG" 2>&1 &
    app=$!
    sleep 2
    /usr/bin/python3 "${reader[@]}"
    status=$?
    kill $app 2>/dev/null
    exit $status' atspi "${#reader[@]}" "${reader[@]}" "$@"
}

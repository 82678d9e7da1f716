#!/usr/bin/env bash
# The engine is standard C++: no file of core/ or strman/ may include a Qt header, not
# even by a path that the compiler would find without Qt's include directories.
#   core_has_no_qt.sh SOURCE_DIR
set -u
cd "$1" || exit 1
found=$(grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]|qt[0-9]*/|Qt[A-Z])' core strman)
if [[ -n $found ]]; then
  echo "FAIL: Qt included in the core:"
  echo "$found"
  exit 1
fi
echo "core/ and strman/ include no Qt header"

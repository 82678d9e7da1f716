#!/usr/bin/env bash
# Installs what building and testing Quorvel needs on Debian 12, and nothing else.
# As root it installs missing packages with apt-get and generates the locales the
# tests use; as another user it prints the command to run and stops. Further package
# lists given as arguments (debian-packages-fuzz.txt) are installed as well.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(cat "$here/debian-packages.txt" "$@" | grep -v '^\s*#' | grep -v '^\s*$')

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$pkg")
done

# The tests read numbers under a German locale (comma as decimal separator) and an
# American one (comma as thousands separator).
locales=(de_DE.UTF-8 en_US.UTF-8)
missing_locales=()
for loc in "${locales[@]}"; do
  locale -a 2>/dev/null | grep -qix "${loc/UTF-8/utf8}" || missing_locales+=("$loc")
done

if ((${#missing[@]} == 0 && ${#missing_locales[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "Quorvel needs these Debian packages and locales; run as root:" >&2
  ((${#missing[@]})) && echo "  apt-get install -y ${missing[*]}" >&2
  for loc in "${missing_locales[@]}"; do
    echo "  sed -i 's/^# *\\(${loc} UTF-8\\)/\\1/' /etc/locale.gen && locale-gen" >&2
  done
  exit 1
fi

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if ((${#missing_locales[@]})); then
  for loc in "${missing_locales[@]}"; do
    sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc} UTF-8" /etc/locale.gen || echo "${loc} UTF-8" >> /etc/locale.gen
  done
  locale-gen
fi

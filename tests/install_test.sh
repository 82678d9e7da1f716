#!/usr/bin/env bash
# Installs the build into a DESTDIR under /usr and checks the tree: every file in its
# place, the desktop file and the AppStream data valid without error or warning, the
# manual pages rendering without a warning, the installed quorvel-calc printing the
# worked example's 112 bytes, and the installed window's home page link opening the
# guide installed with it.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; echo "FAIL: cmake --install"; exit 1; }
usr=$tmp/root/usr
id=org.quorvel.Quorvel
expected=(
  bin/quorvel bin/quorvel-calc
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/quorvel.1.gz share/man/man1/quorvel-calc.1.gz
  share/doc/quorvel/guide.html share/doc/quorvel/README.md
  share/doc/quorvel/copyright share/doc/quorvel/changelog.gz
  share/doc/quorvel/screenshots/worked-example.png
  share/doc/quorvel/screenshots/help-text.png
  share/doc/quorvel/screenshots/conversion-error.png
  share/doc/quorvel/screenshots/hovered-link.png
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
  [[ -f $usr/$file ]] || fail "not installed: /usr/$file"
done
# Every image the guide shows is installed beside it.
for image in $(grep -o 'src="[^"]*"' "$usr/share/doc/quorvel/guide.html" | sed 's/src="//; s/"$//'); do
  [[ -f $usr/share/doc/quorvel/$image ]] || fail "the guide shows $image, which is not installed"
done
grep -qE '(src|href)="(https?:)?//' "$usr/share/doc/quorvel/guide.html" &&
  fail "the guide loads something from outside"
grep -qi '<script' "$usr/share/doc/quorvel/guide.html" && fail "the guide has a script"

# Validators: no error, no warning (hints and pedantic notes are neither).
out=$(desktop-file-validate "$usr/share/applications/$id.desktop" 2>&1)
grep -qE 'error:|warning:' <<<"$out" && fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" 2>&1)
status=$?
((status == 0)) && ! grep -qE '^[EW]:' <<<"$out" || fail "appstreamcli validate: $out"

# Manual pages render without a warning.
for page in quorvel quorvel-calc; do
  gz=$usr/share/man/man1/$page.1.gz
  out=$(zcat "$gz" | groff -ww -man -Tutf8 -z 2>&1)
  [[ -z $out ]] || fail "groff -ww on $page.1: $out"
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$gz" 2>&1 >/dev/null)
  [[ -z $out ]] || fail "man -l $page.1: $out"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$gz" 2>/dev/null | grep -q 'EXIT STATUS' ||
    fail "man -l $page.1 shows no EXIT STATUS section"
done

# The installed quorvel-calc prints the worked example's 112 bytes.
bytes=$(LC_ALL=C "$usr/bin/quorvel-calc" 356.58 385 | od -An -v -tx1 | tr -s ' \n' ' ')
want=" 20 20 20 20 20 30 2e 30 30 32 09 20 20 20 33 38 36 2e 30 30 30 09 20 20 20 33 37 31 2e 30 30 30 09 20 20 20 20 31 35 2e 30 30 30 09 20 20 20 33 35 36 2e 35 38 33 0d 0a 20 20 20 20 20 30 2e 30 33 36 09 20 20 20 33 38 34 2e 30 30 30 09 20 20 20 33 37 30 2e 30 30 30 09 20 20 20 20 31 34 2e 30 30 30 09 20 20 20 33 35 36 2e 35 31 30 0d 0a "
[[ $bytes == "$want" ]] || fail "installed quorvel-calc printed: $bytes"

# The installed window's home page link opens the guide installed beside it.
HOME_PAGE_DIR=$(realpath "$usr/share/doc/quorvel") "$source/tests/gui/x11_smoke.sh" "$usr/bin/quorvel" ||
  fail "the installed window (see above)"

((failures == 0)) && echo "the installed tree is complete and valid"
exit $((failures > 0))

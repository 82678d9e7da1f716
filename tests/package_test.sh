#!/usr/bin/env bash
# Builds the Debian package from the build tree with CPack and checks it with dpkg-deb:
# the files it holds (-c) and its control data (-I): name, section, the dependencies
# found by dpkg-shlibdeps and those loaded at run time, and no build or test tool.
#   package_test.sh BUILD_DIR
set -u
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; echo "FAIL: cpack"; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$tmp/quorvel_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { ls "$tmp"; echo "FAIL: no $deb"; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
id=org.quorvel.Quorvel
for file in ./usr/bin/quorvel ./usr/bin/quorvel-calc ./usr/share/applications/$id.desktop \
    ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$id.svg \
    ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/man/man1/quorvel.1.gz \
    ./usr/share/man/man1/quorvel-calc.1.gz ./usr/share/doc/quorvel/guide.html \
    ./usr/share/doc/quorvel/copyright ./usr/share/doc/quorvel/changelog.gz; do
  grep -qxF "$file" <<<"$files" || fail "the package lacks $file"
done
grep -v '^\./usr/' <<<"$files" | grep -qv '^\./$' && fail "files outside /usr: $(grep -v '^\./usr/' <<<"$files")"

info=$(dpkg-deb -I "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
[[ $(field Package) == quorvel ]] || fail "Package: $(field Package)"
[[ $(field Section) == science ]] || fail "Section: $(field Section)"
depends=$(field Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 qt6-qpa-plugins xdg-utils \
    "fonts-liberation2 | fonts-liberation"; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
for tool in cmake g++ gcc clang libgtest libgmock googletest qt6-base-dev xvfb openbox xdotool \
    hyperfine python3 wmctrl desktop-file-utils appstream lintian; do
  [[ ", $depends," == *", $tool"[\ ,\(]* ]] && fail "Depends names the build or test tool $tool"
done
[[ -n $(field Description) ]] || fail "no Description"

((failures == 0)) && echo "the package holds the installed tree and depends on what it runs with"
exit $((failures > 0))

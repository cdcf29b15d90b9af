#!/bin/sh
# Builds the Debian package from the build folder and checks what it holds
# and what it asks to be installed with it.
#   package.sh <build folder> <list of installed files> <version>
set -eu
build=$1 list=$2 version=$3
out=$(mktemp -d "${TMPDIR:-/tmp}/vevovad-package.XXXXXX")
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log"; exit 1; }
deb="$out/vevovad_${version}_$(dpkg --print-architecture).deb"
dpkg-deb --info "$deb"

# Only the program and what the desktop needs of it, no test programs.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' \
  | grep -v '^usr/share/vevovad/' | LC_ALL=C sort >"$out/found"
if ! diff -u "$list" "$out/found"; then
  echo "the package's files differ from $list" >&2
  exit 1
fi

field() {
  value=$(dpkg-deb --field "$deb" "$1")
  if [ "$value" != "$2" ]; then
    echo "$1 is '$value', not '$2'" >&2
    exit 1
  fi
}
field Package vevovad
field Version "$version"
field Section graphics

# The libraries, found by dpkg-shlibdeps, and what is loaded as plugins.
depends=$(dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for package in libc6 libqt5core5a libqt5widgets5 libqt5multimedia5 libopencv-videoio406 \
  libqt5multimedia5-plugins qt5-image-formats-plugins \
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good fonts-liberation; do
  if ! printf '%s\n' "$depends" | grep -qx "$package"; then
    echo "Depends lacks $package" >&2
    exit 1
  fi
done

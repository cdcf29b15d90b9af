#!/bin/sh
# Installs the build under /usr in a temporary root, checks the files laid
# there, puts a translation into the installed data folder, and starts the
# installed program with it saved as the language: the window shows that
# language. It runs in HOME and XDG folders of its own, also when started
# by hand.
#   installed.sh <build folder> <list of installed files> <translation>
#                <folder holding generic/libwindowtexts.so>
set -eu
build=$1 list=$2 translation=$3 plugins=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/vevovad-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; exit 1; }
# Files put beside the program in the build folder go along; they are the
# developer's, not the build's.
(cd "$root" && find . -type f | sed 's|^\./||' | grep -v '^usr/share/vevovad/' | LC_ALL=C sort) \
  >"$work/found"
if ! diff -u "$list" "$work/found"; then
  echo "installed files differ from $list" >&2
  exit 1
fi

mkdir -p "$root/usr/share/vevovad" "$XDG_CONFIG_HOME/ZezozarOvaz"
cp "$translation" "$root/usr/share/vevovad/Language_German.qm"
printf '[General]\nLanguage=Language_German\n' >"$XDG_CONFIG_HOME/ZezozarOvaz/Settings.conf"

QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=windowtexts "$root/usr/bin/vevovad" >"$work/texts"
cat "$work/texts"
grep -qx 'menu: Datei' "$work/texts"
# The desktop ties the running window to its menu entry and icon by this.
class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/"*.desktop)
grep -qx "application: $class" "$work/texts"
grep -qx 'language: English' "$work/texts"
grep -qx 'language: Deutsch (checked)' "$work/texts"

#!/bin/sh
# Runs one test program in fresh, private HOME and XDG folders on the
# offscreen platform, and removes them afterwards.
set -eu
dir=$(mktemp -d "${TMPDIR:-/tmp}/vevovad-test.XXXXXX")
trap 'rm -rf "$dir"' EXIT
export HOME="$dir/home"
export XDG_CONFIG_HOME="$dir/config"
export XDG_DATA_HOME="$dir/data"
export XDG_CACHE_HOME="$dir/cache"
export XDG_RUNTIME_DIR="$dir/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
"$@"

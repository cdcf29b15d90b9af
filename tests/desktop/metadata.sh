#!/bin/sh
# The menu entry and the metainfo as the desktop's own tools read them.
#   metadata.sh <desktop entry> <metainfo file>
set -eu
desktop-file-validate "$1"
appstreamcli validate --no-net "$2"

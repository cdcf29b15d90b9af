#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only what is missing is installed, so a second run takes seconds.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev qtbase5-dev-tools qtmultimedia5-dev qttools5-dev qttools5-dev-tools
  libqt5multimedia5-plugins qt5-image-formats-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  libopencv-dev
  # Recordings: libjpeg-turbo encodes the frames, FFmpeg's muxer writes the
  # AVI file with its OpenDML extension.
  libturbojpeg0-dev libavformat-dev
  # The picture reader unpacks a PNG's text and checks its chunks with it.
  zlib1g-dev
  libbenchmark-dev
  # Liberation Sans stands in for Arial, which the program asks for, with
  # the same metrics, so labels and notes measure the same everywhere.
  fonts-liberation
  # ImageMagick's identify reads the photos' resolution back in the capture
  # tests, and its import takes screenshots.
  imagemagick
  # The install tests: the desktop's own checks of the menu entry and the
  # metainfo, and file, by which CPack finds the programs whose libraries
  # make the package's dependencies.
  desktop-file-utils appstream file
  # For looking at the real program as its user does, under an X server
  # without a screen (xvfb-run needs xauth), and for the one test that ends
  # the X server under it; the other tests run on Qt's offscreen platform.
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

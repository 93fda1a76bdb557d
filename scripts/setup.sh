#!/usr/bin/env bash
# Installs the Debian packages Kelvo C needs and builds it into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
packages="g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
  libqt6opengl6-dev qt6-image-formats-plugins xvfb xauth openbox python3 python3-ezdxf gdal-bin
  locales-all xdotool imagemagick libcgal-dev poppler-utils assimp-utils lib3ds-dev zlib1g-dev"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

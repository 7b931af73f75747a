#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config git
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-pdf-dev qt6-webengine-dev qt6-image-formats-plugins
      zlib1g-dev libgsf-1-dev libdxflib-dev libgdal-dev hershey-fonts-data libpq-dev
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      libtiff-dev libjpeg-dev libxlsxwriter-dev libgmime-3.0-dev libfreeimage-dev
      libqpdf-dev
      postgresql fonts-dejavu-core fonts-liberation lld
      python3-olefile python3-openpyxl poppler-utils clang-format
      xvfb openbox x11-utils xdotool qt6-base-private-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

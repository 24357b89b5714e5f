#!/usr/bin/env bash
# Installs the Debian packages that building and testing ecosim need, when any is missing.
# As root it calls apt-get directly, otherwise through sudo.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev qt6-svg-dev libgl-dev
  libqt6opengl6-dev libxkbcommon-dev  # Qt Charts needs the OpenGL module; Qt Gui looks for XKB
  libcli11-dev nlohmann-json3-dev libjemalloc-dev
  libtomlplusplus-dev nettle-dev  # experiment files; their SHA-256
  libxxhash-dev  # the running hash of the record files, for checkpoints
  libboost-dev  # Student's t for the confidence bands
  libgtest-dev libgmock-dev
  libbenchmark-dev
  python3-dev pybind11-dev python3-pybind11  # the Python module, built for Debian's python3
  python3-numpy python3-pandas python3-pytest python3-matplotlib
  python3-venv python3-mypy  # pip install . into a fresh environment; the type information's check
  python3-scipy  # the tests' second computation of compare's statistics
  poppler-utils  # pdftotext: the tests read the texts of ecosim-plot's PDFs
  valgrind  # bench/python-step.py --instructions, bench/checkpoint.sh
  xvfb xauth
  fonts-liberation2                           # the tool strip's face, with Arial's metrics
  openbox x11-utils wmctrl imagemagick xdotool  # the window on a real desktop: its tests and pictures
  parallel
  slurm-wlm munge
  man-db groff-base desktop-file-utils libxml2-utils
  dpkg-dev file lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
((${#missing[@]} == 0)) && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

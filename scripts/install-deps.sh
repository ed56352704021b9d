#!/usr/bin/env bash
# Installs the Debian packages arprint builds and tests with. Idempotent and
# non-interactive: it asks apt only for what is missing, and refreshes the
# package lists only when something is.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config make
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libfuzzer-14-dev clang-format clang-tidy
  libglm-dev nlohmann-json3-dev libcli11-dev libfmt-dev
  libopencv-dev opencv-doc
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libglfw3-dev
  libtinygltf-dev libstb-dev libdeflate-dev libsimdjson-dev libpng-dev libjpeg-dev
  libfreetype-dev fonts-dejavu-core
  xvfb xauth ffmpeg libopenal-dev
  palapeli-data python-matplotlib-data lomiri-wallpapers-16.04
  chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

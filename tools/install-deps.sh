#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need; quick when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  libsdl2-dev libsdl2-mixer-dev libvorbis-dev libsdl2-ttf-dev libsdl2-image-dev
  libglew-dev libgl-dev libcurl4-openssl-dev
  libfmt-dev libspdlog-dev nlohmann-json3-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri x11-apps imagemagick python3
  clang lld libclang-rt-14-dev fonts-dejavu-core strace
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
log=$(mktemp)
if ! { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq \
      --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "Installing packages failed." >&2
  exit 1
fi
rm -f "$log"

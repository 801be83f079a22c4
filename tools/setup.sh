#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build clang-format
  clang libclang-rt-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libsqlite3-dev libcurl4-openssl-dev libpugixml-dev nlohmann-json3-dev
  libfribidi-dev libfontconfig-dev libharfbuzz-dev libunibreak-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  fonts-noto-core fonts-noto-cjk fonts-dejavu-core fonts-quicksand
  xvfb xauth
)
# audio: listening checks of rendered sounds
packages+=(sox)
# server store: libpq to build, the server programs for its tests' throw-away clusters
packages+=(libpq-dev postgresql)
# server: the leaderboard page test renders it in a headless browser
packages+=(chromium)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

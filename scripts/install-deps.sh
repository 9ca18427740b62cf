#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and simcloud need.
# Quiet when everything is present; runs apt-get update only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang clang-format libclang-rt-14-dev
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools
  libqt5websockets5-dev qtwebengine5-dev libqt5x11extras5-dev
  libqt5sql5-sqlite libqt5opengl5-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libavfilter-dev
  libcurl4-openssl-dev libx11-dev libxcb1-dev libsdl2-dev
  libcpp-httplib-dev nlohmann-json3-dev
  libbenchmark-dev ffmpeg curl
  xvfb xauth x11-utils libgl1-mesa-dri fonts-noto-cjk xdotool iproute2 openbox
  fonts-wqy-microhei fonts-arphic-ukai fonts-liberation2 qttranslations5-l10n
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

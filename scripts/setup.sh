#!/usr/bin/env bash
# Installs what is missing, builds, then starts the program (run) or runs
# every test (test).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6printsupport6 libgl-dev
  libsqlite3-dev libxlsxwriter-dev libzip-dev
  fonts-noto-cjk fonts-noto-core fonts-thai-tlwg fonts-liberation2 fonts-dejavu-core
  xdg-utils
)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

case "${1:-run}" in
  run) exec build/bin/qev ;;
  test) cd build && exec ctest --output-on-failure -j"$(nproc)" ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

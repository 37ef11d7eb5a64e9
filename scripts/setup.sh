#!/usr/bin/env bash
# Installs what is missing, builds, then starts the program (run) or runs
# every test (test).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6printsupport6 libgl-dev
  qt6-translations-l10n qt6-l10n-tools
  libsqlite3-dev libxlsxwriter-dev libzip-dev
  fonts-noto-cjk fonts-noto-core fonts-thai-tlwg fonts-liberation2 fonts-dejavu-core
  xdg-utils
  xvfb openbox libxcb1-dev
  exfat-fuse exfatprogs
)

case "${1:-run}" in
  run|test) ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # Installing needs root: as root, or through sudo when this user may use
  # it; otherwise stop before anything changes and say what to run.
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -v; then
      sudo=(sudo)
    else
      echo "Installing the missing packages needs root. Run this as root, then run this script again:" >&2
      echo "" >&2
      echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
  fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A window needs an X11 or Wayland session; without one Qt aborts. A
# platform named in QT_QPA_PLATFORM is taken as the user's choice.
graphical_session() {
  [ -n "${QT_QPA_PLATFORM:-}" ] && return 0
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    case "$WAYLAND_DISPLAY" in
      /*) socket="$WAYLAND_DISPLAY" ;;
      *) socket="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$WAYLAND_DISPLAY" ;;
    esac
    [ -S "$socket" ] && return 0
  fi
  [ -n "${DISPLAY:-}" ]
}

# A build folder configured for another place (the program's folder was
# copied or moved) is refused by CMake. Only CMake's own files go, so it is
# configured anew here; bin/ with the shop's qev.db and qev.log stays.
reconfigure_moved_build() {
  local cache=build/CMakeCache.txt built source
  [ -f "$cache" ] || return 0
  built=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
  source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  if { [ -z "$built" ] || [ "$built/CMakeCache.txt" -ef "$cache" ]; } && { [ -z "$source" ] || [ "$source" -ef . ]; }; then
    return 0
  fi
  echo "build/ was configured in ${built:-$source}; configuring it anew here (build/bin/qev.db and qev.log are kept)."
  rm -rf build/CMakeCache.txt build/CMakeFiles
}

reconfigure_moved_build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
case "${1:-run}" in
  # The program and its database only; the tests are built by "test".
  run)
    cmake --build build -j"$(nproc)" --target qev
    if ! graphical_session; then
      echo "The program was built at build/bin/qev. It needs a graphical session (X11 or Wayland) and" >&2
      echo "this one has none (neither DISPLAY nor WAYLAND_DISPLAY leads to a display). Start" >&2
      echo "build/bin/qev from a desktop session, or log in with X forwarding (ssh -X)." >&2
      exit 1
    fi
    exec build/bin/qev ;;
  test) cmake --build build -j"$(nproc)" && cd build && exec ctest --output-on-failure -j"$(nproc)" ;;
esac

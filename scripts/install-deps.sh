#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; does nothing when all are there.
set -euo pipefail
packages=(g++ cmake make libgtest-dev libgmock-dev libfltk1.3-dev fluid xvfb xdotool x11-apps
          imagemagick attr clang libclang-rt-14-dev openbox x11-xserver-utils x11-utils
          # FLTK is linked statically: the X libraries it calls, for the linker
          libxcursor-dev libxinerama-dev libxft-dev libxrender-dev libxfixes-dev libxext-dev
          # the Linux desktop side of the descriptor type, and the tools its tests ask
          xdg-utils shared-mime-info desktop-file-utils libfile-mimeinfo-perl file libglib2.0-bin
          # system calls per copied file, for the benchmark
          strace
          # the Windows build and its tests under Wine
          g++-mingw-w64-x86-64-posix googletest wine wine64
          # the Czech locale the viewer runs in under Wine (made by the tests and the demo)
          locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root, or install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

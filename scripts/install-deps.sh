#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; does nothing when all are there.
set -euo pipefail
packages=(g++ cmake make libgtest-dev libgmock-dev libfltk1.3-dev fluid xvfb xdotool x11-apps
          imagemagick attr clang libclang-rt-14-dev openbox x11-xserver-utils x11-utils
          # FLTK is linked statically: the X libraries it calls, for the linker
          libxcursor-dev libxinerama-dev libxft-dev libxrender-dev libxfixes-dev libxext-dev
          # the Linux desktop side of the descriptor type, and the tools its tests ask
          xdg-utils shared-mime-info desktop-file-utils libfile-mimeinfo-perl file libglib2.0-bin
          # the software centres' metadata, checked by the tests
          appstream
          # the window managers of GNOME and KDE, and a tool to ask window managers for states,
          # for the window tests
          mutter kwin-x11 wmctrl
          # the browsers' own JSON settings, and the browsers a click on a descriptor is tried in
          nlohmann-json3-dev firefox-esr chromium dbus-x11
          # system calls per copied file, for the benchmark
          strace
          # the Windows build (64 and 32 bits) and its tests under Wine, with Wine's own fonts
          # (the dialog face the forms use)
          g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 fonts-wine
          # the Czech locale the viewer runs in under Wine (made by the tests and the demo)
          locales
          # orvcd unpacks CD images; the tests make images; the Debian package and its check
          libarchive-dev xorriso genisoimage dpkg-dev lintian)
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

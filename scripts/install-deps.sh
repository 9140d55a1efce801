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
          libarchive-dev xorriso genisoimage dpkg-dev lintian
          # the Windows installer
          nsis)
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

# The 32-bit Wine, for the tests of the 32-bit programs and the installer, which a CD and the
# users' Windows machines carry. It needs the i386 architecture in the package system, and a
# kernel that runs 32-bit programs: where the kernel cannot, Debian's "wine" would start every
# program through the 32-bit loader and fail, so it is left out there.
runs_32bit_programs() {
  local probe status=0
  probe=$(mktemp)
  # The smallest 32-bit x86 Linux program: exit(42) through int 0x80.
  printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\003\000\001\000\000\000'\
'\124\200\004\010\064\000\000\000\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000'\
'\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010\140\000\000\000'\
'\140\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\273\052\000\000\000\315\200' >"$probe"
  chmod 700 "$probe"
  "$probe" 2>/dev/null || status=$?
  rm -f "$probe"
  [ "$status" = 42 ]
}
if ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
  if ! runs_32bit_programs; then
    echo "this machine runs no 32-bit programs: the 32-bit Wine (wine32:i386) is left out"
  elif [ "$(id -u)" -ne 0 ]; then
    # Only the tests of the 32-bit build need it: they are left out, the rest runs.
    echo "the 32-bit Wine (wine32:i386) is missing; as root this script installs it" >&2
  else
    export DEBIAN_FRONTEND=noninteractive
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends wine32:i386 </dev/null
  fi
fi

#!/usr/bin/env bash
# Builds the Windows installer with makensis (Debian's nsis) from packaging/windows/installer.nsi
# in a Windows build folder: the programs as `cmake --install --strip` lays them out, without
# their debugging information. The installer is for one user and needs no administrator rights.
# The one for users is tavo-cd-<version>-setup.exe of a 32-bit build (default build-win32-pkg,
# a build without tests), whose programs run on every Windows; a 64-bit build (build-win) gives
# tavo-cd-<version>-x64-setup.exe, a 64-bit installer of the 64-bit programs, which the tests
# use where the 32-bit Wine cannot run.
# Usage: package-win.sh [<Windows build dir>]
set -euo pipefail
cd "$(dirname "$0")/.."
(($# <= 1)) && [[ ${1:-} != -* ]] || { echo "usage: $0 [<Windows build dir>]" >&2; exit 2; }
build=${1:-build-win32-pkg}
command -v makensis >/dev/null || { echo "makensis not found (Debian package nsis)" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANA_TESTS=OFF >/dev/null
fi
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
case $(cache CMAKE_STRIP) in
  *i686-w64-mingw32*) target=x86-unicode suffix= ;;
  *x86_64-w64-mingw32*) target=amd64-unicode suffix=-x64 ;;
  *) echo "$build is not a Windows build (cmake/mingw-w64-*.cmake)" >&2; exit 1 ;;
esac
cmake --build "$build" -j "$(nproc)" >/dev/null
stage=$build/installer-stage
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
version=$(cache CMAKE_PROJECT_VERSION)
installer=$(realpath "$build")/tavo-cd-$version$suffix-setup.exe
rm -f "$installer"
# Warnings fail the build: each is a mistake in the script or a file it names.
makensis -V2 -WX -DBIN_DIR="$(realpath "$stage/bin")" -DVERSION="$version" \
  -DOUT_FILE="$installer" -DTARGET=$target packaging/windows/installer.nsi
echo "installer: $installer ($(($(stat -c %s "$installer") / 1024)) KiB)"

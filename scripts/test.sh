#!/usr/bin/env bash
# Installs what is missing, builds the project twice (plain, and with the address and
# undefined-behaviour sanitizers) and runs every test in both builds; builds the Debian
# package and checks that it installs and removes cleanly; then builds the fuzz
# targets with clang and runs each a few seconds, so that a new parser fault fails here too;
# then builds the Windows programs with MinGW-w64 and runs their tests under Wine, and builds
# the Windows installer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
for config in build:OFF build-asan:ON; do
  dir=${config%%:*}
  sanitize=${config##*:}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANA_SANITIZE="$sanitize" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" </dev/null)
done
# The Debian package from the plain build: lintian, then installed and removed with apt.
bash scripts/package.sh build --check
# The parsers of outside input, fuzzed briefly; scripts/fuzz.sh runs them longer on request.
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANA_FUZZ=ON -DORVANA_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz
bash scripts/fuzz.sh build-fuzz 4

# Both Windows builds; their tests run under each Wine this machine has: Debian's 64-bit Wine
# always, the 32-bit one (wine32:i386) wherever the kernel runs 32-bit programs, for
# install-deps.sh installs it there. tests/wine/installer.sh builds and tries the installer of
# each build's programs.
for config in build-win:x86_64 build-win32:i686; do
  dir=${config%%:*}
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-${config##*:}.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$dir" -j "$jobs"
done
bash scripts/wine-tests.sh build-win .
if dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
  bash scripts/wine-tests.sh build-win32 .
else
  echo "32-bit Wine (wine32:i386) not installed: this machine runs no 32-bit programs;" \
    "the tests of build-win32 are left out"
fi
# The installer users get, of the 32-bit programs, whether or not it could be tried here.
bash scripts/package-win.sh build-win32

#!/usr/bin/env bash
# Builds the Debian package orvana_<version>_<arch>.deb in a build folder (default build-deb,
# a build without tests; the package holds the programs stripped) and checks it with lintian:
# errors fail, warnings are shown.
# With --check (as root) it also installs the package with apt, tries the installed programs
# and removes it again; a machine that has the package installed already is left alone.
# Usage: package.sh [<build dir>] [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-deb
check=false
for arg in "$@"; do
  case $arg in
    --check) check=true ;;
    -*) echo "usage: $0 [<build dir>] [--check]" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANA_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" >/dev/null
rm -f "$build"/orvana_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/orvana_*.deb)
echo "package: $deb"

if command -v lintian >/dev/null; then
  # lintian warns when run as root; the check itself reads the package only.
  report=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  [ -z "$report" ] || echo "$report"
  if grep -q '^E:' <<<"$report"; then
    echo "FAIL: lintian reports errors" >&2
    exit 1
  fi
fi

$check || exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "note: --check installs the package and needs root; skipped"
  exit 0
fi
if dpkg-query -W -f='${Status}' orvana 2>/dev/null | grep -q 'ok installed'; then
  echo "note: orvana is installed on this machine already; install check skipped"
  exit 0
fi
apt=(apt-get -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends)
export DEBIAN_FRONTEND=noninteractive
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
"${apt[@]}" install "$(realpath "$deb")" </dev/null >/dev/null || fail "apt install $deb"
for program in orvana orvset orvcd; do
  [[ $(/usr/bin/$program --version 2>&1) == "$program "* ]] || fail "installed $program does not answer"
  [ -f /usr/share/man/man1/$program.1.gz ] || fail "no manual page for $program"
done
[ -f /usr/share/applications/orvana.desktop ] || fail "no desktop entry"
[ -f /usr/share/mime/packages/orvana.xml ] || fail "no MIME package"
metainfo=/usr/share/metainfo/org.example.tavocd.orvana.metainfo.xml
[ -f $metainfo ] || fail "no AppStream metadata"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net $metainfo >/dev/null || fail "AppStream metadata not valid: $metainfo"
fi
files=$(dpkg -L orvana | grep -v '^/\.$')
"${apt[@]}" purge orvana </dev/null >/dev/null || fail "apt purge orvana"
while read -r file; do
  [ -d "$file" ] || [ ! -e "$file" ] || fail "left after removal: $file"
done <<<"$files"
[ $failures = 0 ] && echo "package: installs and removes cleanly"
exit $((failures > 0))

#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: the GoogleTest programs of the OS layer, the copy
# component, the form layer, the pictures, the viewer and the setup, then the end-to-end tests
# of tests/wine/. One fresh Wine prefix per run, no display. Wine runs as an ordinary user who
# owns the prefix (as root it would write read-only files, and the tests of read-only files
# would prove nothing); run as root, the script makes the user "orvana-wine" when it is missing.
# Usage: wine-tests.sh <Windows build dir> <source dir> [<script of tests/wine/> ...]
#   Named scripts (e.g. locales.sh) run alone, without the test programs. A script that
#   exits 77 could not run here (a tool missing): it is listed as skipped, not failed.
set -uo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
shift 2
only=("$@")
user=orvana-wine

work=$(mktemp -d /tmp/orvana-wine-XXXXXX)
chmod 755 "$work"
if [ "$(id -u)" -eq 0 ]; then
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  chown "$user:" "$work"
  as_user=(runuser -u "$user" --)
else
  as_user=()
fi
# The wrapper every test uses to run a command on the Wine machine.
run=$work/run
cat >"$run" <<WRAPPER
#!/bin/sh
exec ${as_user[*]} env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" WINEPREFIX="$work/prefix" \
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "\$@"
WRAPPER
chmod 755 "$run"
cleanup() {
  "$run" wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
# Wine's user may not be able to enter the checkout: everything it runs lies in its own folder.
cd "$work"
mkdir bin

now_ms() { echo $(($(date +%s%N) / 1000000)); }
seconds_since() { local ms=$(($(now_ms) - $1)); printf '%d.%01d s' $((ms / 1000)) $((ms % 1000 / 100)); }
start=$(now_ms)
"$run" wineboot -i >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }
echo "Wine prefix ready in $(seconds_since "$start")"

failures=0
skipped=()
# The tests of window messages need windows; without a display Wine makes them only with its
# null graphics driver. The programs themselves run without it: a message box would wait
# unseen for an answer, where without any driver it fails and the programs use the console.
"$run" wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# The driver is chosen when Wine's processes start: the server ends first.
timeout 60 "$run" wineserver -w || "$run" wineserver -k
suites=(platform copyengine ui assets viewer setup orvcd)
((${#only[@]} == 0)) || suites=()
for suite in "${suites[@]}"; do
  exe=$build/tests/test_$suite.exe
  [ -f "$exe" ] || { echo "FAIL: $exe not built"; failures=$((failures + 1)); continue; }
  echo "== test_$suite.exe"
  cp "$exe" bin/
  timeout 300 "$run" wine "bin/test_$suite.exe" --gtest_brief=1 </dev/null || failures=$((failures + 1))
done
"$run" wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1
timeout 60 "$run" wineserver -w || "$run" wineserver -k
for script in "$source"/tests/wine/*.sh; do
  if ((${#only[@]})) && [[ " ${only[*]} " != *" $(basename "$script") "* ]]; then
    continue
  fi
  echo "== $(basename "$script")"
  WINE_RUN=$run WINE_WORK=$work bash "$script" "$build" "$source"
  case $? in
    0) ;;
    77) skipped+=("$(basename "$script")") ;;  # a script that cannot run here says so with 77
    *) failures=$((failures + 1)) ;;
  esac
done
echo "Wine tests done in $(seconds_since "$start")"
((${#skipped[@]} == 0)) || echo "skipped: ${skipped[*]}"
[ "$failures" -eq 0 ] || { echo "$failures Wine test program(s) failed"; exit 1; }

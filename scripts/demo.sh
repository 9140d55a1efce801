#!/usr/bin/env bash
# The demo: installs what is missing, builds, lays out the sample CD and a demo machine folder
# in out/demo, and opens the viewer on the sample item E:\items\demo.kdx. With a display it
# is a real window; without one the viewer runs on a virtual X server and a screenshot is
# saved. DEMO_BUILD names another build folder (default: build).
# With --wine the Windows build (build-win) runs under Wine instead, on a Wine machine in
# out/demo-wine whose drive E: is the same sample CD.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${DEMO_BUILD:-build}

if [[ ${1:-} == --wine ]]; then
  bash scripts/install-deps.sh
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-win -j "$(nproc)" --target orvana --target orvset
  demo=$root/out/demo-wine
  rm -rf "$demo"
  mkdir -p "$demo"
  chmod 755 "$demo"
  bash scripts/make-sample-cd.sh "$demo/cd" 2>/dev/null
  mkdir -p "$demo/cd/data"
  cp build-win/viewer/orvana.exe "$demo/cd/data/orv32.exe"
  cp build-win/setup/orvset.exe "$demo/cd/data/orvset.exe"
  # A Czech machine: Wine takes the ANSI code page (1250) from the locale, made here.
  mkdir -p "$demo/locale"
  localedef -i cs_CZ -f UTF-8 "$demo/locale/cs_CZ.UTF-8" 2>/dev/null
  # Wine runs as an ordinary user who owns its machine (as root it would write read-only files).
  as_user=()
  if [[ $(id -u) -eq 0 ]]; then
    id orvana-wine >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin orvana-wine
    chown -R orvana-wine: "$demo"
    as_user=(runuser -u orvana-wine --)
  fi
  wine_env=(env HOME="$demo" WINEPREFIX="$demo/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
            LOCPATH="$demo/locale" LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8)
  xvfb="" viewer_pid=""
  cleanup() {
    if [[ -n $viewer_pid ]]; then kill "$viewer_pid" 2>/dev/null || true; fi
    "${as_user[@]}" "${wine_env[@]}" wineserver -k 2>/dev/null || true
    if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
    wait 2>/dev/null || true
  }
  trap cleanup EXIT
  # The machine is made and the setup program runs without a display: its question is then
  # asked on the console, where no input answers No, as in the Linux demo.
  console=("${as_user[@]}" env -u DISPLAY "${wine_env[@]:1}" wine)
  cd "$demo"
  "${console[@]}" wineboot -i >/dev/null 2>&1
  ln -sfn "$demo/cd" "$demo/prefix/dosdevices/e:"
  printf '[Orvana]\r\nDrive=E\r\nRoot=\\\r\nWindows=32\r\n' >"$demo/prefix/drive_c/windows/win.ini"
  [[ $(id -u) -ne 0 ]] || chown orvana-wine: "$demo/prefix/drive_c/windows/win.ini"
  echo "Wine machine: $demo/prefix (drive E: is $demo/cd)"
  # Web pages open with a stand-in that only says what a browser would open.
  "${console[@]}" reg add 'HKLM\Software\Classes\.htm' /ve /d htmlfile /f >/dev/null 2>&1
  "${console[@]}" reg add 'HKLM\Software\Classes\htmlfile\shell\open\command' /ve \
    /d 'C:\windows\system32\cmd.exe /c echo orvana demo: would open %1' /f >/dev/null 2>&1
  "${console[@]}" 'E:\data\orvset.exe' </dev/null || echo "demo: the setup program ended with an error" >&2
  # The viewer's processes start with the X driver: Wine's server, started without, ends first.
  timeout 60 "${as_user[@]}" "${wine_env[@]}" wineserver -w || true
  cd "$root"
  if [[ -z ${DISPLAY:-} ]]; then
    source scripts/xvfb.sh
    start_xvfb "$demo" || exit 1
    shot=1
  else
    shot=""
  fi
  cd "$demo"
  wine=("${as_user[@]}" "${wine_env[@]}" DISPLAY="$DISPLAY" wine)
  if [[ -z $shot ]]; then
    echo "Opening E:\\items\\demo.kdx in the Windows viewer; close it or choose a command to end."
    "${wine[@]}" 'E:\data\orv32.exe' 'E:\items\demo.kdx'
    exit
  fi
  "${wine[@]}" 'E:\data\orv32.exe' 'E:\items\demo.kdx' >"$demo/viewer.log" 2>&1 &
  viewer_pid=$!
  if ! timeout 90 xdotool search --sync --onlyvisible --name '^Tavo Orvana$' >/dev/null 2>&1; then
    echo "demo: the viewer window did not appear; its output:" >&2
    cat "$demo/viewer.log" >&2
    exit 1
  fi
  sleep 1
  import -window root "$demo/screenshot.png"
  echo "Screenshot of the Windows viewer under Wine: $demo/screenshot.png"
  exit 0
fi

bash scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(--target orvana)
[[ -f setup/CMakeLists.txt ]] && targets+=(--target orvset)
cmake --build "$build" -j "$(nproc)" "${targets[@]}"

demo=$root/out/demo
rm -rf "$demo"
mkdir -p "$demo"
# The CD carries the viewer as data/orv32.exe; started from there it finds data/test/maincd.ini.
bash scripts/make-sample-cd.sh "$demo/cd" "$build"

# The demo machine: drive E: is the CD; WIN.INI holds the CD location the CD's launcher would
# write (code page 1250, CR LF lines as on Windows).
export ORVANA_PREFIX=$demo/machine
# The setup declares the descriptor type to the desktop; the demo keeps that in out/demo too,
# so the user's own desktop settings stay as they are.
export XDG_DATA_HOME=$demo/xdg/data XDG_CONFIG_HOME=$demo/xdg/config
mkdir -p "$ORVANA_PREFIX/dosdevices" "$ORVANA_PREFIX/drive_c/windows"
ln -sfn "$demo/cd" "$ORVANA_PREFIX/dosdevices/e:"
printf '[Orvana]\r\nDrive=E\r\nRoot=\\\r\nWindows=32\r\n' >"$ORVANA_PREFIX/drive_c/windows/win.ini"

# Documents open with this stand-in, which only says what a browser or editor would open.
cat >"$demo/open.sh" <<'OPEN'
#!/bin/sh
echo "orvana demo: would open $1"
OPEN
chmod +x "$demo/open.sh"
export ORVANA_OPEN=$demo/open.sh
export TMPDIR=$demo

viewer=$demo/cd/data/orv32.exe
descriptor=$demo/cd/items/demo.kdx
echo "Machine folder: $ORVANA_PREFIX"
echo "Sample CD (drive E:): $demo/cd"

# The setup program first, as the CD's launcher starts it: it registers the descriptor type and
# opens the start page through the stand-in; no input answers No to its library question.
if [[ -x $demo/cd/data/orvset ]]; then
  "$demo/cd/data/orvset" </dev/null || echo "demo: the setup program ended with an error" >&2
fi

if [[ -n ${DISPLAY:-} ]]; then
  echo "Opening E:\\items\\demo.kdx in the viewer window; close it or choose a command to end."
  exec "$viewer" "$descriptor"
fi

# No display: a virtual X server of our own, a screenshot, and everything ended again.
viewer_pid=""
xvfb=""
cleanup() {
  if [[ -n $viewer_pid ]]; then kill "$viewer_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap cleanup EXIT
source scripts/xvfb.sh
start_xvfb "$demo" || exit 1

"$viewer" "$descriptor" >"$demo/viewer.log" 2>&1 &
viewer_pid=$!
if ! timeout 60 xdotool search --sync --name '^Tavo Orvana$' >/dev/null 2>&1; then
  echo "demo: the viewer window did not appear; its output:" >&2
  cat "$demo/viewer.log" >&2
  exit 1
fi
sleep 1  # let the window paint before the picture is taken
import -window root "$demo/screenshot.png"
echo "Screenshot of the viewer window: $demo/screenshot.png"

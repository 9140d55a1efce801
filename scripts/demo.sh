#!/usr/bin/env bash
# The demo: installs what is missing, builds, lays out the sample CD and a demo machine folder
# in out/demo, and opens the viewer on the sample item E:\items\demo.kdx. With a display it
# is a real window; without one the viewer runs on a virtual X server and a screenshot is
# saved. DEMO_BUILD names another build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${DEMO_BUILD:-build}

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
if ! timeout 60 xdotool search --sync --classname TForm1 >/dev/null 2>&1; then
  echo "demo: the viewer window did not appear; its output:" >&2
  cat "$demo/viewer.log" >&2
  exit 1
fi
sleep 1  # let the window paint before the picture is taken
import -window root "$demo/screenshot.png"
echo "Screenshot of the viewer window: $demo/screenshot.png"

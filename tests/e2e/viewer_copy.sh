#!/usr/bin/env bash
# The real viewer on a virtual X server: started on the demo item of the sample CD, it shows
# the hover look of the copy button under the mouse, and a click copies the whole tree (its
# sub-folders and the empty folder included) to C:\TAVO\Demo and ends the viewer.
# Usage: viewer_copy.sh <build dir> <source dir>. Skips when an X tool is missing.
set -euo pipefail
build=$1
source=$2
orvana=$build/viewer/orvana
for tool in Xvfb xdotool import convert; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[ -x "$orvana" ] || { echo "$orvana not built"; exit 1; }

work=$(mktemp -d)
xvfb=""
viewer=""
cleanup() {
  [ -z "$viewer" ] || kill "$viewer" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$source/scripts/xvfb.sh"
start_xvfb "$work"
export ORVANA_PREFIX=$work/machine XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$work/run"
# Font and X libraries keep caches to the end of the process; they are not leaks of ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# The machine: the sample CD (with the built viewer in data/) as drive e:, and the CD
# location section that the CD's launcher would write.
bash "$source/scripts/make-sample-cd.sh" "$work/cd" "$build" 2>/dev/null
mkdir -p "$work/machine/dosdevices" "$work/machine/drive_c/windows"
ln -s "$work/cd" "$work/machine/dosdevices/e:"
printf '[Orvana]\r\nDrive=E\r\nRoot=\\\r\nWindows=32\r\npath=C:\\TAVO\r\n' >"$work/machine/drive_c/windows/win.ini"

"$work/cd/data/orv32.exe" "$work/cd/items/demo.kdx" >"$work/out" 2>&1 &
viewer=$!
win=$(wait_window --name '^Tavo Orvana$') || true
[ -n "$win" ] || { echo "no viewer window"; cat "$work/out"; exit 1; }

# rgb of a pixel of a picture, as "r,g,b".
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -format "%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]" info:; }

# The copy button lies at 110,206 (83 x 27). Find a point of it where the hover look differs
# from the window's background picture.
assets=$source/assets
px="" py=""
for y in 13 8 18 4 22; do
  for x in 40 20 60 10 70 30 50; do
    if [ "$(pixel "$assets/copy_f.bmp" $x $y)" != "$(pixel "$assets/background.bmp" $((110 + x)) $((206 + y)))" ]; then
      px=$x py=$y
      break 2
    fi
  done
done
[ -n "$px" ] || { echo "the hover look of cop does not differ from the background"; exit 1; }
hover=$(pixel "$assets/copy_f.bmp" $px $py)

# Away from the button and onto it: the viewer shows its hover look.
point_at "$win" 60 60
point_at "$win" 151 219
eval "$(xdotool getwindowgeometry --shell "$win")"
shown=""
hover_shown() {
  import -window root "$work/shot.png" 2>/dev/null || return 1
  shown=$(pixel "$work/shot.png" $((X + 110 + px)) $((Y + 206 + py)))
  [ "$shown" = "$hover" ]
}
wait_for hover_shown || true
[ -z "${VIEWER_SHOT:-}" ] || cp "$work/shot.png" "$VIEWER_SHOT"
[ "$shown" = "$hover" ] || { echo "no hover look on the copy button: $shown, expected $hover"; exit 1; }

xdotool click 1
wait_ended "$viewer" 120 || { echo "the viewer did not end after the copy"; exit 1; }
status=0
wait "$viewer" || status=$?
viewer=""
[ "$status" = 0 ] || { echo "the viewer ended with status $status"; cat "$work/out"; exit 1; }

target=$work/machine/drive_c/TAVO/Demo
[ -d "$target/prazdny" ] || { echo "the empty folder was not copied"; exit 1; }
diff -r "$work/cd/demo" "$target" || { echo "the copy differs from the source"; exit 1; }
echo ok

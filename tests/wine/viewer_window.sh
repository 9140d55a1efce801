#!/usr/bin/env bash
# orvana.exe on the Wine machine with a virtual X server: the window of class TForm1 shows
# the hover look of the copy button under the mouse; a second start hands its item over
# (found by the window's class and caption, the path passed in a global atom) and ends; a
# new target chosen in the target folder dialog, a click on the copy button copies the demo
# item there, which then equals its source; a run-immediately item whose program is missing
# shows a box and ends with status 1; at 192 dpi the window is twice the size, at 144 dpi one
# and a half times.
# Run by scripts/wine-tests.sh, which provides WINE_RUN and WINE_WORK. Skips when an X tool
# is missing.
# Usage: viewer_window.sh <Windows build dir> <source dir>
set -uo pipefail
build=$1
source=$2
run=${WINE_RUN:?run through scripts/wine-tests.sh}
work=${WINE_WORK:?run through scripts/wine-tests.sh}
orvana=$build/viewer/orvana.exe
for tool in Xvfb xdotool import convert compare; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[ -f "$orvana" ] || { echo "FAIL: $orvana not built"; exit 1; }

fail() {
  echo "FAIL: $*"
  if [[ -n ${UI_SHOTS:-} && -n ${DISPLAY:-} ]]; then import -window root "$UI_SHOTS/wine-viewer-failed.png"; fi
  exit 1
}
prefix=$work/prefix
owner=$(stat -c %U "$prefix")
source "$source/tests/wine/lib/x11.sh"
# Room for the window at twice its size.
start_wine_x11 1280x1024 || fail "Xvfb did not start"
# A Czech machine: file names and texts of the ANSI calls are in code page 1250, as Wine
# takes it from a Czech locale. The locale is made for this test alone.
mkdir -p "$work/locale"
localedef -i cs_CZ -f UTF-8 "$work/locale/cs_CZ.UTF-8" 2>/dev/null || fail "the Czech locale could not be made"
chmod -R a+rX "$work/locale"
wine=("$run" env DISPLAY="$DISPLAY" LOCPATH="$work/locale" LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8 wine)

# The sample CD as drive E: with the viewer as data\orv32.exe, the CD location in win.ini.
cd_root=$work/viewer-cd
bash "$source/scripts/make-sample-cd.sh" "$cd_root" >/dev/null 2>&1
mkdir -p "$cd_root/data"
cp "$orvana" "$cd_root/data/orv32.exe"
chown -R "$owner:" "$cd_root" 2>/dev/null
ln -sfn "$cd_root" "$prefix/dosdevices/e:"
printf '[Orvana]\r\nDrive=E\r\nRoot=\\\r\nWindows=32\r\npath=C:\\TAVO\r\n' >"$prefix/drive_c/windows/win.ini"
chown "$owner:" "$prefix/drive_c/windows/win.ini" 2>/dev/null
rm -rf "$prefix/drive_c/TAVO" "$prefix/drive_c/Hry"

cd "$work" || exit 1
"${wine[@]}" 'E:\data\orv32.exe' 'E:\items\demo.kdx' </dev/null >"$work/viewer.log" 2>&1 &
viewer=$!
win=$(wait_window --name '^Tavo Orvana$') || fail "no viewer window: $(cat "$work/viewer.log")"
windows() { xdotool search --onlyvisible --name '^Tavo Orvana$' 2>/dev/null | wc -l; }

# rgb of a pixel of a picture, as "r,g,b".
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -format "%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]" info:; }
# The copy button lies at 110,206 (83 x 27): a point where its hover look differs from the
# window's background picture.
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
[ -n "$px" ] || fail "the hover look of the copy button does not differ from the background"
hover=$(pixel "$assets/copy_f.bmp" $px $py)
plain=$(pixel "$assets/background.bmp" $((110 + px)) $((206 + py)))

# Shows the copy button's pixel until it is $1 (or gives up); prints what it saw last. The
# window is drawn k times larger.
k=1
button_pixel_becomes() {
  shown=""
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wait_for _button_pixel_is "$1" || true
  echo "$shown"
}
_button_pixel_is() {
  import -window root "$work/shot.png" 2>/dev/null || return 1
  shown=$(pixel "$work/shot.png" $((X + k * (110 + px))) $((Y + k * (206 + py))))
  [ "$shown" = "$1" ]
}

point_at "$win" 60 60
shown=$(button_pixel_becomes "$plain")
[ "$shown" = "$plain" ] || fail "the copy button is not in its plain look: $shown, expected $plain"
point_at "$win" 151 219
shown=$(button_pixel_becomes "$hover")
[ -z "${VIEWER_SHOT:-}" ] || cp "$work/shot.png" "$VIEWER_SHOT"
[ "$shown" = "$hover" ] || fail "no hover look on the copy button: $shown, expected $hover"
point_at "$win" 60 60
button_pixel_becomes "$plain" >/dev/null
wait_painted "$win" "$work/demo.png" || fail "the viewer window was never painted"
eval "$(xdotool getwindowgeometry --shell "$win")"
width1=$WIDTH height1=$HEIGHT

# A second start hands its item over to the open window and ends.
status=0
timeout 60 "${wine[@]}" 'E:\data\orv32.exe' 'E:\items\hra.kdx' </dev/null >"$work/second.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the second start ended with status $status: $(cat "$work/second.log")"
kill -0 "$viewer" 2>/dev/null || fail "the open viewer ended: $(cat "$work/viewer.log")"
[ "$(windows)" = 1 ] || fail "$(windows) viewer windows after the hand-off"
# The window shows the new item: its settled picture differs from the first one.
shows() {
  wait_painted "$win" "$work/$1.png" || return 1
  differing=$(compare -metric AE "$work/demo.png" "$work/$1.png" null: 2>&1 || true)
  [[ $differing =~ ^[0-9]+$ ]] && (($2))
}
differing=""
wait_for shows hra "differing > 0" || fail "the window still shows the first item ($differing)"

# And back to the demo item, whose copy is compared with its source.
status=0
timeout 60 "${wine[@]}" 'E:\data\orv32.exe' 'E:\items\demo.kdx' </dev/null >"$work/third.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the third start ended with status $status: $(cat "$work/third.log")"
wait_for shows demo2 "differing == 0" || fail "the window does not show the demo item again ($differing pixels differ)"

# The target folder dialog: a new name typed into its edit box, Enter takes it (the form sees
# the key before the edit box does) and the dialog goes.
click_at "$win" 365 110
dialog=$(wait_window --name '^Cílový adresář$') || fail "no target folder dialog"
click_at "$dialog" 100 17
wait_for focused "$dialog" || fail "the target folder dialog does not get the keys"
xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace type 'Hry'
xdotool key Return
wait_gone --name '^Cílový adresář$' || fail "the dialog stayed after Enter"

point_at "$win" 151 219
button_pixel_becomes "$hover" >/dev/null
xdotool click 1
wait_ended "$viewer" 120 || fail "the viewer did not end after the copy"
status=0
wait "$viewer" || status=$?
viewer=""
[ "$status" = 0 ] || fail "the viewer ended with status $status: $(cat "$work/viewer.log")"
target=$prefix/drive_c/Hry
[ -d "$target/prazdny" ] || fail "the empty folder was not copied"
diff -r "$cd_root/demo" "$target" || fail "the copy differs from the source"

# A run-immediately item whose program is missing: no window of the viewer, but a box that
# names the program, and status 1 once it is closed.
printf '[install]\r\nsrc=demo\r\nalone=1\r\n95r=nic\\neni.exe\r\n' >"$cd_root/items/chybi.kdx"
chown "$owner:" "$cd_root/items/chybi.kdx" 2>/dev/null
"${wine[@]}" 'E:\data\orv32.exe' 'E:\items\chybi.kdx' </dev/null >"$work/missing.log" 2>&1 &
viewer=$!
box=$(timeout 90 xdotool search --sync --onlyvisible --name '^Chyba$' | head -n1)
[ -n "$box" ] || fail "no box for the program that could not start: $(cat "$work/missing.log")"
sleep 0.3
xdotool key --window "$box" Return 2>/dev/null || true
status=""
for _ in $(seq 300); do
  kill -0 "$viewer" 2>/dev/null || { wait "$viewer" && status=0 || status=$?; break; }
  sleep 0.1
done
[ "$status" = 1 ] || fail "status ${status:-none} after a program that could not start: $(cat "$work/missing.log")"
grep -q 'cannot start E:\\demo\\nic\\neni.exe' "$work/missing.log" ||
  fail "standard error does not name the program: $(cat "$work/missing.log")"
viewer=""

# At the system's 192 dpi the window is the same picture at twice the size: twice as wide and
# high, the copy button plain and with its hover look at twice its place, where the mouse
# finds it (its places are divided back).
"${wine[@]}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1 ||
  fail "the resolution could not be set"
"${wine[@]}" 'E:\data\orv32.exe' 'E:\items\demo.kdx' </dev/null >"$work/viewer2x.log" 2>&1 &
viewer=$!
win=$(wait_window --name '^Tavo Orvana$') || fail "no viewer window at 192 dpi: $(cat "$work/viewer2x.log")"
"${wine[@]}" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
k=2
doubled() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  [ "$WIDTH $HEIGHT" = "$((2 * width1)) $((2 * height1))" ]
}
wait_for doubled ||
  fail "the window at 192 dpi is $WIDTH x $HEIGHT, not twice $width1 x $height1"
point_at "$win" 120 120
shown=$(button_pixel_becomes "$plain")
[ "$shown" = "$plain" ] || fail "the copy button at 192 dpi is not in its plain look: $shown, expected $plain"
point_at "$win" $((2 * 151)) $((2 * 219))
shown=$(button_pixel_becomes "$hover")
[ -z "${VIEWER_SHOT_2X:-}" ] || cp "$work/shot.png" "$VIEWER_SHOT_2X"
[ "$shown" = "$hover" ] || fail "no hover look on the copy button at 192 dpi: $shown, expected $hover"

# The exit button ends it; then at 144 dpi the window is one and a half times the size, and
# the mouse over the copy button (its place times 1.5) brings its hover look.
xdotool mousemove --window "$win" $((2 * 350)) $((2 * 219)) click 1
for _ in $(seq 100); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
kill -0 "$viewer" 2>/dev/null && fail "the viewer did not end on its exit button at 192 dpi"
viewer=""
"${wine[@]}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
  fail "the resolution could not be set"
"${wine[@]}" 'E:\data\orv32.exe' 'E:\items\demo.kdx' </dev/null >"$work/viewer15.log" 2>&1 &
viewer=$!
win=$(timeout 90 xdotool search --sync --onlyvisible --name '^Tavo Orvana$' | head -n1)
[ -n "$win" ] || fail "no viewer window at 144 dpi: $(cat "$work/viewer15.log")"
"${wine[@]}" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$win")"
((WIDTH * 2 - 3 * width1 <= 2 && 3 * width1 - WIDTH * 2 <= 2 && HEIGHT * 2 - 3 * height1 <= 2 &&
  3 * height1 - HEIGHT * 2 <= 2)) || fail "the window at 144 dpi is $WIDTH x $HEIGHT, not 1.5 times $width1 x $height1"
xdotool mousemove --window "$win" 90 90
sleep 0.5
import -window "$win" "$work/plain15.png"
xdotool mousemove --window "$win" $((3 * 151 / 2)) $((3 * 219 / 2))
differing=0
for _ in $(seq 30); do
  sleep 0.2
  import -window "$win" "$work/hover15.png"
  differing=$(compare -metric AE "$work/plain15.png" "$work/hover15.png" null: 2>&1)
  [[ $differing =~ ^[0-9]+$ ]] && ((differing > 0)) && break
done
[[ $differing =~ ^[0-9]+$ ]] && ((differing > 0)) || fail "no hover look on the copy button at 144 dpi"
echo ok

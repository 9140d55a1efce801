#!/usr/bin/env bash
# The real viewer among today's desktops, on a virtual X server of 1920 x 1080 without a
# window manager: at the desktop's scale 2 (Xft.dpi 192 in the X resources) its window is the
# picture of scale 1 enlarged, and at 120, 144 and 168 dpi that picture smoothly scaled; its
# windows carry the class that the desktop entry names; Tab, Shift+Tab and Enter reach and run
# its commands with a visible frame; underscores show in its fields; a run command whose
# program is missing says so in a box and on standard error and ends with status 1.
# Usage: viewer_desktop.sh <build dir> <source dir>. Skips when an X tool is missing.
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in Xvfb xdotool xprop xrdb import convert compare; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
work=$(mktemp -d)
xvfb=""
viewer=""
cleanup() {
  [ -z "$viewer" ] || kill "$viewer" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

source "$source/scripts/xvfb.sh"
start_xvfb "$work" 1920x1080 || { echo "FAIL: Xvfb did not start"; exit 1; }
export ORVANA_PREFIX=$work/machine XDG_RUNTIME_DIR=$work/run ORVANA_OPEN=/bin/true TMPDIR=$work
unset ORVANA_SCALE GDK_SCALE
mkdir -m 700 "$work/run"
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
bash "$source/scripts/make-sample-cd.sh" "$work/cd" "$build" 2>/dev/null
mkdir -p "$ORVANA_PREFIX/dosdevices" "$ORVANA_PREFIX/drive_c/windows"
ln -s "$work/cd" "$ORVANA_PREFIX/dosdevices/e:"
printf '[Orvana]\r\nDrive=E\r\nRoot=\\\r\nWindows=32\r\n' >"$ORVANA_PREFIX/drive_c/windows/win.ini"
viewer_program=$work/cd/data/orv32.exe

# Starts the viewer on an item (default demo), waits for its window and takes its picture into $1.png.
shot() {
  local name=$1 item=${2:-demo} win=""
  "$viewer_program" "$work/cd/items/$item.kdx" </dev/null >"$work/$name.log" 2>&1 &
  viewer=$!
  win=$(wait_window --name '^Tavo Orvana$') || { fail "no viewer window: $(cat "$work/$name.log")"; return 1; }
  wait_painted "$win" "$work/$name.png" || { fail "the viewer window was never painted"; return 1; }
  [ "$name" = one ] && xprop -id "$win" WM_CLASS >"$work/class"
  kill "$viewer" 2>/dev/null
  wait "$viewer" 2>/dev/null
  viewer=""
}

shot one
echo "Xft.dpi: 192" | xrdb -merge
shot two
if [ -s "$work/one.png" ] && [ -s "$work/two.png" ]; then
  size=$(identify -format '%wx%h' "$work/two.png")
  [ "$size" = 800x476 ] || fail "the window at scale 2 is $size, not 800x476"
  # Pictures and places are the same pixels enlarged; only the glyphs of a font twice the
  # size differ from the small ones enlarged (about 2 per cent of the pixels here).
  convert "$work/one.png" -scale 200% "$work/one-enlarged.png"
  differing=$(compare -metric AE -fuzz 10% "$work/one-enlarged.png" "$work/two.png" null: 2>&1)
  total=$((800 * 476))
  echo "scale 2: $differing of $total pixels differ from scale 1 enlarged"
  ((differing * 100 < total * 4)) || fail "$differing of $total pixels differ from the enlarged picture of scale 1"
  # Where no text is drawn, every pixel is the same: the row of the buttons' pictures.
  convert "$work/one-enlarged.png" -crop 800x60+0+410 +repage "$work/a.png"
  convert "$work/two.png" -crop 800x60+0+410 +repage "$work/b.png"
  buttons=$(compare -metric AE -fuzz 10% "$work/a.png" "$work/b.png" null: 2>&1)
  echo "buttons: $buttons pixels differ"
  [ "$buttons" = 0 ] || fail "the buttons differ in $buttons pixels"
fi

# The class the desktop entries name.
grep -q '"orvana", "Orvana"' "$work/class" || fail "WM_CLASS is $(cat "$work/class")"
grep -qx 'StartupWMClass=Orvana' "$source/desktop/orvana.desktop" || fail "the desktop entry names no StartupWMClass=Orvana"

# Between whole factors the window has the exact size, and is the picture of scale 1 scaled
# smoothly: only the glyphs and the edges between colours differ.
for dpi in 120 144 168; do
  echo "Xft.dpi: $dpi" | xrdb -merge
  shot "dpi$dpi"
  [ -s "$work/dpi$dpi.png" ] && [ -s "$work/one.png" ] || continue
  want="$(((400 * dpi + 48) / 96))x$(((238 * dpi + 48) / 96))"
  size=$(identify -format '%wx%h' "$work/dpi$dpi.png")
  [ "$size" = "$want" ] || fail "the window at $dpi dpi is $size, not $want"
  convert "$work/one.png" -resize "$want!" "$work/one-$dpi.png"
  differing=$(compare -metric AE -fuzz 20% "$work/one-$dpi.png" "$work/dpi$dpi.png" null: 2>&1)
  total=$(((400 * dpi / 96) * (238 * dpi / 96)))
  echo "$dpi dpi: $differing of $total pixels differ from scale 1 resized"
  [[ $differing =~ ^[0-9]+$ ]] && ((differing * 100 < total * 10)) ||
    fail "$differing of $total pixels at $dpi dpi differ from the resized picture of scale 1"
done

xrdb -remove  # scale 1 again

# Underscores show in the target field: its lowest rows hold their ink (the field is 13 rows
# high at 14,106 and 315 wide), well beyond what a name without them has there.
printf '[install]\r\nname=Podtr\x9e\xedtka\r\nsrc=demo\r\ntgt=____\r\n' >"$work/cd/items/podtrzitka.kdx"
printf '[install]\r\nname=Bez\r\nsrc=demo\r\ntgt=Demo\r\n' >"$work/cd/items/bez.kdx"
shot underscores podtrzitka
shot plain bez
ink() { convert "$work/$1.png" -crop 315x3+14+116 +repage -threshold 50% -negate -format '%[fx:int(mean*w*h+0.5)]' info:; }
if [ -s "$work/underscores.png" ] && [ -s "$work/plain.png" ]; then
  under=$(ink underscores) plain=$(ink plain)
  echo "foot of the target field: $under dark pixels with underscores, $plain without"
  ((under >= plain + 15)) || fail "no underscores at the foot of the target field ($under dark pixels there, $plain without them)"
fi
# The keyboard: Tab frames the change of target (and nothing else changes), Shift+Tab goes
# round to exit, and Enter on it ends the viewer normally.
"$viewer_program" "$work/cd/items/demo.kdx" </dev/null >"$work/keys.log" 2>&1 &
viewer=$!
win=$(wait_window --name '^Tavo Orvana$') || true
if [ -n "$win" ]; then
  point_at "$win" 200 190  # over the bar: the keys go to the window
  wait_for focused "$win" || fail "the viewer window does not get the keys"
  wait_painted "$win" "$work/keys-before.png" || fail "the viewer window was never painted"
  xdotool key Tab
  # The focus frame is drawn: the picture changes, then settles.
  tab_drawn() {
    wait_painted "$win" "$work/keys-tab.png" &&
      [ "$(compare -metric AE "$work/keys-before.png" "$work/keys-tab.png" null: 2>&1)" != 0 ]
  }
  wait_for tab_drawn || true
  # Pixels that changed, and where: only inside b1 (335,95 60x30), its dotted frame.
  changed=$(compare -metric AE "$work/keys-before.png" "$work/keys-tab.png" null: 2>&1)
  for f in keys-before keys-tab; do
    convert "$work/$f.png" -fill black -draw 'rectangle 335,95 394,124' "$work/$f-rest.png"
  done
  outside=$(compare -metric AE "$work/keys-before-rest.png" "$work/keys-tab-rest.png" null: 2>&1)
  ((changed > 20)) || fail "Tab drew no focus frame ($changed pixels changed)"
  [ "$outside" = 0 ] || fail "Tab changed $outside pixels outside the change-of-target button"
  # Keys are taken in order: Enter comes after the focus went round to exit.
  xdotool key shift+Tab shift+Tab Return
  if ! wait_ended "$viewer"; then
    fail "Enter on the exit command did not end the viewer"
  else
    wait "$viewer"
    status=$?
    [ "$status" = 0 ] || fail "status $status after the exit command"
  fi
  viewer=""
else
  fail "no viewer window for the keys: $(cat "$work/keys.log")"
fi

# A run command whose program is missing: a box names it (the user who clicked sees no
# standard error), one line on standard error, status 1.
printf '[install]\r\nname=Chyb\xed\r\nsrc=demo\r\n95r=nic\\neni.exe\r\n' >"$work/cd/items/chybi.kdx"
"$viewer_program" "$work/cd/items/chybi.kdx" </dev/null >"$work/missing.out" 2>"$work/missing.err" &
viewer=$!
win=$(wait_window --name '^Tavo Orvana$') || true
if [ -n "$win" ]; then
  click_at "$win" 250 219  # spust
  if box=$(wait_window --name '^Chyba$'); then
    # The box is gone before the key's release reaches it, which xdotool reports as an error.
    xdotool key --window "$box" Escape 2>/dev/null || true
  else
    fail "no box for the program that could not start"
  fi
  if ! wait_ended "$viewer"; then
    fail "the viewer did not end after a run command whose program is missing"
  else
    wait "$viewer"
    status=$?
    [ "$status" = 1 ] || fail "status $status after a program that could not start"
    [ "$(wc -l <"$work/missing.err")" = 1 ] || fail "standard error: $(cat "$work/missing.err")"
    grep -q '^orvana: cannot start E:\\demo\\nic\\neni.exe: ' "$work/missing.err" ||
      fail "standard error does not name the program: $(cat "$work/missing.err")"
  fi
  viewer=""
else
  fail "no viewer window for the missing program: $(cat "$work/missing.err")"
fi
[ -z "$(xdotool search --onlyvisible --class '^Orvana$' 2>/dev/null)" ] || fail "a window stayed after the missing program"

[ $failures = 0 ] && echo "viewer_desktop: all cases pass"
[ $failures = 0 ]

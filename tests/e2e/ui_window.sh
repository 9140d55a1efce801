#!/usr/bin/env bash
# The FLTK backend on a real X server: the demo form appears with its window class, shows its
# picture, Escape on the form closes nothing, a click on its panel opens a message box while
# the form stays, and Escape answers the box as its OK would, so the program ends through its
# loop. Skips when Xvfb or xdotool is missing.
set -euo pipefail
build=$1
demo=$build/ui/demo/ui_demo
[ -x "$demo" ] || demo=$(find "$build" -name ui_demo -type f -perm -u+x | head -n1)
for tool in Xvfb xdotool xwd import convert; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[ -n "$demo" ] || { echo "ui_demo not built"; exit 1; }

work=$(mktemp -d)
xvfb=""
demo_pid=""
trap 'kill $demo_pid $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
source "$2/scripts/xvfb.sh"
start_xvfb "$work"
export ORVANA_PREFIX=$work/machine
# Font and X libraries keep caches to the end of the process; they are not leaks of ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$demo" >"$work/out" 2>&1 &
demo_pid=$!
win=""
win=$(timeout 60 xdotool search --sync --classname TUiDemo | head -n1) || true
[ -n "$win" ] || { echo "no window of class TUiDemo"; cat "$work/out"; exit 1; }
sleep 0.5
xwd -root -silent >"$work/screen.xwd"
[ -z "${UI_SHOT:-}" ] || cp "$work/screen.xwd" "$UI_SHOT"

# The red quarter of the picture lies at client 150,25: look at that pixel of the window.
eval "$(xdotool getwindowgeometry --shell "$win")"
pixel=$(convert "$work/screen.xwd" -format "%[pixel:p{$((X + 150)),$((Y + 25))}]" info: 2>/dev/null || echo unknown)
case "$pixel" in
  *"224,48,32"*|*E03020*|*e03020*) ;;
  *) echo "unexpected picture pixel: $pixel"; exit 1 ;;
esac

# Escape on the form closes nothing.
xdotool key --window "$win" Escape
sleep 0.3
kill -0 $demo_pid || { echo "Escape ended the program"; exit 1; }

# The panel opens a message box; the form is still there beside it.
xdotool mousemove --window "$win" 175 110 click 1
box=""
for _ in $(seq 50); do
  box=$(xdotool search --classname OrvanaMessage 2>/dev/null | head -n1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || { echo "no message box"; exit 1; }
kill -0 $demo_pid
# Its message holds a path longer than a line and without a blank: broken inside, so the box
# stays within 600 pixels and no text reaches its right edge.
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$box")"
((WIDTH <= 600 && HEIGHT > 110)) || { echo "message box ${WIDTH}x$HEIGHT: the path was not broken"; exit 1; }
import -window "$box" "$work/box.png"
edge=$(convert "$work/box.png" -crop 16x40+$((WIDTH - 16))+16 +repage -format '%k' info:)
[ "$edge" = 1 ] || { echo "text at the right edge of the message box"; exit 1; }

# Escape answers a box with an OK button, as OK would: the program ends through its loop.
# The box is gone before the key's release is sent to it, which xdotool reports as an error.
xdotool key --window "$box" Escape 2>/dev/null || true
for _ in $(seq 50); do kill -0 $demo_pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $demo_pid 2>/dev/null; then echo "Escape did not close the message box"; exit 1; fi
grep -q ended "$work/out" || { echo "program did not end through its loop"; cat "$work/out"; exit 1; }
echo ok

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
"$demo" >"$work/out" 2>&1 &
demo_pid=$!
win=$(wait_window --classname TUiDemo) || { echo "no window of class TUiDemo"; cat "$work/out"; exit 1; }

# The red quarter of the picture lies at client 150,25: wait until that pixel of the window is red.
red_quarter() {
  xwd -root -silent >"$work/screen.xwd"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  pixel=$(convert "$work/screen.xwd" -format "%[pixel:p{$((X + 150)),$((Y + 25))}]" info: 2>/dev/null || echo unknown)
  case "$pixel" in
    *"224,48,32"*|*E03020*|*e03020*) ;;
    *) return 1 ;;
  esac
}
wait_for red_quarter || { echo "unexpected picture pixel: $pixel"; exit 1; }
[ -z "${UI_SHOT:-}" ] || cp "$work/screen.xwd" "$UI_SHOT"

# Escape on the form closes nothing: the click after it still finds the program, which takes
# its input in order, so when the box shows the Escape has been handled.
xdotool key --window "$win" Escape

# The panel opens a message box; the form is still there beside it.
click_at "$win" 175 110
box=$(wait_window --classname OrvanaMessage) || true
kill -0 $demo_pid 2>/dev/null || { echo "Escape ended the program"; exit 1; }
[ -n "$box" ] || { echo "no message box"; exit 1; }
# Its message holds a path longer than a line and without a blank: broken inside, so the box
# stays within 600 pixels and no text reaches its right edge.
wait_painted "$box" "$work/box.png" || { echo "the message box was never painted"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$box")"
((WIDTH <= 600 && HEIGHT > 110)) || { echo "message box ${WIDTH}x$HEIGHT: the path was not broken"; exit 1; }
edge=$(convert "$work/box.png" -crop 16x40+$((WIDTH - 16))+16 +repage -format '%k' info:)
[ "$edge" = 1 ] || { echo "text at the right edge of the message box"; exit 1; }

# Escape answers a box with an OK button, as OK would: the program ends through its loop.
# The box is gone before the key's release is sent to it, which xdotool reports as an error.
xdotool key --window "$box" Escape 2>/dev/null || true
wait_ended $demo_pid || { echo "Escape did not close the message box"; exit 1; }
grep -q ended "$work/out" || { echo "program did not end through its loop"; cat "$work/out"; exit 1; }
echo ok

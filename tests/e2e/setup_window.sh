#!/usr/bin/env bash
# orvset on a virtual X server: its message comes as a window with the Czech caption and text,
# and a click on its OK button ends the program. Skips when an X tool is missing.
# Usage: setup_window.sh <build dir> <source dir>
set -euo pipefail
build=$1
orvset=$build/setup/orvset
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[ -x "$orvset" ] || { echo "$orvset not built"; exit 1; }

work=$(mktemp -d)
xvfb=""
setup=""
trap 'kill $setup $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
source "$2/scripts/xvfb.sh"
start_xvfb "$work"
export ORVANA_PREFIX=$work/machine
# Nothing of the test reaches the user's desktop settings.
export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0  # X library caches

# No CD location section: the notice about the CD's launcher.
"$orvset" </dev/null >"$work/out" 2>&1 &
setup=$!
win=$(wait_window --name '^Upozorn') || { echo "no message window"; cat "$work/out"; exit 1; }
[ "$(xdotool getwindowname "$win")" = "Upozornění" ] || { echo "caption $(xdotool getwindowname "$win")"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$win")"
# The OK button sits centred near the bottom of the box.
click_at "$win" $((WIDTH / 2)) $((HEIGHT - 25))
wait_ended $setup || { echo "orvset still running after OK"; exit 1; }
status=0
wait $setup || status=$?
setup=""
# It ended on the failure it reported.
[ $status = 1 ] || { echo "orvset ended with status $status"; exit 1; }
# The message itself is the window's; the terminal gets only the one line on what to do.
[ "$(wc -l <"$work/out")" = 1 ] && grep -q '^orvset: the CD location is missing: .*win.ini' "$work/out" ||
  { echo "console output with a display: $(cat "$work/out")"; exit 1; }
echo "setup window: message shown as a window and closed by OK"

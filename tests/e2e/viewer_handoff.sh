#!/usr/bin/env bash
# One viewer window per machine: a second start hands its descriptor to the open window and
# ends; a run-immediately item handed over starts its program and ends the open viewer; a
# wrong argument without a display gives the console notice. Runs the real program from a
# laid-out sample CD under an X server of its own.
# Usage: viewer_handoff.sh <build dir> <source dir>
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in Xvfb xdotool import compare; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
[[ -x $build/viewer/orvana ]] || { echo "FAIL: $build/viewer/orvana not built"; exit 1; }

work=$(mktemp -d)
xvfb="" first=""
cleanup() {
  if [[ -n $first ]]; then kill "$first" 2>/dev/null || true; fi
  if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

bash "$source/scripts/make-sample-cd.sh" "$work/cd" "$build" 2>/dev/null
viewer=$work/cd/data/orv32.exe
export ORVANA_PREFIX=$work/machine XDG_RUNTIME_DIR=$work/run TMPDIR=$work ORVANA_OPEN=/bin/true
mkdir -p "$ORVANA_PREFIX/dosdevices" "$ORVANA_PREFIX/drive_c/windows"
mkdir -m 700 "$XDG_RUNTIME_DIR"
ln -s "$work/cd" "$ORVANA_PREFIX/dosdevices/e:"
# In a sanitizer build: font and X libraries keep caches to the end of the process, which the
# leak report would count against the viewer's exit status; they are not leaks of ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
printf '[Orvana]\r\nDrive=E\r\nRoot=\\\r\nWindows=32\r\n' >"$ORVANA_PREFIX/drive_c/windows/win.ini"

# Without a display a wrong argument is a line on standard error, with a usage line after it;
# the program ends with a status that says it failed.
status=0
env -u DISPLAY timeout 20 "$viewer" "$work/cd/index.htm" </dev/null >/dev/null 2>"$work/notice" || status=$?
((status == 1)) || fail "wrong argument ended with status $status"
grep -q "^orvana: usage: orvana DESCRIPTOR.kdx" "$work/notice" || fail "no usage line: $(cat "$work/notice")"
grep -q "Upozornění: Parametrem programu není soubor .kdx" "$work/notice" || fail "no console notice: $(cat "$work/notice")"

source "$source/scripts/xvfb.sh"
start_xvfb "$work" || fail "Xvfb did not start"
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"

"$viewer" "$work/cd/items/demo.kdx" </dev/null >"$work/first.log" 2>&1 &
first=$!
win=$(wait_window --name '^Tavo Orvana$') || fail "no viewer window: $(cat "$work/first.log")"
windows() { xdotool search --onlyvisible --name '^Tavo Orvana$' 2>/dev/null | wc -l; }
before=$(windows)
wait_painted "$win" "$work/demo.png" || fail "the viewer window was never painted"

# The second start hands over its item and ends; the one window shows the new item.
status=0
timeout 30 "$viewer" "$work/cd/items/hra.kdx" </dev/null >"$work/second.log" 2>&1 || status=$?
((status == 0)) || fail "second start ended with status $status: $(cat "$work/second.log")"
kill -0 "$first" 2>/dev/null || fail "the open viewer ended"
[[ $(windows) == "$before" ]] || fail "windows: $before before the hand-off, $(windows) after"
[[ $(xdotool getwindowname "$win") == "Tavo Orvana" ]] || fail "window name changed"
# The window shows the new item: its picture changes from the first one, and then settles.
shows_new_item() {
  wait_painted "$win" "$work/hra.png" || return 1
  differing=$(compare -metric AE "$work/demo.png" "$work/hra.png" null: 2>&1 || true)
  [[ $differing =~ ^[0-9]+$ ]] && ((differing > 0))
}
differing=""
wait_for shows_new_item || fail "the window still shows the first item ($differing pixels differ)"

# A run-immediately item handed over starts its program and ends the open viewer as well.
status=0
timeout 30 "$viewer" "$work/cd/items/ihned.kdx" </dev/null >"$work/third.log" 2>&1 || status=$?
((status == 0)) || fail "third start ended with status $status"
wait_ended "$first" || fail "the open viewer did not end after a run-immediately item"
wait "$first" || fail "the open viewer ended with status $?: $(tail -n 30 "$work/first.log")"
first=""
wait_for grep -q "Informace o systému" "$work/orvana-sample-cd.log" 2>/dev/null || true
grep -q "Informace o systému | $work/cd/nastroje | -ihned" "$work/orvana-sample-cd.log" ||
  fail "the item's program did not run in its folder: $(cat "$work/orvana-sample-cd.log" 2>/dev/null)"
echo "ok"

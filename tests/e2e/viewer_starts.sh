#!/usr/bin/env bash
# Starts that must never take the wrong item or lose one: descriptor names the code page
# cannot spell (bytes that are not UTF-8, Cyrillic), as a first start and as a hand-off; and
# many second starts at once while a window is open, each item run exactly once.
# Usage: viewer_starts.sh <build dir> <source dir>
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
[[ -x $build/viewer/orvana ]] || { echo "FAIL: $build/viewer/orvana not built"; exit 1; }

work=$(mktemp -d)
xvfb="" window=""
cleanup() {
  if [[ -n $window ]]; then kill "$window" 2>/dev/null || true; fi
  if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
source "$source/scripts/xvfb.sh"

cd=$work/cd
bash "$source/scripts/make-sample-cd.sh" "$cd" "$build" 2>/dev/null
viewer=$cd/data/orv32.exe
export ORVANA_PREFIX=$work/machine XDG_RUNTIME_DIR=$work/run TMPDIR=$work ORVANA_OPEN=/bin/true
mkdir -p "$ORVANA_PREFIX/dosdevices" "$ORVANA_PREFIX/drive_c/windows"
mkdir -m 700 "$XDG_RUNTIME_DIR"
ln -s "$cd" "$ORVANA_PREFIX/dosdevices/e:"
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
printf '[Orvana]\r\nDrive=E\r\nRoot=\\\r\nWindows=32\r\n' >"$ORVANA_PREFIX/drive_c/windows/win.ini"

# The item's program notes its one argument, one line per run.
runs=$work/runs.log
mkdir -p "$cd/zapis"
printf '#!/bin/sh\necho "$1" >> "%s"\n' "$runs" >"$cd/zapis/zapis.sh"
chmod 755 "$cd/zapis/zapis.sh"
item() {  # item <file> <tag>: a run-immediately descriptor whose program notes <tag>
  printf '[install]\r\nname=Zapis\r\nsrc=zapis\r\nalone=1\r\n95r=zapis.sh\r\nparam=%s\r\n' "$2" >"$1"
}
ran() { grep -cx -- "$1" "$runs" 2>/dev/null || true; }
wait_runs() {  # wait_runs <count>: until that many runs are noted
  wait_for _runs_noted "$1" || true
}
_runs_noted() { (($(wc -l <"$runs" 2>/dev/null || echo 0) >= $1)); }
latin=$(printf 'caf\xe9.kdx')
item "$cd/items/$latin" latin
item "$cd/items/caf?.kdx" question
item "$cd/items/Пуск.kdx" pusk
item "$cd/items/Тест.kdx" test

# A first start opens exactly the file it was given.
: >"$runs"
for name in "$latin" Пуск.kdx Тест.kdx; do
  env -u DISPLAY timeout 30 "$viewer" "$cd/items/$name" </dev/null >/dev/null 2>&1 || fail "first start of $name failed"
done
wait_runs 3
[[ $(sort "$runs" | tr '\n' ' ') == "latin pusk test " ]] || fail "first starts ran: $(tr '\n' ' ' <"$runs")"

start_xvfb "$work" || fail "Xvfb did not start"

open_window() {
  "$viewer" "$cd/items/demo.kdx" </dev/null >"$work/window.log" 2>&1 &
  window=$!
  wait_window --classname '^orvana$' >/dev/null ||
    fail "no viewer window: $(cat "$work/window.log")"
}
window_ends() {
  wait_ended "$window" || fail "the open viewer did not end"
  wait "$window" || fail "the open viewer ended with status $?"
  window=""
}

# A hand-off carries the exact file too: the open window runs it and ends.
: >"$runs"
for name in "$latin" Пуск.kdx; do
  open_window
  timeout 30 "$viewer" "$cd/items/$name" </dev/null >"$work/second.log" 2>&1 || fail "hand-off of $name failed: $(cat "$work/second.log")"
  window_ends
done
wait_runs 2
[[ $(sort "$runs" | tr '\n' ' ') == "latin pusk " ]] || fail "hand-offs ran: $(tr '\n' ' ' <"$runs")"

# Fifty second starts at once: the window takes the first run-immediately item and ends; the
# others are run by the window while it ends, or by their own start once it has gone.
: >"$runs"
for i in $(seq -w 1 50); do item "$cd/items/r$i.kdx" "r$i"; done
open_window
pids=()
for i in $(seq -w 1 50); do
  timeout 120 "$viewer" "$cd/items/r$i.kdx" </dev/null >"$work/start$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
window_ends
wait_runs 50
sleep 1
for i in $(seq -w 1 50); do
  [[ $(ran "r$i") == 1 ]] || fail "item r$i ran $(ran "r$i") times; $failed starts failed: $(cat "$work/start$i.log")"
done
((failed == 0)) || fail "$failed starts failed"

# Fifty normal items at once all reach the open window, which stays.
open_window
pids=()
for i in $(seq 1 50); do
  timeout 120 "$viewer" "$cd/items/hra.kdx" </dev/null >"$work/normal$i.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a normal item did not arrive"; done
kill -0 "$window" 2>/dev/null || fail "the open viewer ended"
echo "ok"

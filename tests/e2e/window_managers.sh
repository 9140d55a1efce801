#!/usr/bin/env bash
# The viewer under the window managers people use (openbox, GNOME's mutter, KDE's kwin_x11):
# the frame of the main window, of the target folder dialog and of a message box is centred
# on the screen where the window manager tells its size; a full screen state asked of the
# window manager is given back, and the window keeps its size and place; the dialog and a box
# of the window are dialogs of it, out of the taskbar and without minimise where the window
# manager follows the hints, while a box with no window keeps its taskbar entry; a second
# start hands its item over and the window becomes the active one. A window manager that is
# not installed is left out; with none of them the test is skipped.
# Usage: window_managers.sh <build dir> <source dir> [openbox|mutter|kwin ...]
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
shift 2
wanted=("$@")
((${#wanted[@]})) || wanted=(openbox mutter kwin)
for tool in Xvfb xdotool xprop xwininfo wmctrl xlogo; do
  command -v $tool >/dev/null || { echo "skipped: $tool is missing (scripts/install-deps.sh installs it)"; exit 77; }
done
[[ -x $build/viewer/orvana ]] || { echo "FAIL: $build/viewer/orvana not built"; exit 1; }
passes=()
for wm in "${wanted[@]}"; do
  case $wm in
    openbox) program=openbox ;;
    mutter) program=mutter ;;
    kwin) program=kwin_x11 ;;
    *) echo "FAIL: unknown window manager $wm"; exit 1 ;;
  esac
  if command -v $program >/dev/null && { [[ $wm == openbox ]] || command -v dbus-run-session >/dev/null; }; then
    passes+=("$wm")
  else
    echo "$wm: not installed, left out"
  fi
done
((${#passes[@]})) || { echo "skipped: no window manager installed"; exit 77; }

work=$(mktemp -d)
xvfb="" wm_pid="" viewer_pid="" other="" pass=""
# The window manager runs in a session of its own with all it starts (a session bus, helpers
# the bus starts), and the whole session ends before the X server does: a kwin that crashes as
# its server goes is started again by its crash handler, and a window manager left over would
# take the next pass's server, which gets the same display number.
stop_pass() {
  local p
  for p in $viewer_pid $other; do kill "$p" 2>/dev/null || true; done
  if [[ -n $wm_pid ]]; then
    wait_for -t 30 _session_ended "$wm_pid" || pkill -KILL -s "$wm_pid" 2>/dev/null || true
  fi
  [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  viewer_pid="" other="" wm_pid="" xvfb=""
}
trap 'stop_pass; rm -rf "$work"' EXIT
# Whether no process of the session is left; else asks those there, also any started
# meanwhile, to end.
_session_ended() {
  ps -o stat= --sid "$1" 2>/dev/null | grep -qv '^Z' || return 0
  pkill -TERM -s "$1" 2>/dev/null || true
  return 1
}
fail() {
  echo "FAIL [$pass]: $*"
  if [[ -n ${UI_SHOTS:-} && -n ${DISPLAY:-} ]]; then import -window root "$UI_SHOTS/wm-$pass-failed.png" || true; fi
  exit 1
}
source "$source/scripts/xvfb.sh"
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
export ORVANA_OPEN=/bin/true
unset DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN

# Runs the command until it succeeds, quietly, within the shared limit of the window tests: a
# loaded machine and a compositing window manager take their time, and every check waits for
# a state.
until_true() { wait_for _quiet "$@"; }
_quiet() { "$@" 2>/dev/null; }
# The visible window of the viewer's class with the title; prints its id.
window_titled() {
  local id
  for id in $(xdotool search --onlyvisible --class '^Orvana$' 2>/dev/null); do
    [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1" ]] && { echo "$id"; return 0; }
  done
  return 1
}
# Waits for the visible window of the viewer's class with the title; prints its id.
wait_titled() { wait_for window_titled "$1"; }
# The work area the window manager tells, else (kwin tells none) the screen: x y width height.
work_area() {
  local area
  area=$(xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d , | cut -d' ' -f1-4)
  [[ -n $area ]] && echo "$area" || echo "0 0 $(xdotool getdisplaygeometry)"
}
window_gone() { ! window_titled "$1" >/dev/null; }
ended() { ! kill -0 "$1"; }
has_state() { xprop -id "$1" _NET_WM_STATE | grep -q "_NET_WM_STATE_$2\b"; }
# The client area of a window on the screen: x y width height.
client_area() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ +Width:/ {w=$NF} /^ +Height:/ {h=$NF} END {print x, y, w, h}'
}
# Whether the window's frame (client area and the extents the window manager tells) is
# centred on the work area, to a pixel; prints where it is when it is not.
frame_centred() {
  local x y w h l r t b wx wy ww wh
  read -r x y w h < <(client_area "$1")
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
  [[ -n $b ]] || return 1
  read -r wx wy ww wh < <(work_area)
  local dx=$(((x - l) * 2 + w + l + r - wx * 2 - ww)) dy=$(((y - t) * 2 + h + t + b - wy * 2 - wh))
  ((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) && return 0
  echo "frame ${w}x${h} at $x,$y with extents $l $r $t $b off the centre by $((dx / 2)),$((dy / 2))" >&2
  return 1
}
# Whether the window has its own size and no full screen state, after the window manager has
# handled the request that also asked it to stay above (so the full screen part was seen).
full_screen_given_back() {
  local x y w h
  has_state "$1" ABOVE && ! has_state "$1" FULLSCREEN || return 1
  read -r x y w h < <(client_area "$1")
  [[ $w == 400 && $h == 238 ]]
}
# The hints that tell a window manager a window is a dialog of the viewer's window: its type,
# its owner, and move and close as its only functions, with a border, a title and a menu.
dialog_hints() {
  local props
  props=$(xprop -id "$1")
  grep -q '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG' <<<"$props" &&
    grep -q 'WM_TRANSIENT_FOR(WINDOW)' <<<"$props" &&
    grep -q '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a,' <<<"$props"
}
no_minimise() { ! xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q MINIMIZE; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *//p'; }
is_active() { (($(active_window) == $1)); }

for pass in "${passes[@]}"; do
  dir=$work/$pass
  mkdir -p "$dir"
  bash "$source/scripts/make-sample-cd.sh" "$dir/cd" "$build" 2>/dev/null
  viewer=$dir/cd/data/orv32.exe
  export ORVANA_PREFIX=$dir/machine XDG_RUNTIME_DIR=$dir/run TMPDIR=$dir HOME=$dir/home
  mkdir -p "$ORVANA_PREFIX/dosdevices" "$ORVANA_PREFIX/drive_c/windows" "$HOME"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  ln -s "$dir/cd" "$ORVANA_PREFIX/dosdevices/e:"
  printf '[Orvana]\r\nDrive=E\r\nRoot=\\\r\nWindows=32\r\n' >"$ORVANA_PREFIX/drive_c/windows/win.ini"
  printf '[install]\r\nname=Bez zdroje\r\ntgt=Nic\r\n' >"$dir/cd/items/bezzdroje.kdx"

  start_xvfb "$dir" 1024x768 || fail "Xvfb did not start"
  case $pass in
    openbox) setsid openbox --sm-disable >"$dir/wm.log" 2>&1 & ;;
    mutter) setsid dbus-run-session -- mutter --x11 --sm-disable >"$dir/wm.log" 2>&1 & ;;
    # Without compositing: drawn by the CPU it only slows a loaded machine down.
    kwin) KWIN_COMPOSE=N setsid dbus-run-session -- kwin_x11 >"$dir/wm.log" 2>&1 & ;;
  esac
  wm_pid=$!
  wm_ready || fail "the window manager did not start: $(tail -n 20 "$dir/wm.log")"

  # --- the main window: centred, and no full screen ---
  "$viewer" "$dir/cd/items/demo.kdx" </dev/null >"$dir/viewer.log" 2>&1 &
  viewer_pid=$!
  win=$(wait_titled "Tavo Orvana") || fail "no viewer window: $(cat "$dir/viewer.log")"
  until_true frame_centred "$win" || fail "main window: $(frame_centred "$win" 2>&1)"
  # One request for both states: once the window stays above, the full screen part has been
  # handled as well.
  wmctrl -i -r "$win" -b add,fullscreen,above
  until_true full_screen_given_back "$win" ||
    fail "full screen not given back: $(xprop -id "$win" _NET_WM_STATE), $(client_area "$win")"
  until_true frame_centred "$win" || fail "after the full screen request: $(frame_centred "$win" 2>&1)"
  wmctrl -i -r "$win" -b remove,above

  # --- the target folder dialog ---
  xdotool mousemove --window "$win" 365 110 click 1
  dlg=$(wait_titled "Cílový adresář") || fail "no target folder dialog"
  until_true dialog_hints "$dlg" || fail "the dialog is not marked as one: $(xprop -id "$dlg")"
  until_true has_state "$dlg" SKIP_TASKBAR || fail "the dialog is in the taskbar: $(xprop -id "$dlg" _NET_WM_STATE)"
  until_true frame_centred "$dlg" || fail "dialog: $(frame_centred "$dlg" 2>&1)"
  # mutter takes the minimise action away; openbox only its button (the hints' decorations),
  # and kwin follows no hint against minimising a dialog.
  if [[ $pass == mutter ]]; then
    until_true no_minimise "$dlg" || fail "the dialog offers minimise: $(xprop -id "$dlg" _NET_WM_ALLOWED_ACTIONS)"
  fi
  wmctrl -i -c "$dlg"
  until_true window_gone "Cílový adresář" || fail "the dialog did not close"

  # --- a second start while another program has the focus ---
  xlogo >/dev/null 2>&1 &
  other=$!
  logo=$(until_true xdotool search --onlyvisible --class '^XLogo$' | head -n1) || fail "no other program's window"
  xdotool mousemove --window "$logo" 20 20 click 1  # the user works in it
  until_true is_active "$logo" || fail "the other program did not get the focus"
  status=0
  timeout 60 "$viewer" "$dir/cd/items/bezzdroje.kdx" </dev/null >"$dir/second.log" 2>&1 || status=$?
  ((status == 0)) || fail "the second start ended with status $status: $(cat "$dir/second.log")"
  until_true is_active "$win" || fail "the window is not active after the hand-off"
  [[ $(xdotool search --onlyvisible --name '^Tavo Orvana$' | wc -l) == 1 ]] || fail "more than one viewer window"
  kill "$other" 2>/dev/null || true
  wait "$other" 2>/dev/null || true
  other=""

  # --- a message box of the window ---
  xdotool mousemove --window "$win" 150 219 click 1  # a copy without source: its message
  box=$(wait_titled "Upozornění") || fail "no message box"
  until_true dialog_hints "$box" || fail "the box is not marked as a dialog: $(xprop -id "$box")"
  until_true has_state "$box" SKIP_TASKBAR || fail "the box is in the taskbar: $(xprop -id "$box" _NET_WM_STATE)"
  until_true frame_centred "$box" || fail "message box: $(frame_centred "$box" 2>&1)"
  if [[ $pass == mutter ]]; then
    until_true no_minimise "$box" || fail "the box offers minimise: $(xprop -id "$box" _NET_WM_ALLOWED_ACTIONS)"
  fi
  wmctrl -i -c "$box"
  until_true window_gone "Upozornění" || fail "the box did not close"
  kill "$viewer_pid" 2>/dev/null || true
  wait "$viewer_pid" 2>/dev/null || true
  viewer_pid=""

  # --- a box with no window: its own taskbar entry, centred ---
  "$viewer" "$dir/cd/index.htm" </dev/null >"$dir/notice.log" 2>&1 &
  viewer_pid=$!
  box=$(wait_titled "Upozornění") || fail "no notice for a wrong argument: $(cat "$dir/notice.log")"
  until_true frame_centred "$box" || fail "notice: $(frame_centred "$box" 2>&1)"
  ! has_state "$box" SKIP_TASKBAR || fail "a box with no window is left out of the taskbar"
  wmctrl -i -c "$box"
  until_true ended "$viewer_pid" || fail "the notice did not end the program"
  viewer_pid=""

  stop_pass
  echo "$pass: ok"
done
echo ok

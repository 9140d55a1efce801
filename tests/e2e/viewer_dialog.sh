#!/usr/bin/env bash
# The viewer's windows as a user meets them, once on a bare X server and once under a light
# window manager (openbox): Czech letters and the editing keys typed into the target folder
# dialog arrive whole, the name box is not erased when the keyboard focus moves, Enter in the
# name box accepts; a message box of the window stays above it when a second start hands an
# item over, Enter closes it, and the handed-over item then shows with an empty progress bar
# inside its frame; the setup program's long question fits a 640-pixel screen, Escape leaves
# it open and Enter answers with the focused "Ano".
# Usage: viewer_dialog.sh <build dir> <source dir> [none|openbox ...]
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
shift 2
passes=("$@")
((${#passes[@]})) || passes=(none openbox)
for tool in Xvfb xdotool xwininfo import compare convert openbox xprop xmodmap xlogo; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
[[ -x $build/viewer/orvana && -x $build/setup/orvset ]] || { echo "FAIL: orvana or orvset not built"; exit 1; }

work=$(mktemp -d)
xvfb="" wm="" viewer_pid=""
stop_pass() {
  local p
  for p in $viewer_pid $wm $xvfb; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  viewer_pid="" wm="" xvfb=""
}
trap 'stop_pass; rm -rf "$work"' EXIT
fail() {
  echo "FAIL [$pass]: $*"
  if [[ -n ${UI_SHOTS:-} && -n ${DISPLAY:-} ]]; then import -window root "$UI_SHOTS/$pass-failed.png" || true; fi
  exit 1
}
source "$source/scripts/xvfb.sh"
# In a sanitizer build: font and X libraries keep caches to the end of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
export ORVANA_OPEN=/bin/true

# The visible windows of a program's X class ("Orvana", "Orvset") whose title matches, or
# with "box" as the title, its message boxes (every window but the main window and dialog).
windows_of() {
  local id
  for id in $(xdotool search --onlyvisible --class "^$1\$" 2>/dev/null); do
    local title
    title=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    if [[ $2 == box ]]; then
      [[ $title != "Tavo Orvana" && $title != "Cílový adresář" ]] && echo "$id"
    elif [[ $title == "$2" ]]; then
      echo "$id"
    fi
  done
}
# Waits until such a window appears; prints its id.
window_of() {
  wait_for _window_of "$@" || return 1
  windows_of "$@" | head -n1
}
_window_of() { [[ -n $(windows_of "$@") ]]; }
gone() { wait_for _gone "$@"; }
_gone() { [[ -z $(windows_of "$@") ]]; }
# The colour of a pixel of a picture, as r,g,b.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
# Pixels that differ between two pictures (the same size).
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

for pass in "${passes[@]}"; do
  dir=$work/$pass
  mkdir -p "$dir"
  bash "$source/scripts/make-sample-cd.sh" "$dir/cd" "$build" 2>/dev/null
  viewer=$dir/cd/data/orv32.exe
  export ORVANA_PREFIX=$dir/machine XDG_RUNTIME_DIR=$dir/run TMPDIR=$dir
  mkdir -p "$ORVANA_PREFIX/dosdevices" "$ORVANA_PREFIX/drive_c/windows"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  ln -s "$dir/cd" "$ORVANA_PREFIX/dosdevices/e:"
  printf '[Orvana]\r\nDrive=E\r\nRoot=\\\r\nWindows=32\r\n' >"$ORVANA_PREFIX/drive_c/windows/win.ini"
  printf '[install]\r\nname=Bez zdroje\r\ntgt=Nic\r\n' >"$dir/cd/items/bezzdroje.kdx"

  start_xvfb "$dir" || fail "Xvfb did not start"
  if [[ $pass == openbox ]]; then
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    wm=$!
    wm_ready || fail "openbox did not start: $(cat "$dir/openbox.log")"
  fi

  # The Czech letters get keys of their own: without them xdotool lends a key to each letter
  # for a moment, and a busy viewer may read that key after it was given back.
  xmodmap -e 'keycode 183 = iacute Iacute' -e 'keycode 184 = ecaron Ecaron' \
    -e 'keycode 197 = scaron Scaron' -e 'keycode 217 = ccaron Ccaron'

  # --- the target folder dialog ---
  "$viewer" "$dir/cd/items/demo.kdx" </dev/null >"$dir/viewer.log" 2>&1 &
  viewer_pid=$!
  win=$(window_of Orvana "Tavo Orvana") || fail "no viewer window: $(cat "$dir/viewer.log")"
  wait_painted "$win" "$dir/demo.png" || fail "the viewer window was never painted"
  click_at "$win" 365 110  # b1, the change of target
  dlg=$(window_of Orvana "Cílový adresář") || fail "no target folder dialog"
  # Into the name box, over what the item proposed: letters of code page 1250, Home, End.
  click_at "$dlg" 100 18
  wait_for focused "$dlg" || fail "the target folder dialog does not get the keys"
  xdotool key ctrl+a
  xdotool type --delay 50 'Cíl-ěšč'
  xdotool key Home
  xdotool type 'A'
  xdotool key End
  xdotool type 'Z'
  wait_painted "$dlg" "$dir/dialog-typed.png" || fail "the dialog was never painted"
  # The focus goes to the main window and back: the name box keeps its face each time. The
  # dialog lies over the middle of the main window; its left edge is free.
  click_at "$win" 20 40
  wait_for focused "$win" || fail "the main window did not get the focus"
  wait_painted "$dlg" "$dir/dialog-unfocused.png" || fail "the dialog was never painted"
  [[ $(pixel "$dir/dialog-unfocused.png" 200 18) == 255,255,255 ]] ||
    fail "the name box was painted over when the dialog lost the focus"
  click_at "$dlg" 200 18
  wait_for focused "$dlg" || fail "the dialog did not get the focus back"
  wait_painted "$dlg" "$dir/dialog-refocused.png" || fail "the dialog was never painted"
  [[ $(pixel "$dir/dialog-refocused.png" 200 18) == 255,255,255 ]] ||
    fail "the name box was painted over when the dialog got the focus"
  xdotool key Return
  gone Orvana "Cílový adresář" || fail "Enter in the name box did not accept"
  # The copy goes to the typed name, which shows it arrived letter by letter.
  click_at "$win" 150 219
  wait_ended "$viewer_pid" 120 || fail "the viewer did not end after the copy"
  viewer_pid=""
  [[ -f $ORVANA_PREFIX/drive_c/ACíl-ěščZ/O\ programu.txt ]] ||
    fail "no copy under the typed name: $(ls "$ORVANA_PREFIX/drive_c")"

  # --- a message box of the window and a hand-off while it is open ---
  "$viewer" "$dir/cd/items/bezzdroje.kdx" </dev/null >"$dir/viewer2.log" 2>&1 &
  viewer_pid=$!
  win=$(window_of Orvana "Tavo Orvana") || fail "no viewer window: $(cat "$dir/viewer2.log")"
  click_at "$win" 150 219  # a copy without source: its message
  box=$(window_of Orvana box) || fail "no message box"
  status=0
  timeout 30 "$viewer" "$dir/cd/items/demo.kdx" </dev/null >"$dir/second.log" 2>&1 || status=$?
  ((status == 0)) || fail "the hand-off under the box ended with status $status: $(cat "$dir/second.log")"
  # The main window came to the front, and the box lies above it all the same: the box as
  # the screen shows it is the box's own picture, once both have settled.
  box_differs=""
  box_on_top() {
    # Where the box's own client area lies on the screen (a window manager adds a frame).
    read -r X Y WIDTH HEIGHT < <(xwininfo -id "$box" | awk '/Absolute upper-left X/ {x=$NF}
      /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
    wait_painted "$box" "$dir/box.png" || return 1
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$dir/box-on-screen.png"
    box_differs=$(differing "$dir/box.png" "$dir/box-on-screen.png")
    [[ $box_differs == 0 ]]
  }
  wait_for box_on_top || fail "the message box is covered ($box_differs pixels differ)"
  ((WIDTH <= 640)) || fail "message box $WIDTH pixels wide"
  # The user clicks the box's text, so the keyboard goes to the box.
  click_at "$box" $((WIDTH / 2)) 20
  wait_for focused "$box" || fail "the message box does not get the keys"
  xdotool key Return
  gone Orvana box || fail "Enter did not close the message box"
  # The handed-over item shows as a fresh start shows it: the progress bar empty, in its frame.
  convert "$dir/demo.png" -crop 400x30+0+170 +repage "$dir/bar-fresh.png"
  bar_differs=""
  fresh_bar() {
    kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended instead of showing the handed-over item"
    wait_painted "$win" "$dir/handed-over.png" || return 1
    convert "$dir/handed-over.png" -crop 400x30+0+170 +repage "$dir/bar-now.png"
    bar_differs=$(differing "$dir/bar-fresh.png" "$dir/bar-now.png")
    [[ $bar_differs == 0 ]]
  }
  wait_for fresh_bar || fail "the progress bar is not the empty bar of the layout ($bar_differs pixels differ)"
  if [[ -n ${UI_SHOTS:-} ]]; then
    for f in "$dir"/*.png; do cp "$f" "$UI_SHOTS/$pass-$(basename "$f")"; done
  fi
  click_at "$win" 350 219  # konec
  wait_ended "$viewer_pid" || fail "exit did not end the viewer"
  viewer_pid=""

  # --- the setup program's long question ---
  mkdir -p "$ORVANA_PREFIX/drive_c/windows/JAVA/CLASSES"
  head -c 1051667 /dev/zero >"$ORVANA_PREFIX/drive_c/windows/JAVA/CLASSES/classes.zip"
  # The desktop and browser settings it writes go to a home of its own, not the tester's.
  mkdir -p "$dir/home"
  HOME=$dir/home XDG_DATA_HOME=$dir/home/data XDG_CONFIG_HOME=$dir/home/config \
    "$dir/cd/data/orvset" </dev/null >"$dir/setup.log" 2>&1 &
  viewer_pid=$!
  box=$(window_of Orvset box) || fail "no question of the setup program: $(cat "$dir/setup.log")"
  wait_for viewable "$box" || fail "the question never showed"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  ((WIDTH <= 640 && X >= 0 && X + WIDTH <= 640)) || fail "the question is $WIDTH pixels wide at $X"
  if [[ -n ${UI_SHOTS:-} ]]; then import -window root "$UI_SHOTS/$pass-question.png"; fi
  click_at "$box" $((WIDTH / 2)) 20
  wait_for focused "$box" || fail "the question does not get the keys"
  # Escape leaves the question open; had it answered, Enter would find no question and the
  # library would stay as it is.
  xdotool key Escape
  wait_painted "$box" "$dir/question.png" || fail "the question was never painted"
  [[ -n $(windows_of Orvset box) ]] || fail "Escape closed the Yes/No question"
  xdotool key Return
  wait_ended "$viewer_pid" || fail "the setup program did not end after Enter"
  viewer_pid=""
  cmp -s "$dir/cd/servis/java/classes.zip" "$ORVANA_PREFIX/drive_c/windows/JAVA/CLASSES/classes.zip" ||
    fail "Enter did not answer Yes: the library was not replaced"

  stop_pass
  echo "$pass: ok"
done
echo ok

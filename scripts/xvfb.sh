# Sourced by the demo and the window tests. start_xvfb <folder> [WxH] starts a virtual X server of our
# own, waits until it is ready, exports its DISPLAY and sets $xvfb to its process id. The server
# picks a free display number itself; starts are serialised, because two servers choosing a
# number at the same moment can both take the same one.
start_xvfb() {
  local dir=$1 size=${2:-640x480} lockfd
  exec {lockfd}>"/tmp/orvana-xvfb-$(id -u).lock"
  flock -w 30 "$lockfd" || true
  # Emptied here, not only by the server's redirection: a number an earlier server of the same
  # folder wrote must not pass for this one's before the new server has started.
  : >"$dir/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$dir/display" {lockfd}>&- >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  wait_for test -s "$dir/display" || true
  flock -u "$lockfd"
  exec {lockfd}>&-
  [[ -s $dir/display ]] || { echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; return 1; }
  export DISPLAY=:$(head -n1 "$dir/display")
  # Ready means a client can connect, not only that the number is taken.
  wait_for _answers && return 0
  echo "Xvfb on $DISPLAY does not answer: $(cat "$dir/xvfb.log")" >&2
  return 1
}
_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

# The waits of the window tests. Each waits for a state, never for a time: a loaded machine may
# take many seconds for what an idle one does at once, so the limit is long and a test that
# passes never reaches it. ORVANA_WAIT (seconds) changes it.
: "${ORVANA_WAIT:=60}"

# wait_for [-t seconds] command...: runs the command until it succeeds; fails after the limit.
wait_for() {
  local limit=$ORVANA_WAIT
  if [[ $1 == -t ]]; then limit=$2; shift 2; fi
  local end=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# wm_ready: the window manager just started takes windows on: it has framed and shown a probe
# window of our own. Its check window on the root is not enough: a window manager that has set
# it may still be starting, and openbox leaves a request that reached it then unread until its
# next event comes, so a window mapped at that moment stays unshown. While the probe waits, each
# try changes a property of the root window to bring that event, as a user's first step would.
wm_ready() {
  wait_for _wm_check || return 1
  local probe status=0
  xlogo -name orvana-wm-probe -geometry 16x16 >/dev/null 2>&1 &
  probe=$!
  wait_for _probe_shown || status=1
  kill "$probe" 2>/dev/null || true
  wait "$probe" 2>/dev/null || true
  xprop -root -remove _ORVANA_WAKE 2>/dev/null || true
  # Gone from the window manager too, so that no later check meets it.
  wait_gone --classname '^orvana-wm-probe$' || status=1
  return $status
}
_wm_check() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
_probe_shown() {
  [[ -n $(xdotool search --onlyvisible --classname '^orvana-wm-probe$' 2>/dev/null) ]] && return 0
  xprop -root -f _ORVANA_WAKE 32c -set _ORVANA_WAKE "$SECONDS" 2>/dev/null || true
  return 1
}

# viewable <window>: the window and its ancestors are mapped, so it can take input and is seen.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# wait_window <xdotool search arguments>: prints the first viewable window that matches.
wait_window() {
  local id="" end=$((SECONDS + ORVANA_WAIT))
  until id=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1) && [[ -n $id ]]; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
  echo "$id"
}

# wait_gone <xdotool search arguments>: no viewable window matches any more.
wait_gone() { wait_for _no_window "$@"; }
_no_window() { [[ -z $(xdotool search --onlyvisible "$@" 2>/dev/null) ]]; }

# wait_ended <pid> [seconds]: the process has ended (its status is still there for `wait`).
wait_ended() { wait_for -t "${2:-$ORVANA_WAIT}" _ended "$1"; }
_ended() { ! kill -0 "$1" 2>/dev/null; }

# point_at <window> <x> <y>: the pointer over a point of the window, once the window is viewable.
point_at() {
  wait_for viewable "$1" || { echo "window $1 never became viewable" >&2; return 1; }
  xdotool mousemove --window "$1" "$2" "$3"
}

# click_at <window> <x> <y> [button]: a click on a point of the window, once it is viewable.
click_at() {
  point_at "$1" "$2" "$3" && xdotool click "${4:-1}"
}

# focused <window>: keys typed now reach the window: it holds the input focus, or the focus
# follows the pointer (no window manager) and the pointer is inside it.
focused() {
  local focus
  focus=$(xdotool getwindowfocus -f 2>/dev/null) || return 1
  [[ $focus == "$1" ]] && return 0
  # xdotool prints PointerRoot as 1.
  if [[ $focus == 1 ]]; then
    local WINDOW="" X Y SCREEN
    eval "$(xdotool getmouselocation --shell 2>/dev/null)"
    [[ $WINDOW == "$1" ]] && return 0
  fi
  # A focus inside the window (a child of its own) counts too.
  xwininfo -children -id "$1" 2>/dev/null | grep -q "^ *$(printf '0x%x' "$focus") "
}

# wait_painted <window> <file.png>: a picture of the window into the file once the window
# shows more than its background and two pictures in a row are the same (painting is over).
wait_painted() { rm -f "$2"; wait_for _painted "$1" "$2"; }
_painted() {
  import -window "$1" "$2.next.png" 2>/dev/null || return 1
  if [[ -s $2 ]] && [[ $(compare -metric AE "$2" "$2.next.png" null: 2>&1) == 0 ]] &&
     (($(convert "$2" -format %k info:) > 1)); then
    rm -f "$2.next.png"
    return 0
  fi
  mv "$2.next.png" "$2"
  return 1
}

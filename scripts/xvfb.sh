# Sourced by the demo and the window tests: start_xvfb <folder> [WxH] starts a virtual X server of our
# own, waits until it is ready, exports its DISPLAY and sets $xvfb to its process id. The server
# picks a free display number itself; starts are serialised, because two servers choosing a
# number at the same moment can both take the same one.
start_xvfb() {
  local dir=$1 size=${2:-640x480} lockfd i
  exec {lockfd}>"/tmp/orvana-xvfb-$(id -u).lock"
  flock -w 30 "$lockfd" || true
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$dir/display" {lockfd}>&- >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  for i in $(seq 100); do
    [[ -s $dir/display ]] && break
    sleep 0.1
  done
  flock -u "$lockfd"
  exec {lockfd}>&-
  [[ -s $dir/display ]] || { echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; return 1; }
  export DISPLAY=:$(head -n1 "$dir/display")
  # Ready means a client can connect, not only that the number is taken.
  for i in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb on $DISPLAY does not answer: $(cat "$dir/xvfb.log")" >&2
  return 1
}

# Sourced by the Wine scripts that open windows; they set run, work and source first.
# start_wine_x11 [WxH]: the Wine processes of earlier tests ran without a display, so Wine's
# server ends first and this script's processes start with the X driver; then a virtual X
# server of the script's own starts. The viewer the script started as $viewer, Wine's server
# and the X server end with the script.
xvfb="" viewer=""
wine_x11_cleanup() {
  [ -z "$viewer" ] || kill "$viewer" 2>/dev/null
  "$run" wineserver -k >/dev/null 2>&1
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
start_wine_x11() {
  trap wine_x11_cleanup EXIT
  timeout 60 "$run" wineserver -w || "$run" wineserver -k
  mkdir -p "$work/x11"
  source "$source/scripts/xvfb.sh"
  start_xvfb "$work/x11" "${1:-640x480}"
}

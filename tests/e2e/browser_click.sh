#!/usr/bin/env bash
# A click on a descriptor link in the CD's start page opens the viewer on that item, in the
# real Firefox ESR and Chromium, each in a window under a window manager with a D-Bus session,
# as an ordinary user with a fresh home: orvcd and the CD's setup program, which opens the start
# page in the user's browser; the link is found on the page by the browser's own search and
# followed from the keyboard; the viewer window shows the item; a second link hands its item to
# the open window. Run as root, it makes a user of its own for this.
# Usage: browser_click.sh <build dir> <source dir> [firefox|chromium...]
set -euo pipefail

fail() { echo "FAIL${browser:+ [$browser]}: $*"; exit 1; }

if [[ ${1:-} != --as-user ]]; then
  build=$(cd "$1" && pwd)
  source=$(cd "$2" && pwd)
  shift 2
  browsers=("$@")
  ((${#browsers[@]})) || browsers=(firefox chromium)
  for tool in Xvfb xdotool openbox dbus-launch firefox-esr chromium import compare xdg-open xmodmap xlogo; do
    command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
  done
  for program in setup/orvset viewer/orvana orvcd/orvcd; do
    [[ -x $build/$program ]] || fail "$build/$program not built"
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  chmod 755 "$work"
  bash "$source/scripts/make-sample-cd.sh" "$work/cd" "$build" >/dev/null 2>&1
  install -m 755 "$build/orvcd/orvcd" "$work/orvcd"
  cp "$source/scripts/xvfb.sh" "$0" "$work/"
  if (($(id -u) == 0)); then
    # The browsers refuse root, or run it without their sandbox: the user is an ordinary one.
    user=orvana-browser-test
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /bin/sh "$user"
    chown -R "$user:" "$work"
    runuser -u "$user" -- bash "$work/$(basename "$0")" --as-user "$work" "${browsers[@]}"
  else
    bash "$work/$(basename "$0")" --as-user "$work" "${browsers[@]}"
  fi
  exit
fi

# --- as the ordinary user ---
work=$2
shift 2
browsers=("$@")
browser=""
cd "$work"
export HOME=$work/home
mkdir -m 700 "$HOME"
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CURRENT_DESKTOP DESKTOP_SESSION BROWSER ORVANA_PREFIX ORVANA_OPEN
unset DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN WAYLAND_DISPLAY
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0  # X library caches

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}" ${wm:-}; do kill "$pid" 2>/dev/null || true; done
  [[ -n ${DBUS_SESSION_BUS_PID:-} ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
  [[ -n ${xvfb:-} ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
}
trap cleanup EXIT

source "$work/xvfb.sh"
start_xvfb "$work" || fail "Xvfb did not start"
eval "$(dbus-launch --sh-syntax)"
openbox >"$work/openbox.log" 2>&1 &
wm=$!
wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"
# The link text's Czech letter gets a key of its own: without it xdotool lends a key to the
# letter for a moment, and a busy browser may read that key after it was given back.
xmodmap -e 'keycode 197 = scaron Scaron'


# Each browser as a user has it: its profile made by a first start, then the user's default
# for web pages through a desktop entry of the user's own, which also gives the flags that keep
# it off the network a test machine does not have.
apps=$HOME/.local/share/applications
mkdir -p "$apps" "$HOME/.config"
chromium_flags="--no-first-run --no-default-browser-check --disable-background-networking
  --disable-component-update --disable-sync --disable-quic --disable-features=MediaRouter
  --password-store=basic --window-size=640,480 --window-position=0,0"

prepare_firefox() {
  timeout 60 firefox-esr --headless --screenshot "$work/first.png" about:blank >"$work/ff-first.log" 2>&1 ||
    fail "first start: $(tail -5 "$work/ff-first.log")"
  local ini profile
  for ini in "$HOME/.config/mozilla/firefox/profiles.ini" "$HOME/.mozilla/firefox/profiles.ini"; do
    [[ -f $ini ]] && break
  done
  [[ -f $ini ]] || fail "no profiles.ini after the first start"
  profile=$(dirname "$ini")/$(sed -n 's/^Default=\(.*\)/\1/p' "$(dirname "$ini")/installs.ini" | head -n1)
  [[ -d $profile ]] || fail "no default profile: $(cat "$ini")"
  # What a first start would show or fetch, out of the way.
  cat >"$profile/user.js" <<'PREFS'
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.auto", false);
user_pref("app.normandy.enabled", false);
user_pref("browser.safebrowsing.downloads.remote.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("browser.newtabpage.enabled", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("sidebar.revamp", false);
PREFS
  default_browser "firefox-esr"
}

prepare_chromium() {
  chromium $chromium_flags about:blank >"$work/ch-first.log" 2>&1 &
  local first=$!
  wait_window --class chromium >/dev/null || fail "first start: $(tail -5 "$work/ch-first.log")"
  wait_for test -f "$HOME/.config/chromium/Default/Preferences" || true
  # Ended as a session ends it, so that it writes its settings.
  kill -TERM "$first"
  wait "$first" 2>/dev/null || true
  [[ -f $HOME/.config/chromium/Default/Preferences ]] || fail "no profile after the first start"
  default_browser chromium $chromium_flags
}

# The user's own desktop entry for web pages, named as the default for them.
default_browser() {
  {
    printf '[Desktop Entry]\nType=Application\nName=Test browser\nMimeType=text/html;x-scheme-handler/file;\n'
    printf 'Exec=%s %%u\n' "$*"
  } >"$apps/test-browser.desktop"
  printf '[Default Applications]\ntext/html=test-browser.desktop;\n' >"$HOME/.config/mimeapps.list"
}


# Follows the link whose text holds $1 in the page window $2: the browser's own search finds
# it (Firefox's quick find of links; Chromium's find, which leaves the found link focused when
# it closes), and Return follows it as a click does. The find bar shows no state outside the
# browser that could be waited for, so the browser gets a moment for each step.
follow_link() {
  xdotool windowactivate --sync "$2"
  wait_focus "$2" || fail "the start page did not get the focus"
  sleep 0.3
  if [[ $browser == firefox ]]; then
    xdotool key apostrophe
  else
    xdotool key ctrl+f
  fi
  sleep 0.5
  xdotool type --delay 30 "$1"
  sleep 0.5
  [[ $browser == firefox ]] || { xdotool key Escape; sleep 0.3; }
  xdotool key Return
}

# changed <window> <before.png> <now.png>: the window's settled picture differs from before.
changed() {
  wait_painted "$1" "$3" && [[ $(compare -metric AE "$2" "$3" null: 2>&1 || true) != 0 ]]
}

# Waits until the window has the keyboard focus.
wait_focus() { wait_for _active "$1"; }
_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }

viewer_windows() { xdotool search --onlyvisible --name '^Tavo Orvana$' 2>/dev/null || true; }

run_browser() {
  browser=$1
  rm -rf "$HOME" && mkdir -m 700 "$HOME"
  mkdir -p "$apps" "$HOME/.config"
  "$work/orvcd" --no-setup "$work/cd" >/dev/null || fail "orvcd failed"
  "prepare_$browser"

  # The CD's setup program declares the type and opens the start page in the user's browser.
  "$work/cd/data/orvset" </dev/null >"$work/orvset.log" 2>&1 || fail "orvset: $(cat "$work/orvset.log")"
  [[ ! -s $work/orvset.log ]] || fail "orvset said: $(cat "$work/orvset.log")"
  local page
  page=$(wait_window --name '^Tavo CD') ||
    fail "the start page did not open"
  pids+=("$(xdotool getwindowpid "$page")")

  follow_link "program Demo" "$page"
  local viewer
  viewer=$(wait_window --name '^Tavo Orvana$') ||
    { import -window root "$work/fail.png"; fail "no viewer window after the first link"; }
  local pid
  pid=$(xdotool getwindowpid "$viewer")
  pids+=("$pid")
  tr '\0' '\n' <"/proc/$pid/cmdline" | grep -q 'demo\.kdx$' ||
    fail "the viewer was started on $(tr '\0' ' ' <"/proc/$pid/cmdline")"
  wait_focus "$viewer" || fail "the new viewer window did not get the focus"
  wait_painted "$viewer" "$work/$browser-demo.png" || fail "the viewer window was never painted"

  # The second item goes to the open window, which comes to the front with the focus (the
  # window manager prevents focus stealing: only a request it takes for the user's own gets it).
  follow_link "Šipky" "$page"
  wait_focus "$viewer" || { import -window root "$work/fail.png"; fail "the open viewer did not get the focus"; }
  wait_for changed "$viewer" "$work/$browser-demo.png" "$work/$browser-hra.png" ||
    fail "the open window still shows the first item"
  kill -0 "$pid" 2>/dev/null || fail "the open viewer ended"
  [[ $(viewer_windows | wc -l) == 1 ]] || fail "viewer windows after the second link: $(viewer_windows | wc -l)"

  # The browser and the viewer are no children of ours: ended, and waited for by their ids.
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait_ended "$pid" || true; done
  pids=()
  echo "$browser: the links open the viewer and hand the second item to it"
}

for b in "${browsers[@]}"; do
  run_browser "$b"
done

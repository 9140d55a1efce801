#!/usr/bin/env bash
# orvset declares the descriptor type to the desktop of the user who runs it: after it, the
# desktop's own tools know .kdx files as application/x-orvana, name the viewer on the CD as their
# default handler, and xdg-open starts that viewer on a descriptor. Twice leaves one of each;
# the user's mimeapps.list keeps every other byte and stays a link where it was one. Each case
# has a home and XDG folders of its own; the CD location is written by orvcd.
# Usage: desktop_type.sh <build dir> <source dir>
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in xdg-mime xdg-open update-mime-database desktop-file-validate Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
for program in setup/orvset viewer/orvana orvcd/orvcd; do
  [ -x "$build/$program" ] || { echo "FAIL: $build/$program not built"; exit 1; }
done

work=$(mktemp -d)
xvfb=""
cleanup() {
  if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0  # X library caches
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The desktop is detected from these; the test wants the generic freedesktop.org way.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID BROWSER
unset DISPLAY WAYLAND_DISPLAY

# A fresh home and machine folder, and a sample CD in cd_root (the name given) with a
# run-immediately descriptor whose program writes its folder and arguments to $cd_root/ran.
new_case() {
  case=$1
  dir=$work/$case
  cd_root=$dir/$2
  export HOME=$dir/home ORVANA_PREFIX=$dir/machine
  unset XDG_DATA_HOME XDG_CONFIG_HOME
  mkdir -p "$HOME"
  bash "$source/scripts/make-sample-cd.sh" "$cd_root" "$build" >/dev/null
  mkdir -p "$cd_root/zapis"
  printf '#!/bin/sh\n{ pwd -P; printf "%%s\\n" "$@"; } >"$(dirname "$0")/../ran"\n' >"$cd_root/zapis/zapis.sh"
  chmod +x "$cd_root/zapis/zapis.sh"
  printf '[install]\r\nsrc=zapis\r\nalone=1\r\n3r=zapis.sh\r\n95r=zapis.sh\r\nparam=-ihned\r\n' >"$cd_root/items/zapis.kdx"
  "$build/orvcd/orvcd" --no-setup "$cd_root" >/dev/null || fail "orvcd failed"
  # The start page opens with a stand-in, never a browser of the machine.
  printf '#!/bin/sh\nexit 0\n' >"$dir/open.sh"
  chmod +x "$dir/open.sh"
  export ORVANA_OPEN=$dir/open.sh
}

setup() {
  "$cd_root/data/orvset" </dev/null >"$dir/out" 2>&1
  local rc=$?
  [ $rc = 0 ] || fail "orvset ended with status $rc: $(cat "$dir/out")"
}

# Waits for the recording program; checks its folder and arguments.
expect_ran() {
  wait_for test -s "$cd_root/ran" || true
  [ "$(cat "$cd_root/ran" 2>/dev/null)" = "$(printf '%s\n' "$(cd "$cd_root/zapis" && pwd -P)" -ihned)" ] ||
    fail "$1 did not start the viewer on the descriptor: '$(cat "$cd_root/ran" 2>/dev/null)'"
  rm -f "$cd_root/ran"
}

# Default XDG folders below a home of its own; the user's mimeapps.list is a link into a
# folder of dotfiles, with CR LF lines, a comment, other sections, an older handler of the
# type, the default an earlier orvset wrote for the type's former name text/x-orvana, and no
# line end at its end. The earlier package file is in place too.
new_case defaults cd
data=$HOME/.local/share
config=$HOME/.config
mkdir -p "$HOME/dotfiles" "$config"
mimeapps_before='# mine\r\n[Default Applications]\r\ntext/x-orvana=orvana-cd.desktop;\r\ntext/html=firefox.desktop\r\napplication/x-orvana=old.desktop;\r\n\r\n[Added Associations]\r\nimage/png=gimp.desktop;'
mimeapps_after='# mine\r\n[Default Applications]\r\ntext/html=firefox.desktop\r\napplication/x-orvana=orvana-cd.desktop;\r\n\r\n[Added Associations]\r\nimage/png=gimp.desktop;'
printf "$mimeapps_before" >"$HOME/dotfiles/mimeapps.list"
mkdir -p "$data/mime/packages"
sed 's|application/x-orvana|text/x-orvana|' "$source/desktop/orvana.xml" >"$data/mime/packages/orvana-cd.xml"
ln -s ../dotfiles/mimeapps.list "$config/mimeapps.list"
setup
setup
[ -L "$config/mimeapps.list" ] || fail "mimeapps.list is no longer a link"
[ "$(cat "$HOME/dotfiles/mimeapps.list")" = "$(printf "$mimeapps_after")" ] ||
  fail "mimeapps.list: $(od -c "$HOME/dotfiles/mimeapps.list")"
[ "$(ls -A "$HOME/dotfiles")" = mimeapps.list ] || fail "left beside mimeapps.list: $(ls -A "$HOME/dotfiles")"
[ "$(ls -A "$config")" = mimeapps.list ] || fail "left in the config folder: $(ls -A "$config")"
[ "$(ls "$data/mime/packages")" = orvana-cd.xml ] || fail "MIME packages: $(ls "$data/mime/packages")"
cmp -s "$data/mime/packages/orvana-cd.xml" "$source/desktop/orvana.xml" ||
  fail "the MIME package differs from the installed one"
[ "$(ls "$data/applications" | grep -v '^mimeinfo.cache$')" = orvana-cd.desktop ] ||
  fail "applications: $(ls "$data/applications")"
entry=$data/applications/orvana-cd.desktop
desktop-file-validate "$entry" || fail "desktop entry not valid"
grep -qx "Exec=$(cd "$cd_root" && pwd -P)/data/orv32.exe %f" "$entry" || fail "Exec: $(grep Exec "$entry")"
grep -qx 'MimeType=application/x-orvana;' "$entry" || fail "MimeType: $(grep MimeType "$entry")"
cp "$cd_root/items/zapis.kdx" "$dir/VELKE.KDX"
for file in "$cd_root/items/zapis.kdx" "$dir/VELKE.KDX"; do
  type=$(xdg-mime query filetype "$file")
  [ "$type" = application/x-orvana ] || fail "xdg-mime query filetype $(basename "$file"): $type"
done
handler=$(xdg-mime query default application/x-orvana)
[ -z "$(xdg-mime query default text/x-orvana)" ] || fail "the former type name still has a handler"
grep -rq 'text/x-orvana' "$data/mime" "$data/applications" && fail "the former type name is still declared" 
[ "$handler" = orvana-cd.desktop ] || fail "xdg-mime query default: $handler"

# xdg-open looks at desktop entries only where there is a display.
source "$source/scripts/xvfb.sh"
start_xvfb "$work" || fail "Xvfb did not start"
timeout 30 xdg-open "$cd_root/items/zapis.kdx" >"$dir/open.log" 2>&1 || fail "xdg-open: $(cat "$dir/open.log")"
expect_ran xdg-open
if command -v gio >/dev/null; then
  timeout 30 gio open "$cd_root/items/zapis.kdx" >"$dir/gio.log" 2>&1 || fail "gio open: $(cat "$dir/gio.log")"
  expect_ran "gio open"
fi
unset DISPLAY

# A CD folder whose path holds a blank, quotes, a dollar and parentheses: the Exec key quotes
# it by the rules of desktop entry files, and a desktop that follows it starts the viewer.
# The XDG folders come from their variables here.
new_case quoted 'CD "Tavo" $1 (a)'
export XDG_DATA_HOME=$dir/data XDG_CONFIG_HOME=$dir/config
setup
entry=$XDG_DATA_HOME/applications/orvana-cd.desktop
desktop-file-validate "$entry" || fail "desktop entry not valid: $(grep Exec "$entry")"
[ "$(xdg-mime query default application/x-orvana)" = orvana-cd.desktop ] || fail "no default handler"
[ "$(cat "$XDG_CONFIG_HOME/mimeapps.list")" = "$(printf '[Default Applications]\napplication/x-orvana=orvana-cd.desktop;')" ] ||
  fail "new mimeapps.list: $(cat "$XDG_CONFIG_HOME/mimeapps.list")"
[ ! -e "$HOME/.local" ] && [ ! -e "$HOME/.config" ] || fail "wrote below the default folders"
if command -v gio >/dev/null; then
  timeout 30 gio launch "$entry" "$cd_root/items/zapis.kdx" >"$dir/gio.log" 2>&1 || fail "gio launch: $(cat "$dir/gio.log")"
  expect_ran "gio launch"
fi

# A read-only mimeapps.list is the user's word: it stays as it is, and the setup goes on.
new_case readonly cd
mkdir -p "$HOME/.config"
printf '[Default Applications]\napplication/x-orvana=mine.desktop;\n' >"$HOME/.config/mimeapps.list"
chmod a-w "$HOME/.config/mimeapps.list"
setup
[ "$(cat "$HOME/.config/mimeapps.list")" = "$(printf '[Default Applications]\napplication/x-orvana=mine.desktop;')" ] ||
  fail "read-only mimeapps.list changed"
[ -f "$HOME/.local/share/applications/orvana-cd.desktop" ] || fail "no desktop entry"

[ $failures = 0 ] && echo "desktop type: all cases pass"
exit $((failures > 0))

#!/usr/bin/env bash
# The Windows installer, built from the given build by scripts/package-win.sh, under Wine as
# the ordinary user who owns the prefix. A silent install puts the stripped programs into the
# user's %LOCALAPPDATA%\Programs\Tavo CD, the Start menu entry "Tavo CD" that starts the
# launcher, and the uninstall entry under HKCU; the installed programs start. The silent
# uninstall takes all of it away, with the descriptor class the setup program registered for
# the user with the installed viewer; a class naming another viewer and a folder that holds the
# user's own files stay.
# Run by scripts/wine-tests.sh, which provides WINE_RUN and WINE_WORK.
# Usage: installer.sh <Windows build dir> <source dir>
set -uo pipefail
build=$1
source=$2
run=${WINE_RUN:?run through scripts/wine-tests.sh}
work=${WINE_WORK:?run through scripts/wine-tests.sh}
command -v makensis >/dev/null || { echo "makensis not found (Debian package nsis)"; exit 77; }
out=$(bash "$source/scripts/package-win.sh" "$build" 2>&1) || { echo "$out"; exit 1; }
installer=$(sed -n 's/^installer: \(.*\) ([0-9]* KiB)$/\1/p' <<<"$out")
[ -f "$installer" ] || { echo "no installer: $out"; exit 1; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache CMAKE_PROJECT_VERSION)
objdump=$(cache CMAKE_OBJDUMP)
# Wine's user may not be able to enter the build folder.
cp "$installer" "$work/"
installer=$(basename "$installer")

failures=0
case=
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }
prefix=$work/prefix
owner=$(stat -c %U "$prefix")
# Every start of a Wine program costs seconds: the user's folders come from one, the paths
# below C: are mapped here, and after an uninstall (which ends Wine's server) the registry is
# read from the file the server saved.
IFS='|' read -r local_appdata appdata < <("$run" wine cmd /c 'echo %LOCALAPPDATA%^|%APPDATA%' 2>/dev/null | tr -d '\r')
unix() { local path=${1#[Cc]:\\}; echo "$prefix/drive_c/${path//\\//}"; }
# saved_key <key>: the key or one below it is in the saved registry (a key without values of
# its own is saved as part of the names of those below it).
saved_key() { local key=${1//\\/\\\\}; grep -qiF -e "[$key]" -e "[$key\\\\" "$prefix/user.reg"; }
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\TavoCD'
classes='Software\Classes'
programs=(orvcd orvset orvana)
link=$(unix "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Tavo CD.lnk")

# install <Windows folder or "" for the default>: runs the installer silently.
install() {
  local command="$installer /S"
  # The folder comes last and unquoted, blanks and all: the command line is given whole.
  [ -z "$1" ] || command+=" /D=$1"
  (cd "$work" && timeout 300 "$run" wine cmd /c "$command" </dev/null) || fail "installer status $?"
}
# uninstall <Windows folder>: the uninstaller goes on as a copy of itself, so Wine's server is
# waited for; it saves the registry as it ends.
uninstall() {
  timeout 300 "$run" wine "$1\\uninstall.exe" /S </dev/null || fail "uninstaller status $?"
  timeout 60 "$run" wineserver -w || "$run" wineserver -k
}
# register <open command>: the descriptor class the setup program registers for the user.
register() {
  local value=${1//\\/\\\\}
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\%s\\.kdx]\r\n@="kdxfile"\r\n\r\n' "$classes" >"$work/class.reg"
  printf '[HKEY_CURRENT_USER\\%s\\kdxfile\\Shell\\open\\command]\r\n@="%s"\r\n' "$classes" "${value//\"/\\\"}" \
    >>"$work/class.reg"
  (cd "$work" && "$run" wine reg import class.reg >/dev/null 2>&1)
  "$run" wine reg query "HKCU\\$classes\\kdxfile\\Shell\\open\\command" /ve 2>/dev/null | tr -d '\r' |
    grep -qF -- "$1" || fail "class not laid out"
}

case="install"
win_dir="$local_appdata\\Programs\\Tavo CD"
dir=$(unix "$win_dir")
install ""
for file in "${programs[@]/%/.exe}" uninstall.exe; do
  [ -f "$dir/$file" ] || fail "$file not in $dir"
done
for program in "${programs[@]}"; do
  [ -f "$dir/$program.exe" ] || continue
  # Stripped: the programs ship without their debugging information.
  "$objdump" -h "$dir/$program.exe" | grep -q '\.debug_' && fail "$program.exe is not stripped"
  answer=$(timeout 60 "$run" wine "$win_dir\\$program.exe" --version 2>&1 </dev/null | tr -d '\r')
  [ "$answer" = "$program $version" ] || fail "installed $program.exe answers: $answer"
done
[ -f "$link" ] || fail "no Start menu entry: $link"
tr -d '\0' <"$link" 2>/dev/null | grep -qiF 'Tavo CD\orvcd.exe' || fail "the Start menu entry does not start orvcd.exe"
entry=$("$run" wine reg query "HKCU\\$uninstall_key" 2>/dev/null | tr -d '\r')
for value in 'DisplayName +REG_SZ +Tavo CD' "UninstallString +REG_SZ +\"${win_dir//\\/\\\\}\\\\uninstall.exe\""; do
  grep -qE "^ +$value\$" <<<"$entry" || fail "uninstall entry lacks '$value': $entry"
done

case="uninstall"
register "\"$win_dir\\orvana.exe\" \"%1\""
uninstall "$win_dir"
[ ! -e "$dir" ] || fail "left behind: $(ls -A "$dir")"
[ ! -e "$link" ] || fail "the Start menu entry is left"
for key in "$uninstall_key" "$classes\\kdxfile" "$classes\\.kdx"; do
  saved_key "$key" && fail "left in the registry: $key"
done

case="own folder, the CD's class"
# A folder of the user's choice, with a blank in its name and a file of the user's in it.
win_dir='C:\Tavo programy'
dir=$(unix "$win_dir")
mkdir -p "$dir"
echo moje >"$dir/poznamky.txt"
chown -R "$owner:" "$dir" 2>/dev/null
register 'E:\data\orv32.exe "%1"'
install "$win_dir"
[ -f "$dir/orvana.exe" ] || fail "not installed into $win_dir"
uninstall "$win_dir"
[ "$(ls -A "$dir" 2>&1)" = poznamky.txt ] || fail "the folder holds: $(ls -A "$dir" 2>&1)"
for key in "$classes\\kdxfile\\Shell\\open\\command" "$classes\\.kdx"; do
  saved_key "$key" || fail "the CD's class lost $key"
done
saved_key "$uninstall_key" && fail "the uninstall entry is left"

[ "$failures" -eq 0 ] && echo "installer under Wine: passed"
exit $((failures > 0))

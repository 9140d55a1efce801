#!/usr/bin/env bash
# The Windows programs alike on a Czech machine (ANSI code page 1250) and an English one
# (1252), on a virtual X server: the setup program's message box has its Czech caption, its
# entries for a CD below a folder with Czech letters are the same bytes in both; the viewer
# loads a descriptor whose name has letters code page 1252 lacks (kůň.kdx) and copies its
# item, "Přečti.txt" included.
# Run by scripts/wine-tests.sh, which provides WINE_RUN and WINE_WORK. Skips when an X tool
# is missing.
# Usage: locales.sh <Windows build dir> <source dir>
set -uo pipefail
build=$1
source=$2
run=${WINE_RUN:?run through scripts/wine-tests.sh}
work=${WINE_WORK:?run through scripts/wine-tests.sh}
orvana=$build/viewer/orvana.exe
orvset=$build/setup/orvset.exe
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[ -f "$orvana" ] && [ -f "$orvset" ] || { echo "FAIL: the programs are not built"; exit 1; }

failures=0
locale=
fail() { echo "FAIL [$locale]: $*"; failures=$((failures + 1)); }
prefix=$work/prefix
windows=$prefix/drive_c/windows
owner=$(stat -c %U "$prefix")
put() { printf "$2" >"$1"; chown "$owner:" "$1" 2>/dev/null; }
source "$source/tests/wine/lib/x11.sh"
start_wine_x11 || { echo "FAIL: Xvfb did not start"; exit 1; }
mkdir -p "$work/locale"

# The CD content lies in a folder with Czech letters on drive E:, the programs in its data\.
drive=$work/locale-cd
content=$drive/Čeština
rm -rf "$drive"
bash "$source/scripts/make-sample-cd.sh" "$content" >/dev/null 2>&1
cp "$orvana" "$content/data/orv32.exe"
cp "$orvset" "$content/data/orvset.exe"
cp "$content/items/demo.kdx" "$content/items/kůň.kdx"
chown -R "$owner:" "$drive" 2>/dev/null
ln -sfn "$drive" "$prefix/dosdevices/e:"
# printf formats: "\xc8e\x9atina" is "Čeština" in code page 1250.
cd_location='[Orvana]\r\nDrive=E\r\nRoot=\\\xc8e\x9atina\\\r\nWindows=32\r\npath=C:\\TAVO\r\n'
first_command=

for locale in cs_CZ en_US; do
  localedef -i $locale -f UTF-8 "$work/locale/$locale.UTF-8" 2>/dev/null || { fail "the locale could not be made"; continue; }
  chmod -R a+rX "$work/locale"
  wine=("$run" env DISPLAY="$DISPLAY" LOCPATH="$work/locale" LANG=$locale.UTF-8 LC_ALL=$locale.UTF-8 wine)
  # Each machine starts the same: its processes take the locale when they start.
  timeout 60 "$run" wineserver -w || "$run" wineserver -k
  cd "$work" || exit 1

  # The setup program's notice in a box whose caption is the Czech word.
  put "$windows/win.ini" '[windows]\r\n'
  "${wine[@]}" 'E:\Čeština\data\orvset.exe' </dev/null >"$work/notice.log" 2>&1 &
  setup=$!
  box=$(wait_window --name '^Upozornění$') || fail "no box with the caption Upozornění: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null)"
  [ -z "$box" ] || xdotool key --window "$box" Return 2>/dev/null
  wait_ended $setup || { fail "the setup program did not end"; kill $setup; }

  # The setup program's entries: the CD's folder as a Czech Windows writes it, in both.
  put "$windows/win.ini" "$cd_location"
  put "$windows/iexplore.ini" '[Viewers]\r\nTYPE0=text/html\r\n'
  "$run" wine reg delete 'HKLM\Software\Classes\kdxfile' /f >/dev/null 2>&1
  "$run" wine reg add 'HKCU\Software\Microsoft\Internet Explorer' /f >/dev/null 2>&1
  "$run" wine reg add 'HKLM\Software\Classes\.htm' /ve /d htmlfile /f >/dev/null 2>&1
  "$run" wine reg add 'HKLM\Software\Classes\htmlfile\shell\open\command' /ve /d 'cmd.exe /c rem %1' /f >/dev/null 2>&1
  status=0
  timeout 60 "${wine[@]}" 'E:\Čeština\data\orvset.exe' </dev/null >"$work/setup.log" 2>&1 || status=$?
  [ "$status" = 0 ] || fail "the setup ended with status $status: $(cat "$work/setup.log")"
  expected=$(printf 'text/x-orvana=E:\\\xc8e\x9atina\\data\\orv16.exe %%s')
  grep -qaF -- "$expected" "$windows/iexplore.ini" ||
    fail "iexplore.ini lacks the CD's folder in code page 1250: $(tr -d '\r' <"$windows/iexplore.ini" | iconv -f cp1250 -t utf-8)"
  # Wine keeps the registry in files of its own form: the value's line is the same in both.
  timeout 60 "$run" wineserver -w
  command=$(sed -n '/^\[Software\\\\Classes\\\\kdxfile\\\\Shell\\\\open\\\\command\]/,/^$/p' "$prefix/system.reg" | grep -a '^@=')
  [[ $command == *tina* ]] || fail "the registry's command: $command"
  [ -n "$first_command" ] || first_command=$command
  [ "$command" = "$first_command" ] || fail "the registry's command differs: $command, first $first_command"

  # The viewer on kůň.kdx: its window, and its item copied to C:\TAVO\Demo.
  rm -rf "$prefix/drive_c/TAVO"
  "${wine[@]}" 'E:\Čeština\data\orv32.exe' 'E:\Čeština\items\kůň.kdx' </dev/null >"$work/viewer.log" 2>&1 &
  viewer=$!
  win=$(wait_window --name '^Tavo Orvana$') || true
  if [ -z "$win" ]; then
    fail "no viewer window: $(cat "$work/viewer.log") $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null)"
  else
    # Wine takes the mouse once the viewer has drawn itself, not as soon as it is mapped.
    wait_painted "$win" "$work/viewer.png" || fail "the viewer window was never painted"
    point_at "$win" 60 60
    point_at "$win" 151 219
    xdotool click 1
    status=""
    if wait_ended "$viewer" 120; then
      wait "$viewer" && status=0 || status=$?
    fi
    [ "$status" = 0 ] || fail "the viewer ended with status '$status': $(cat "$work/viewer.log")"
    [ -f "$prefix/drive_c/TAVO/Demo/data/Přečti.txt" ] || fail "Přečti.txt was not copied"
    diff -r "$content/demo" "$prefix/drive_c/TAVO/Demo" >/dev/null || fail "the copy differs from the source"
  fi
  [ -z "$viewer" ] || kill "$viewer" 2>/dev/null
  viewer=""
done
[ "$failures" -eq 0 ] || exit 1
echo "Czech and English machines alike: passed"

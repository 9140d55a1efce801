#!/usr/bin/env bash
# The programs installed on the Wine machine beside the CD, for a standard user who may not
# write C:\windows\win.ini: orvcd.exe finds the CD in a drive Windows reports as a CD drive,
# asks when two drives hold one and says so when none does, and writes the CD location into
# the user's own copy of win.ini (every other line of the system file kept); the setup it
# runs names the installed viewer in the association, with the descriptor quoted; a click on
# a downloaded "demo (1).kdx" in a folder with a blank opens the viewer on the item, whose
# copy lands in C:\TAVO\Demo (the CD's maincd.ini), remembered in the user's win.ini.
# Run by scripts/wine-tests.sh as root (the system win.ini is root's, as on Windows it is the
# administrators'), which provides WINE_RUN and WINE_WORK. Skips without root or an X tool.
# Usage: standard_user.sh <Windows build dir> <source dir>
set -uo pipefail
build=$1
source=$2
run=${WINE_RUN:?run through scripts/wine-tests.sh}
work=${WINE_WORK:?run through scripts/wine-tests.sh}
[ "$(id -u)" = 0 ] || { echo "skipped: a win.ini the Wine user cannot write needs root"; exit 77; }
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
for program in viewer/orvana setup/orvset orvcd/orvcd; do
  [ -f "$build/$program.exe" ] || { echo "FAIL: $build/$program.exe not built"; exit 1; }
done

failures=0
case=
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }
prefix=$work/prefix
windows=$prefix/drive_c/windows
owner=$(stat -c %U "$prefix")

# The programs as an installation holds them, in a folder with a blank.
installed=$prefix/drive_c/Programs/Tavo\ CD
mkdir -p "$installed"
for program in viewer/orvana setup/orvset orvcd/orvcd; do
  cp "$build/$program.exe" "$installed/"
done
chown -R "$owner:" "$prefix/drive_c/Programs"
orvcd='C:\Programs\Tavo CD\orvcd.exe'

# The sample CD, and a second copy of it for the second drive.
for cd in cd cd2; do
  bash "$source/scripts/make-sample-cd.sh" "$work/$cd" >/dev/null 2>&1
  chown -R "$owner:" "$work/$cd"
done
# The drives Windows reports as CD drives; Wine reads their type when its server starts, from
# the prefix's own (64-bit) view of the registry: where the 32-bit Wine is installed, "wine"
# runs the 32-bit "reg", whose HKLM\Software is another key unless asked for that view.
cd_drives() {
  "$run" wine reg delete 'HKLM\Software\Wine\Drives' /f /reg:64 >/dev/null 2>&1
  for letter in "$@"; do
    "$run" wine reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /d cdrom /f /reg:64 >/dev/null 2>&1
  done
  timeout 60 "$run" wineserver -w || "$run" wineserver -k
}
ln -sfn "$work/cd" "$prefix/dosdevices/e:"
ln -sfn "$work/cd2" "$prefix/dosdevices/f:"

# The system win.ini belongs to root: the Wine user reads it and cannot write it.
printf '[windows]\r\nload=\r\n[Orvana]\r\nDrive=Q\r\n' >"$windows/win.ini"
chown root: "$windows/win.ini"
chmod 644 "$windows/win.ini"
system_ini=$(md5sum <"$windows/win.ini")
user_ini() { find "$prefix/drive_c/users" -ipath '*/VirtualStore/windows/win.ini' | head -n1; }
user_key() { tr -d '\r' <"$(user_ini)" 2>/dev/null | grep -ix "$1=.*" | cut -d= -f2-; }

case="one CD drive"
cd_drives e
out=$(cd "$work" && timeout 60 "$run" wine "$orvcd" --no-setup 2>&1 </dev/null)
rc=$?
[ "$rc" = 0 ] || fail "exit status $rc: $out"
[ -n "$(user_ini)" ] || fail "no per-user win.ini: $out"
[ "$(user_key Drive)" = E ] || fail "Drive=$(user_key Drive): $out"
[ "$(user_key Root)" = '\' ] || fail "Root=$(user_key Root)"
[ "$(user_key Windows)" = 32 ] || fail "Windows=$(user_key Windows)"
grep -q '^load=' "$(user_ini)" || fail "the user's copy lost the system file's lines: $(cat "$(user_ini)")"
[ "$(md5sum <"$windows/win.ini")" = "$system_ini" ] || fail "the system win.ini changed"

case="two CD drives, the second taken"
cd_drives e f
out=$(cd "$work" && printf 'n\ny\n' | timeout 60 "$run" wine "$orvcd" --no-setup 2>&1)
rc=$?
[ "$rc" = 0 ] || fail "exit status $rc: $out"
[[ $out == *'E:\'* && $out == *'F:\'* ]] || fail "not asked about both drives: $out"
[ "$(user_key Drive)" = F ] || fail "Drive=$(user_key Drive): $out"

case="two CD drives, none taken"
out=$(cd "$work" && timeout 60 "$run" wine "$orvcd" --no-setup 2>&1 </dev/null)
rc=$?
[ "$rc" = 1 ] || fail "exit status $rc: $out"
[ "$(user_key Drive)" = F ] || fail "Drive changed to $(user_key Drive)"

case="no CD in the CD drives"
cd_drives g
out=$(cd "$work" && timeout 60 "$run" wine "$orvcd" --no-setup 2>&1 </dev/null)
rc=$?
[ "$rc" = 1 ] || fail "exit status $rc: $out"
[[ $out == *"Tavo CD nebylo nalezeno"* ]] || fail "no message: $out"

case="a CD folder given"
out=$(cd "$work" && timeout 60 "$run" wine "$orvcd" --no-setup 'E:\' 2>&1 </dev/null)
rc=$?
[ "$rc" = 0 ] || fail "exit status $rc: $out"
[ "$(user_key Drive)" = E ] || fail "Drive=$(user_key Drive): $out"
out=$(cd "$work" && timeout 60 "$run" wine "$orvcd" --no-setup 'C:\windows' 2>&1 </dev/null)
[ $? = 1 ] && [[ $out == *"index.htm"* ]] || fail "a folder without the CD was taken: $out"

case="setup from the launcher"
"$run" wine reg delete 'HKLM\Software\Classes\kdxfile' /f >/dev/null 2>&1
"$run" wine reg add 'HKCU\Software\Microsoft\Internet Explorer' /f >/dev/null 2>&1
"$run" wine reg add 'HKLM\Software\Classes\.htm' /ve /d htmlfile /f >/dev/null 2>&1
"$run" wine reg add 'HKLM\Software\Classes\htmlfile\shell\open\command' /ve \
  /d 'C:\windows\system32\cmd.exe /c rem %1' /f >/dev/null 2>&1
cd_drives e
out=$(cd "$work" && timeout 120 "$run" wine "$orvcd" 2>&1 </dev/null)
rc=$?
[ "$rc" = 0 ] || fail "exit status $rc: $out"
command=$("$run" wine reg query 'HKCR\kdxfile\Shell\open\command' /ve 2>/dev/null | tr -d '\r' |
  sed -n 's/^ *(Default) *REG_SZ *//p')
[ "$command" = '"C:\Programs\Tavo CD\orvana.exe" "%1"' ] || fail "open command: $command"

case="a click on a downloaded descriptor"
downloads='C:\My Downloads'
mkdir -p "$prefix/drive_c/My Downloads"
cp "$work/cd/items/demo.kdx" "$prefix/drive_c/My Downloads/demo (1).kdx"
chown -R "$owner:" "$prefix/drive_c/My Downloads"
rm -rf "$prefix/drive_c/TAVO"
source "$source/tests/wine/lib/x11.sh"
start_wine_x11 || fail "Xvfb did not start"
# The viewer on a Czech machine (the launcher ran on an English one), where the ANSI calls
# speak code page 1250. The locale is made for this test alone.
mkdir -p "$work/locale"
localedef -i cs_CZ -f UTF-8 "$work/locale/cs_CZ.UTF-8" 2>/dev/null || fail "the Czech locale could not be made"
chmod -R a+rX "$work/locale"
wine=("$run" env DISPLAY="$DISPLAY" LOCPATH="$work/locale" LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8 wine)
"${wine[@]}" start "$downloads\\demo (1).kdx" </dev/null >"$work/start.log" 2>&1
win=$(timeout 90 xdotool search --sync --onlyvisible --name '^Tavo Orvana$' | head -n1)
if [ -z "$win" ]; then
  fail "no viewer window: $(cat "$work/start.log")"
else
  # The copy button, hovered first as a user's mouse does.
  sleep 0.5
  xdotool mousemove --window "$win" 140 215
  sleep 0.3
  xdotool mousemove --window "$win" 151 219
  sleep 0.3
  xdotool click 1
  for _ in $(seq 600); do
    [ -z "$(xdotool search --onlyvisible --name '^Tavo Orvana$' 2>/dev/null)" ] && break
    sleep 0.1
  done
  [ -z "$(xdotool search --onlyvisible --name '^Tavo Orvana$' 2>/dev/null)" ] || fail "the viewer did not end after the copy"
  diff -r "$work/cd/demo" "$prefix/drive_c/TAVO/Demo" >/dev/null || fail "the copy is not in C:\\TAVO\\Demo"
  [ "$(user_key path)" = 'C:\TAVO' ] || fail "the target is not remembered: path=$(user_key path)"
fi
[ "$(md5sum <"$windows/win.ini")" = "$system_ini" ] || fail "the system win.ini changed"

[ "$failures" -eq 0 ] && echo "standard user under Wine: passed"
exit $((failures > 0))

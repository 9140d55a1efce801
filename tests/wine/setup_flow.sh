#!/usr/bin/env bash
# orvset.exe on the Wine machine: with the CD location in win.ini and the sample CD as drive
# E:, it writes the browser entries into Wine's own iexplore.ini, the Netscape INI file that
# win.ini names, and Wine's registry (read back with "wine reg query"), and opens the start
# page through the machine's association. Without the CD location it only tells the user.
# Run by scripts/wine-tests.sh, which provides WINE_RUN and WINE_WORK.
# Usage: setup_flow.sh <Windows build dir> <source dir>
set -uo pipefail
build=$1
source=$2
run=${WINE_RUN:?run through scripts/wine-tests.sh}
work=${WINE_WORK:?run through scripts/wine-tests.sh}
orvset=$build/setup/orvset.exe
[ -f "$orvset" ] || { echo "$orvset not built"; exit 1; }

# The waits the window tests use, for the opened page's file.
source "$source/scripts/xvfb.sh"
failures=0
case=
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }
prefix=$work/prefix
windows=$prefix/drive_c/windows
owner=$(stat -c %U "$prefix")

# Files the test lays out belong to Wine's user, as the machine's own files do.
put() { printf "$2" >"$1"; chown "$owner:" "$1" 2>/dev/null; }
query() { "$run" wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n {print $2 " " $3}'; }
query_default() { "$run" wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *//p'; }

# The sample CD as drive E:, orvset in data\, the start page opened by a recorder.
cd_root=$work/cd
bash "$source/scripts/make-sample-cd.sh" "$cd_root" >/dev/null
mkdir -p "$cd_root/data"
cp "$orvset" "$cd_root/data/orvset.exe"
chown -R "$owner:" "$cd_root" 2>/dev/null
ln -sfn "$cd_root" "$prefix/dosdevices/e:"
"$run" wine reg add 'HKLM\Software\Classes\.htm' /ve /d htmlfile /f >/dev/null 2>&1
"$run" wine reg add 'HKLM\Software\Classes\htmlfile\shell\open\command' /ve \
  /d 'C:\windows\system32\cmd.exe /c echo %1> C:\opened.txt' /f >/dev/null 2>&1

case="no CD location"
put "$windows/win.ini" '[windows]\r\n'
err=$(cd "$work" && timeout 60 "$run" wine 'E:\data\orvset.exe' 2>&1 </dev/null)
rc=$?
# The program ends on a failure it reported: status 1, as the Linux program does.
[ "$rc" = 1 ] || fail "exit status $rc"
[[ $err == *"Upozornění: Tavo CD se spouští programem 'tavo.exe'"* ]] || fail "no notice: $err"
[ ! -e "$prefix/drive_c/opened.txt" ] || fail "the start page was opened"

case="registration"
# Entries from an earlier run must not pass for this one's.
"$run" wine reg delete 'HKLM\Software\Classes\kdxfile' /f >/dev/null 2>&1
"$run" wine reg delete 'HKLM\Software\Classes\.kdx' /f >/dev/null 2>&1
"$run" wine reg delete 'HKCU\Software\Netscape' /f >/dev/null 2>&1
"$run" wine reg add 'HKCU\Software\Netscape\Netscape Navigator' /f >/dev/null 2>&1
mkdir -p "$prefix/drive_c/NETSCAPE"
put "$prefix/drive_c/NETSCAPE/netscape.ini" '[Viewers]\r\nTYPE0=text/html\r\nTYPE1=text/x-orvana\r\n'
put "$windows/win.ini" '[Orvana]\r\nDrive=E\r\nRoot=\\\r\n[Netscape]\r\nini=C:\\NETSCAPE\\netscape.ini\r\n'
put "$windows/iexplore.ini" '[Viewers]\r\nTYPE0=text/html\r\n'
err=$(cd "$work" && timeout 60 "$run" wine 'E:\data\orvset.exe' 2>&1 </dev/null)
rc=$?
[ "$rc" = 0 ] || fail "exit status $rc: $err"
[ -z "$err" ] || fail "unexpected output: $err"

ie=$(tr -d '\r' <"$windows/iexplore.ini")
for line in 'TYPE0=text/html' 'text/x-orvana=E:\data\orv16.exe %s' 'TYPE1=text/x-orvana' \
  'text/x-orvana=.kdx' 'text/x-orvana=8bit' 'text/x-orvana=TavoCD extend file' 'text/x-orvana='; do
  grep -qxF -- "$line" <<<"$ie" || fail "iexplore.ini lacks '$line': $ie"
done
ns=$(tr -d '\r' <"$prefix/drive_c/NETSCAPE/netscape.ini")
for line in 'text/x-orvana=E:\data\orv16.exe' 'text/x-orvana=kdx'; do
  grep -qxF -- "$line" <<<"$ns" || fail "netscape.ini lacks '$line': $ns"
done
grep -q '^TYPE2=' <<<"$ns" && fail "netscape.ini got a second list entry: $ns"

[ "$(query_default 'HKLM\Software\Classes\.kdx')" = "REG_SZ    kdxfile" ] ||
  fail ".kdx: $(query_default 'HKLM\Software\Classes\.kdx')"
[ "$(query_default 'HKLM\Software\Classes\kdxfile')" = "REG_SZ    TavoCD extend file" ] ||
  fail "kdxfile: $(query_default 'HKLM\Software\Classes\kdxfile')"
[ "$(query 'HKLM\Software\Classes\kdxfile' EditFlags)" = "REG_BINARY 00000100" ] ||
  fail "EditFlags: $(query 'HKLM\Software\Classes\kdxfile' EditFlags)"
[ "$(query_default 'HKLM\Software\Classes\kdxfile\Shell\open\command')" = 'REG_SZ    E:\data\orv32.exe "%1"' ] ||
  fail "open command: $(query_default 'HKLM\Software\Classes\kdxfile\Shell\open\command')"
nav='HKCU\Software\Netscape\Netscape Navigator'
[ "$(query "$nav\\Suffixes" text/x-orvana)" = "REG_SZ kdx" ] || fail "Suffixes: $(query "$nav\\Suffixes" text/x-orvana)"
[ "$(query "$nav\\Viewers" TYPE0)" = "REG_SZ text/x-orvana" ] || fail "Viewers TYPE0: $(query "$nav\\Viewers" TYPE0)"
"$run" wine reg query "$nav\\Viewers" /v text/x-orvana 2>/dev/null | grep -qF 'E:\data\orv32.exe' ||
  fail "Viewers lacks the viewer"
"$run" wine reg query "$nav\\User Trusted External Applications" /v 'E:\data\orv32.exe' 2>/dev/null |
  grep -q 'REG_SZ *Yes' || fail "the viewer is not trusted"

wait_for test -s "$prefix/drive_c/opened.txt" || true
grep -qi 'index.htm' "$prefix/drive_c/opened.txt" 2>/dev/null || fail "the start page was not opened"

[ "$failures" -eq 0 ] && echo "setup flow under Wine: passed"
exit $((failures > 0))

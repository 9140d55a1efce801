#!/usr/bin/env bash
# The same setup scenario with the Linux orvset and with orvset.exe under Wine: a machine
# whose win.ini holds the CD location and names a Netscape INI file, an IE INI file and a
# Netscape Navigator key. The INI entries and the registry values both programs leave are
# compared; the differences that are the systems' own are listed in the README.
# Run by scripts/wine-tests.sh, which provides WINE_RUN and WINE_WORK. The Linux program is
# taken from $LINUX_BUILD (default: the source's build/); without it the test is skipped.
# Usage: setup_both.sh <Windows build dir> <source dir>
set -uo pipefail
build=$1
source=$2
run=${WINE_RUN:?run through scripts/wine-tests.sh}
work=${WINE_WORK:?run through scripts/wine-tests.sh}
linux=${LINUX_BUILD:-$source/build}/setup/orvset
[ -x "$linux" ] || { echo "skipped: $linux not built"; exit 77; }
[ -f "$build/setup/orvset.exe" ] || { echo "FAIL: $build/setup/orvset.exe not built"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
prefix=$work/prefix
owner=$(stat -c %U "$prefix")
both=$work/both
mkdir -p "$both"

# One sample CD for both, as drive E:.
cd_root=$both/cd
bash "$source/scripts/make-sample-cd.sh" "$cd_root" >/dev/null 2>&1
mkdir -p "$cd_root/data"
cp "$build/setup/orvset.exe" "$cd_root/data/orvset.exe"
install -m 755 "$linux" "$cd_root/data/orvset"
chown -R "$owner:" "$both" 2>/dev/null

win_ini='[Orvana]\r\nDrive=E\r\nRoot=\\\r\n[Netscape]\r\nini=C:\\NETSCAPE\\netscape.ini\r\n'
ns_ini='[Viewers]\r\nTYPE0=text/html\r\nTYPE1=text/x-orvana\r\n'
ie_ini='[Viewers]\r\nTYPE0=text/html\r\n'

# --- Linux: a machine folder of its own, documents opened by a stand-in.
machine=$both/machine
mkdir -p "$machine/dosdevices" "$machine/drive_c/windows" "$machine/drive_c/NETSCAPE"
ln -sfn "$cd_root" "$machine/dosdevices/e:"
printf "$win_ini" >"$machine/drive_c/windows/win.ini"
printf "$ns_ini" >"$machine/drive_c/NETSCAPE/netscape.ini"
printf "$ie_ini" >"$machine/drive_c/windows/iexplore.ini"
# The keys that say which browsers are there; a Wine machine has Internet Explorer's.
keys='REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer]\n\n[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator]\n\n'
printf "$keys" >"$machine/hkcu.reg"
(cd "$both" && env -u DISPLAY HOME="$both/home" ORVANA_PREFIX="$machine" ORVANA_OPEN=/bin/true \
  XDG_DATA_HOME="$both/xdg" XDG_CONFIG_HOME="$both/xdg" timeout 60 "$cd_root/data/orvset" </dev/null) ||
  fail "the Linux orvset ended with status $?"

# --- Wine: its own machine, the same files.
windows=$prefix/drive_c/windows
ln -sfn "$cd_root" "$prefix/dosdevices/e:"
mkdir -p "$prefix/drive_c/NETSCAPE"
printf "$win_ini" >"$windows/win.ini"
printf "$ns_ini" >"$prefix/drive_c/NETSCAPE/netscape.ini"
printf "$ie_ini" >"$windows/iexplore.ini"
chown "$owner:" "$windows/win.ini" "$windows/iexplore.ini" "$prefix/drive_c/NETSCAPE" \
  "$prefix/drive_c/NETSCAPE/netscape.ini" 2>/dev/null
for key in 'HKLM\Software\Classes\kdxfile' 'HKLM\Software\Classes\.kdx' 'HKCU\Software\Netscape'; do
  "$run" wine reg delete "$key" /f >/dev/null 2>&1
done
# Imported, not added: "reg add" would give the key an empty default value as well.
printf "$keys" >"$prefix/drive_c/keys.reg"
chown "$owner:" "$prefix/drive_c/keys.reg" 2>/dev/null
# The scenario needs the Netscape Navigator key: without it orvset.exe rightly writes none of
# its values, and the comparison would blame the program for a failed import.
imported=
for attempt in 1 2 3; do
  (cd "$work" && "$run" wine reg import 'C:\keys.reg' >/dev/null 2>&1)
  if "$run" wine reg query 'HKCU\Software\Netscape\Netscape Navigator' >/dev/null 2>&1; then
    imported=1
    break
  fi
  sleep 1
done
[ -n "$imported" ] || fail "the Netscape Navigator key could not be imported into Wine's registry"
"$run" wine reg add 'HKLM\Software\Classes\.htm' /ve /d htmlfile /f >/dev/null 2>&1
"$run" wine reg add 'HKLM\Software\Classes\htmlfile\shell\open\command' /ve \
  /d 'C:\windows\system32\cmd.exe /c rem %1' /f >/dev/null 2>&1
(cd "$work" && timeout 60 "$run" wine 'E:\data\orvset.exe' </dev/null >/dev/null 2>&1) ||
  fail "orvset.exe ended with status $?"

# INI entries as "[section] key=value" lines, sorted: blank lines, blanks around "=" and
# line ends are each system's own form, not what the programs wrote.
entries() {
  tr -d '\r' <"$1" | awk '
    /^[ \t]*$/ { next }
    /^\[/ { section = tolower($0); next }
    { i = index($0, "="); key = substr($0, 1, i - 1); value = substr($0, i + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", key); gsub(/^[ \t]+|[ \t]+$/, "", value)
      print section " " key "=" value }' | sort
}
for pair in "windows/iexplore.ini:windows/iexplore.ini" "NETSCAPE/netscape.ini:NETSCAPE/netscape.ini" \
  "windows/win.ini:windows/win.ini"; do
  file=${pair%%:*}
  if ! diff <(entries "$machine/drive_c/$file") <(entries "$prefix/drive_c/$file") >"$both/diff"; then
    fail "C:\\$file differs (< Linux, > Wine): $(cat "$both/diff")"
  fi
done

# Registry values under the keys the setup writes, as "key|name|type:data" lines, sorted.
# Key names compare without regard to case, as the registry does.
values() {
  awk '
    /^\[/ { key = tolower(substr($0, 2, length($0) - 2))
            sub(/^hkey_local_machine/, "hklm", key); sub(/^hkey_current_user/, "hkcu", key); next }
    /^(@|")/ {
      if ($0 ~ /^@=/) { name = "@"; rest = substr($0, 3) }
      else { match($0, /^"([^"\\]|\\.)*"=/); name = substr($0, 2, RLENGTH - 3); rest = substr($0, RLENGTH + 1) }
      if (rest ~ /^"/) { data = substr(rest, 2, length(rest) - 2); gsub(/\\\\/, "\\", data); gsub(/\\"/, "\"", data); type = "sz" }
      else if (rest ~ /^hex:/) { data = substr(rest, 5); gsub(/,/, "", data); type = "binary" }
      else if (rest ~ /^dword:/) { data = substr(rest, 7); type = "dword" }
      else { data = rest; type = "other" }
      print key "|" name "|" type ":" (type == "sz" ? data : tolower(data)) }' "$@" |
    grep -E '^(hklm\\software\\classes\\(kdxfile|\.kdx)|hkcu\\software\\netscape)' |
    # The type Windows itself tells today's browsers for the extension; the Linux desktop
    # declares it through its own type database instead.
    grep -v '^hklm\\software\\classes\\\.kdx|Content Type|' | sort
}
values "$machine/hklm.reg" "$machine/hkcu.reg" >"$both/linux-values" 2>/dev/null
: >"$both/wine-values.reg"
for key in 'HKLM\Software\Classes\kdxfile' 'HKLM\Software\Classes\.kdx' 'HKCU\Software\Netscape'; do
  rm -f "$prefix/drive_c/export.reg"
  for attempt in 1 2 3; do
    (cd "$work" && "$run" wine reg export "$key" 'C:\export.reg' /y >"$both/export.out" 2>&1) && break
    sleep 1
  done
  [ -f "$prefix/drive_c/export.reg" ] || echo "note: Wine exported nothing of $key: $(cat "$both/export.out")"
  [ -f "$prefix/drive_c/export.reg" ] && iconv -f UTF-16 -t UTF-8 "$prefix/drive_c/export.reg" | tr -d '\r' \
    >>"$both/wine-values.reg"
  rm -f "$prefix/drive_c/export.reg"
done
values "$both/wine-values.reg" >"$both/wine-values"
[ -s "$both/linux-values" ] || fail "the Linux orvset wrote no registry values"
if ! diff "$both/linux-values" "$both/wine-values" >"$both/diff"; then
  fail "registry values differ (< Linux, > Wine): $(cat "$both/diff")"
  echo "Wine's registry under HKCU\Software\Netscape now:"
  "$run" wine reg query 'HKCU\Software\Netscape' /s 2>&1 | tr -d '\r'
fi

[ "$failures" -eq 0 ] && echo "setup on both systems: same entries"
exit $((failures > 0))

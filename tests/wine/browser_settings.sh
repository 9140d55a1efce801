#!/usr/bin/env bash
# orvset.exe and today's browsers on the Wine machine: Firefox, Chrome and Edge profiles in the
# Wine user's own folders (one of them under a name in Czech) get our entries, every other byte
# of their files stays, a second run changes nothing, and a file that is no settings file is
# left as it is with a line for the user. Run by scripts/wine-tests.sh (WINE_RUN, WINE_WORK).
# Usage: browser_settings.sh <Windows build dir> <source dir>
set -uo pipefail
build=$1
source=$2
run=${WINE_RUN:?run through scripts/wine-tests.sh}
work=${WINE_WORK:?run through scripts/wine-tests.sh}
orvset=$build/setup/orvset.exe
[ -f "$orvset" ] || { echo "$orvset not built"; exit 1; }

failures=0
case=
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }
prefix=$work/prefix
windows=$prefix/drive_c/windows
owner=$(stat -c %U "$prefix")
put() { mkdir -p "$(dirname "$1")"; printf '%s' "$2" >"$1"; }
unix_path() { "$run" wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
user_folder() { unix_path "$("$run" wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r')"; }

cd_root=$work/cd
bash "$source/scripts/make-sample-cd.sh" "$cd_root" >/dev/null
mkdir -p "$cd_root/data"
cp "$orvset" "$cd_root/data/orvset.exe"
chown -R "$owner:" "$cd_root" 2>/dev/null
ln -sfn "$cd_root" "$prefix/dosdevices/e:"
printf '[Orvana]\r\nDrive=E\r\nRoot=\\\r\n' >"$windows/win.ini"
chown "$owner:" "$windows/win.ini" 2>/dev/null
# The start page opens with a program that does nothing.
"$run" wine reg add 'HKLM\Software\Classes\.htm' /ve /d htmlfile /f >/dev/null 2>&1
"$run" wine reg add 'HKLM\Software\Classes\htmlfile\shell\open\command' /ve \
  /d 'C:\windows\system32\cmd.exe /c rem %1' /f >/dev/null 2>&1

roaming=$(user_folder APPDATA)
local=$(user_folder LOCALAPPDATA)
[ -d "$roaming" ] && [ -d "$local" ] || { echo "no user folders: '$roaming' '$local'"; exit 1; }
firefox=$roaming/Mozilla/Firefox
chrome=$local/Google/Chrome/User\ Data
edge=$local/Microsoft/Edge/User\ Data
czech="$(dirname "$roaming")/Profil Jiří"
czech_win=$("$run" wine winepath -w "$(dirname "$roaming")" 2>/dev/null | tr -d '\r')'\Profil Jiří'

# The Wine machine serves the later scripts too: the browsers laid out here go when this ends.
trap 'rm -rf "$firefox" "$local/Google" "$local/Microsoft/Edge" "$czech"' EXIT

put "$firefox/profiles.ini" "$(printf '[Install308046B0AF4A39CB]\r\nDefault=Profiles/a.default-release\r\n\r\n[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/a.default-release\r\n\r\n[Profile1]\r\nName=Jiří\r\nIsRelative=0\r\nPath=%s\r\n\r\n[General]\r\nVersion=2\r\n' "$czech_win")"
mkdir -p "$firefox/Profiles/a.default-release"
put "$czech/handlers.json" '{"defaultHandlersVersion":{},"mimeTypes":{"application/pdf":{"action":3,"extensions":["pdf"]}},"schemes":{"mailto":{"stubEntry":true}},"isDownloadsImprovementsAlreadyMigrated":true}'
put "$chrome/Default/Preferences" '{"browser":{"window_placement":{"left":10,"top":2.5}},"download":{"directory_upgrade":true,"extensions_to_open":"pdf"},"profile":{"name":"Osoba 1 – Jiří"}}'
put "$chrome/Local State" '{"profile":{"info_cache":{}}}'
put "$edge/Profile 1/Preferences" '{"download":{"prompt_for_download":false}}'
put "$edge/Default/Preferences" '{"download":'
chown -R "$owner:" "$roaming" "$local" "$czech" 2>/dev/null

case="first run"
err=$(cd "$work" && timeout 120 "$run" wine 'E:\data\orvset.exe' 2>&1 </dev/null)
rc=$?
[ "$rc" = 0 ] || fail "exit status $rc: $err"
# The broken file is named in the box that, without a desktop, is a line on the console.
[[ $err == *"Upozornění: "*"Edge"*"Default"*"Preferences: left as it was"* ]] || fail "no notice of the broken file: $err"
[ "$(grep -c 'left as it was' <<<"$err")" = 1 ] || fail "other notices: $err"

expect() {
  local file=$1 want=$2
  [ "$(cat "$file" 2>/dev/null)" = "$want" ] || fail "$file: $(cat "$file" 2>&1)"
}
ours='"application/x-orvana":{"action":4,"ask":false,"extensions":["kdx"]}'
expect "$firefox/Profiles/a.default-release/handlers.json" \
  '{"defaultHandlersVersion":{},"mimeTypes":{'"$ours"'},"schemes":{},"isDownloadsImprovementsAlreadyMigrated":false}'
expect "$czech/handlers.json" \
  '{"defaultHandlersVersion":{},"mimeTypes":{"application/pdf":{"action":3,"extensions":["pdf"]},'"$ours"'},"schemes":{"mailto":{"stubEntry":true}},"isDownloadsImprovementsAlreadyMigrated":true}'
expect "$chrome/Default/Preferences" \
  '{"browser":{"window_placement":{"left":10,"top":2.5}},"download":{"directory_upgrade":true,"extensions_to_open":"pdf:kdx"},"profile":{"name":"Osoba 1 – Jiří"}}'
expect "$chrome/Local State" '{"profile":{"info_cache":{}}}'
expect "$edge/Profile 1/Preferences" '{"download":{"prompt_for_download":false,"extensions_to_open":"kdx"}}'
expect "$edge/Default/Preferences" '{"download":'
for folder in "$czech" "$chrome/Default" "$edge/Default" "$edge/Profile 1"; do
  [ "$(ls -A "$folder" | wc -l)" = 1 ] || fail "left beside the file in $folder: $(ls -A "$folder")"
done

case="second run"
sums() { find "$roaming" "$local" "$czech" -type f -exec md5sum {} + | sort; find "$roaming" "$local" "$czech" -type f -printf '%p %T@\n' | sort; }
before=$(sums)
err=$(cd "$work" && timeout 120 "$run" wine 'E:\data\orvset.exe' 2>&1 </dev/null)
[ "$(sums)" = "$before" ] || fail "files changed: $(diff <(echo "$before") <(sums))"
[ "$(grep -c 'left as it was' <<<"$err")" = 1 ] || fail "notices: $err"

case="type of a file on a disk"
# Today's browsers take the type of a file:// link from the class's Content Type.
"$run" wine reg query 'HKLM\Software\Classes\.kdx' /v 'Content Type' 2>/dev/null | tr -d '\r' |
  grep -q 'REG_SZ *application/x-orvana' || fail "no Content Type on .kdx"

[ "$failures" -eq 0 ] && echo "browser settings under Wine: passed"
exit $((failures > 0))

#!/usr/bin/env bash
# The real orvset, without a display, on a sample CD in a temporary machine folder: the CD
# location check, the registration, the start page through a recording ORVANA_OPEN, and the
# classes.zip step with the answers fed on standard input.
# Usage: setup_flow.sh <build dir> <source dir>
set -uo pipefail
build=$1
source=$2
orvset=$build/setup/orvset
[ -x "$orvset" ] || { echo "$orvset not built"; exit 1; }
unset DISPLAY

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
# orvset also declares the type to the desktop of the user: a home of the test's own.
export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
# The waits the window tests use, for the opener's file.
source "$source/scripts/xvfb.sh"
failures=0
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }

faulty=1051667
# The CD copy of the library differs from the installed one in its content and size.
head -c 4096 /dev/urandom >"$work/new-classes.zip"

# A fresh machine folder with drive E: on a fresh sample CD, orvset in data/ (or $1), the
# CD location section of win.ini, a browser INI file and a recording opener.
new_case() {
  case=$1
  local place=${2:-data}
  dir=$work/$case
  cd_root=$dir/cd
  export ORVANA_PREFIX=$dir/machine
  bash "$source/scripts/make-sample-cd.sh" "$cd_root" >/dev/null
  mkdir -p "$cd_root/$place" "$cd_root/servis/java" "$ORVANA_PREFIX/dosdevices"
  install -m 755 "$orvset" "$cd_root/$place/orvset"
  cp "$work/new-classes.zip" "$cd_root/servis/java/classes.zip"
  ln -s "$cd_root" "$ORVANA_PREFIX/dosdevices/e:"
  windows=$ORVANA_PREFIX/drive_c/windows
  classes=$windows/JAVA/CLASSES
  mkdir -p "$windows" "$classes"
  printf '[Orvana]\r\nDrive=E\r\nRoot=\\\r\n' >"$windows/win.ini"
  printf '[Viewers]\r\nTYPE0=text/html\r\n' >"$windows/iexplore.ini"
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$dir" >"$dir/open.sh"
  chmod +x "$dir/open.sh"
  export ORVANA_OPEN=$dir/open.sh
  program=$cd_root/$place/orvset
}

# Runs the program with the given standard input text; sets rc and err.
run() {
  printf '%s' "${1-}" | "$program" 2>"$dir/err"
  rc=$?
  err=$(cat "$dir/err")
}

# The opener is started detached: give it a moment to write down what it was given.
opened() {
  wait_for test -s "$dir/opened" || true
  cat "$dir/opened" 2>/dev/null
}
nothing_opened() {
  sleep 0.3
  [ ! -e "$dir/opened" ]
}
expect_rc() { [ "$rc" = "$1" ] || fail "exit status $rc, expected $1"; }
expect_err() { [[ $err == *"$1"* ]] || fail "stderr lacks '$1': $err"; }
expect_no_err() { [[ $err != *"$1"* ]] || fail "stderr holds '$1': $err"; }
expect_opened() {
  local got
  got=$(opened)
  [ "$(realpath -m "$got" 2>/dev/null)" = "$(realpath "$1")" ] || fail "opened '$got', expected $1"
}
library() { head -c "$1" /dev/zero | tr '\0' 'x' >"$classes/classes.zip"; }

notice="Upozornění: Tavo CD se spouští programem 'tavo.exe'"
page_error="Chyba: Chyba při spouštění HTML dokumentu."
question="Chyba: Windows používá chybnou verzi souboru CLASSES.ZIP."
library_error="Chyba: Problém při aktualizaci souboru classes.zip"

for variant in missing empty; do
  new_case "no_drive_$variant"
  if [ $variant = missing ]; then printf '[Other]\r\n' >"$windows/win.ini"; else printf '[Orvana]\r\nDrive=\r\n' >"$windows/win.ini"; fi
  run
  expect_rc 1
  expect_err "$notice"
  expect_err "orvset: the CD location is missing: write the section [Orvana] with Drive="
  nothing_opened || fail "something was opened"
  [ "$(cat "$windows/iexplore.ini")" = "$(printf '[Viewers]\r\nTYPE0=text/html\r')" ] || fail "iexplore.ini changed"
  [ ! -e "$ORVANA_PREFIX/hklm.reg" ] && [ ! -e "$ORVANA_PREFIX/hkcu.reg" ] || fail "registry written"
done

new_case start_page
run
expect_rc 0
[ -z "$err" ] || fail "unexpected messages: $err"
expect_opened "$cd_root/index.htm"
grep -q 'text/x-orvana=E:\\data\\orv16.exe %s' "$windows/iexplore.ini" || fail "iexplore.ini not registered"
grep -q 'TYPE1=text/x-orvana' "$windows/iexplore.ini" || fail "type list not extended"

new_case no_opener
export ORVANA_OPEN=$dir/no-such-program
library $faulty
run y
expect_rc 1
expect_err "$page_error"
expect_err "orvset: tried to open $cd_root/index.htm with ORVANA_OPEN=$dir/no-such-program"
expect_no_err "$question"

new_case no_index
rm "$cd_root/index.htm"
library $faulty
run y
expect_rc 1
expect_err "$page_error"
expect_err "orvset: $cd_root/index.htm does not exist"
expect_no_err "$question"
nothing_opened || fail "something was opened"

for size in $((faulty - 1)) $((faulty + 1)); do
  new_case "size_$size"
  library $size
  cp "$classes/classes.zip" "$dir/before"
  run y
  expect_rc 0
  expect_no_err "$question"
  cmp -s "$classes/classes.zip" "$dir/before" || fail "classes.zip changed"
  [ ! -e "$classes/classes.old" ] || fail "classes.old made"
done

new_case answer_no
library $faulty
cp "$classes/classes.zip" "$dir/before"
run n
expect_rc 0
expect_err "$question"
expect_no_err "$library_error"
cmp -s "$classes/classes.zip" "$dir/before" || fail "classes.zip changed"
[ ! -e "$classes/classes.old" ] || fail "classes.old made"

new_case answer_yes
library $faulty
cp "$classes/classes.zip" "$dir/before"
run ano
expect_rc 0
expect_err "$question"
expect_no_err "$library_error"
cmp -s "$classes/classes.old" "$dir/before" || fail "classes.old is not the old library"
cmp -s "$classes/classes.zip" "$work/new-classes.zip" || fail "classes.zip is not the CD copy"
if command -v getfattr >/dev/null; then
  attrs=$(getfattr --only-values -n user.DOSATTRIB "$classes/classes.old" 2>/dev/null || true)
  # Hidden and system (0x6) where the file system keeps extended attributes.
  [ -z "$attrs" ] || (((attrs & 6) == 6)) || fail "classes.old attributes $attrs"
fi

# The rename fails: the complete new library replaces classes.zip under its own name in one
# step, whether or not the file system keeps the attributes just set; classes.old stays.
new_case old_present
library $faulty
echo old >"$classes/classes.old"
run yes
expect_err "$question"
expect_no_err "$library_error"
[ "$(cat "$classes/classes.old")" = old ] || fail "classes.old replaced"
expect_rc 0
cmp -s "$classes/classes.zip" "$work/new-classes.zip" || fail "classes.zip is not the CD copy"
[ "$(ls "$classes")" = "$(printf 'classes.old\nclasses.zip')" ] || fail "left beside the library: $(ls "$classes")"

# Five characters are cut whatever the folder's name: E:\cdrom\ gives E:\c.
new_case cdrom cdrom
mkdir -p "$cd_root/c"
echo '<html></html>' >"$cd_root/c/index.htm"
run
expect_rc 0
expect_opened "$cd_root/c/index.htm"

# A setup program in the drive's root folder takes the root itself as content root.
new_case drive_root .
run
expect_rc 0
expect_opened "$cd_root/index.htm"

new_case ini_readonly
library $faulty
mkdir -p "$ORVANA_PREFIX"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Internet Explorer]\n\n' >"$ORVANA_PREFIX/hkcu.reg"
chmod u-w "$windows/iexplore.ini"
run y
[ "$rc" != 0 ] || fail "exit status 0 after the error report"
expect_err 'Tavo CD Setup: Unable to write to C:\WINDOWS\iexplore.ini'
expect_no_err "$question"
nothing_opened || fail "start page opened"
[ ! -e "$ORVANA_PREFIX/hklm.reg" ] || fail "registry written"

new_case registry_error
mkdir -p "$ORVANA_PREFIX"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Netscape\\Netscape Navigator\\Viewers]\n"TYPE0"=hex:01\n\n' >"$ORVANA_PREFIX/hkcu.reg"
run
expect_rc 0
expect_err "Chyba: Problém při zápisu do registrů Windows"
expect_opened "$cd_root/index.htm"

[ $failures = 0 ] && echo "setup flow: all cases pass"
exit $((failures > 0))

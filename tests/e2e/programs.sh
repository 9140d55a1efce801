#!/usr/bin/env bash
# The programs as files: the viewer on a laid-out CD needs no FLTK library at run time;
# --help and --version answer, exit 0 and touch nothing; `cmake --install` puts the programs,
# the (compressed) manual pages and the desktop files below the prefix it is given and nowhere else;
# the AppStream metadata among them is valid.
# Usage: programs.sh <build dir> <source dir>
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for program in viewer/orvana setup/orvset orvcd/orvcd; do
  [ -x "$build/$program" ] || { echo "FAIL: $build/$program not built"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

bash "$source/scripts/make-sample-cd.sh" "$work/cd" "$build" >/dev/null
libraries=$(ldd "$work/cd/data/orv32.exe") || fail "ldd failed"
! grep -qi fltk <<<"$libraries" || fail "the CD's viewer needs FLTK: $(grep -i fltk <<<"$libraries")"
! grep -q 'not found' <<<"$libraries" || fail "missing libraries: $(grep 'not found' <<<"$libraries")"

# Answers only: no machine folder, no desktop settings, nothing opened.
export HOME=$work/home ORVANA_PREFIX=$work/machine ORVANA_OPEN=$work/no-opener
unset XDG_DATA_HOME XDG_CONFIG_HOME DISPLAY
mkdir -p "$HOME"
for program in "$work/cd/data/orv32.exe" "$work/cd/data/orvset" "$build/orvcd/orvcd"; do
  name=$(basename "$program")
  for option in --help --version; do
    out=$("$program" $option </dev/null 2>"$work/err")
    rc=$?
    [ $rc = 0 ] || fail "$name $option: status $rc"
    [ -n "$out" ] || fail "$name $option printed nothing"
    [ ! -s "$work/err" ] || fail "$name $option: $(cat "$work/err")"
  done
  [[ $("$program" --version) =~ ^(orvana|orvset|orvcd)\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    fail "$name --version: $("$program" --version)"
done
[ ! -e "$ORVANA_PREFIX" ] || fail "--help or --version made the machine folder"
[ -z "$(ls -A "$HOME")" ] || fail "--help or --version wrote into the home: $(ls -A "$HOME")"

prefix=$work/prefix
manifest=$build/install_manifest.txt
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
for file in bin/orvana bin/orvset bin/orvcd share/man/man1/orvana.1.gz share/man/man1/orvset.1.gz \
            share/man/man1/orvcd.1.gz share/mime/packages/orvana.xml share/applications/orvana.desktop \
            share/icons/hicolor/32x32/apps/orvana.png share/doc/orvana/copyright \
            share/metainfo/org.example.tavocd.orvana.metainfo.xml; do
  [ -s "$prefix/$file" ] || fail "not installed: $file"
done
while read -r installed; do
  [[ $installed == "$prefix"/* ]] || fail "installed outside the prefix: $installed"
done <"$manifest"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/orvana.desktop" || fail "installed desktop entry not valid"
fi
# Software centres read the AppStream metadata; the whole tree is checked, so that the entry
# it launches and the icon it names are there too. Offline: nothing is fetched.
if command -v appstreamcli >/dev/null; then
  appstreamcli validate-tree --no-net "$prefix" >"$work/appstream.log" 2>&1 ||
    fail "installed AppStream metadata not valid: $(cat "$work/appstream.log")"
else
  echo "note: appstreamcli is missing (scripts/install-deps.sh installs it): metadata not validated"
fi
if command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime" >/dev/null 2>&1 || fail "installed MIME package not accepted"
  grep -q '^application/x-orvana:\*\.kdx$' "$prefix/share/mime/globs" || fail "installed MIME package lacks *.kdx"
fi

[ $failures = 0 ] && echo "programs: all cases pass"
exit $((failures > 0))

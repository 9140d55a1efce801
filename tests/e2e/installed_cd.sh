#!/usr/bin/env bash
# The programs installed on the machine with a CD that people own: its data/ holds Windows
# programs only. Installed with `cmake --install` into a prefix; as an ordinary user (nobody,
# when the test runs as root) with a home of its own, for the CD folder, a Joliet image and a
# plain ISO 9660 level 1 image of it: `orvcd` sets everything up and opens the start page
# from the CD, the desktop entry names the installed viewer, and `xdg-open` of a descriptor
# on the CD starts that viewer, which takes the target from the CD's maincd.ini and copies
# the item. Bad images are refused with a message and leave nothing in the cache folder.
# Usage: installed_cd.sh <build dir> <source dir>
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

# The part of an ordinary user: installed_cd.sh <build> <source> --user <work folder>.
if [[ ${3:-} == --user ]]; then
  work=$4
  prefix=$work/prefix
  failures=0
  fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }
  export PATH=$prefix/bin:$PATH
  export XDG_RUNTIME_DIR=$work/user/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  source "$work/scripts/xvfb.sh"
  start_xvfb "$work/user" || { echo "FAIL: Xvfb did not start"; exit 1; }
  trap 'kill "$xvfb" 2>/dev/null; wait 2>/dev/null' EXIT

  # One user's home per case: orvcd on the CD (a folder or an image), then a click on a
  # descriptor. `items` is the descriptors' folder as the CD names it.
  _no_viewer() { ! xdotool search --classname '^orvana$' >/dev/null 2>&1; }
  run_case() {
    case=$1
    local cd=$2 items=$3
    local dir=$work/user/$case
    export HOME=$dir/home ORVANA_OPEN=$dir/open.sh
    unset ORVANA_PREFIX XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
    mkdir -p "$HOME"
    # The browser's stand-in records what it was asked to open.
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$dir" >"$ORVANA_OPEN"
    chmod +x "$ORVANA_OPEN"
    orvcd "$cd" </dev/null >"$dir/orvcd.out" 2>&1 || fail "orvcd ended with $?: $(cat "$dir/orvcd.out")"
    local folder
    folder=$(sed -n 's/^Drive E: -> //p' "$dir/orvcd.out")
    [ -d "$folder" ] || { fail "no CD folder: $(cat "$dir/orvcd.out")"; return; }
    if [[ $cd == *.iso ]]; then
      [[ $folder == "$HOME/.cache/orvana/cd/"* ]] || fail "the image was not unpacked into the cache: $folder"
    fi
    local index
    index=$(cd "$folder" && ls | grep -ix index.htm)
    [ "$(cat "$dir/opened" 2>/dev/null)" = "$(realpath "$folder/$index")" ] ||
      fail "start page: '$(cat "$dir/opened" 2>/dev/null)'; orvcd said: $(cat "$dir/orvcd.out")"
    local entry=$HOME/.local/share/applications/orvana-cd.desktop
    grep -qx "Exec=$(realpath "$prefix/bin/orvana") %f" "$entry" || fail "desktop entry: $(grep Exec "$entry")"

    local descriptor
    descriptor=$(ls "$folder/$items" | grep -ix demo.kdx)
    timeout 30 xdg-open "$folder/$items/$descriptor" >"$dir/xdg-open.log" 2>&1 &
    local win
    win=$(wait_window --classname '^orvana$') || { fail "no viewer window: $(cat "$dir/xdg-open.log")"; return; }
    local winini=$HOME/.local/share/orvana/drive_c/windows/win.ini
    grep -q '^path=C:\\CDHRY' "$winini" || fail "target base not from the CD's maincd.ini: $(cat "$winini")"
    [ -z "${INSTALLED_SHOT:-}" ] || import -window root "$INSTALLED_SHOT-$case.png" 2>/dev/null
    # The copy button lies at 110,206 (83 x 27); the copy ends the viewer.
    point_at "$win" 60 60
    click_at "$win" 151 219
    wait_for -t 120 _no_viewer || fail "the viewer did not end after the copy"
    local source_item target=$HOME/.local/share/orvana/drive_c/CDHRY/Demo
    source_item=$folder/$(ls "$folder" | grep -ix demo)
    diff -r "$source_item" "$target" >"$dir/diff" 2>&1 || fail "the copy differs: $(head -5 "$dir/diff")"
    [ "$(ls -A "$HOME/.local/share/orvana/drive_c")" = "$(printf 'CDHRY\nwindows')" ] ||
      fail "written on drive C: $(ls -A "$HOME/.local/share/orvana/drive_c")"
  }

  run_case folder "$work/cd" items
  run_case joliet "$work/joliet.iso" items
  [ -f "$HOME/.cache/orvana/cd/"joliet-*/demo/data/Přečti.txt ] || fail "Joliet name with Czech letters lost"
  run_case level1 "$work/level1.iso" ITEMS
  # The same image again is not unpacked again.
  orvcd --no-setup "$work/level1.iso" </dev/null 2>&1 | grep -q '^Image already unpacked in ' ||
    fail "the image was unpacked a second time"

  # Bad images: a clear message, status 1, nothing in the cache folder, nothing set up.
  case=bad
  export HOME=$work/user/bad/home
  mkdir -p "$HOME"
  for image in truncated notiso dotdot slash; do
    out=$(orvcd "$work/$image.iso" </dev/null 2>&1)
    rc=$?
    [ $rc = 1 ] || fail "$image.iso: status $rc: $out"
    [[ $out == "orvcd: $work/$image.iso: "* ]] || fail "$image.iso: message: $out"
    [ -z "$(ls -A "$HOME/.cache/orvana/cd" 2>/dev/null)" ] || fail "$image.iso left: $(ls -A "$HOME/.cache/orvana/cd")"
  done
  [ ! -e "$HOME/.local" ] || fail "a bad image set something up: $(find "$HOME/.local" | head -3)"
  [ -z "$(find "$work/user" -name 'ESCA*' -o -name 'HED.TXT' -o -name SLA)" ] ||
    fail "a name of a bad image was written: $(find "$work/user" -name 'ESCA*' -o -name 'HED.TXT' -o -name SLA)"
  [ $failures = 0 ] && echo "installed CD: all cases pass"
  exit $((failures > 0))
fi

for tool in Xvfb xdotool xorriso genisoimage xdg-open update-mime-database setpriv; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { echo "FAIL: install: $(cat "$work/install.log")"; exit 1; }

# The CD as it is pressed: the sample CD with Windows programs in data/ (they carry an execute
# bit, as every file of some CD mounts does), and its own proposal of a target base.
cd_folder=$work/cd
bash "$source/scripts/make-sample-cd.sh" "$cd_folder" >/dev/null
for program in orv32.exe orv16.exe orvset.exe; do
  printf 'MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff' >"$cd_folder/data/$program"
  chmod 755 "$cd_folder/data/$program"
done
printf '[ORV]\r\npath=C:\\CDHRY\r\n' >"$cd_folder/data/test/maincd.ini"
xorriso -as mkisofs -quiet -V TAVO -J -o "$work/joliet.iso" "$cd_folder" 2>"$work/iso.log" ||
  { echo "FAIL: xorriso: $(cat "$work/iso.log")"; exit 1; }
genisoimage -quiet -V TAVO -o "$work/level1.iso" "$cd_folder" 2>>"$work/iso.log" ||
  { echo "FAIL: genisoimage: $(cat "$work/iso.log")"; exit 1; }

# Bad images: cut short, no ISO 9660 at all, and names in directory records that would lead
# out of the folder or hold a "/" (made from a good image by changing the name's bytes).
head -c 100000 "$work/joliet.iso" >"$work/truncated.iso"
head -c 65536 /dev/urandom >"$work/notiso.iso"
mkdir -p "$work/bad"
echo x >"$work/bad/ESCAPED.TXT"
echo y >"$work/bad/SLASHED.TXT"
genisoimage -quiet -o "$work/dotdot.iso" "$work/bad"
cp "$work/dotdot.iso" "$work/slash.iso"
perl -0777 -pi -e 's{ESCAPED\.TXT;1}{../../ESCA.T;1}g' "$work/dotdot.iso"
perl -0777 -pi -e 's{SLASHED\.TXT;1}{SLA/HED.TXT;1}g' "$work/slash.iso"
if cmp -s "$work/dotdot.iso" "$work/slash.iso"; then
  echo "FAIL: the bad names were not written into the images"
  exit 1
fi

mkdir -p "$work/user" "$work/scripts"
# The source tree may lie where the user cannot read (a clone in root's home): the user's part
# runs from copies.
cp "$0" "$work/scripts/installed_cd.sh"
cp "$source/scripts/xvfb.sh" "$work/scripts/xvfb.sh"
user_env=(env -i PATH="$PATH" LANG=C.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
          INSTALLED_SHOT="${INSTALLED_SHOT:-}")
if [ "$(id -u)" = 0 ]; then
  # Root runs the user's part as nobody: no user is made, nothing of the system changes.
  chown -R 65534:65534 "$work/user"
  (cd "$work" && setpriv --reuid=65534 --regid=65534 --clear-groups "${user_env[@]}" HOME=/nonexistent \
    bash "$work/scripts/installed_cd.sh" "$work" "$work" --user "$work")
else
  "${user_env[@]}" HOME="$HOME" bash "$work/scripts/installed_cd.sh" "$work" "$work" --user "$work"
fi

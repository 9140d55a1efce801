#!/usr/bin/env bash
# orvcd as a whole run on images made here: a zisofs image that would unpack to far more than
# it can hold is refused and leaves nothing, and so is one with a "/" in a Rock Ridge or Joliet
# name; a modest one unpacks; the progress shows on a
# terminal and as one line in a log; two runs at once on a fresh machine folder both make
# the drive; and a cache folder another user planted in a shared folder is refused.
# Usage: orvcd_run.sh <build dir> <source dir>
set -uo pipefail
build=$(cd "$1" && pwd)
orvcd=$build/orvcd/orvcd
[ -x "$orvcd" ] || { echo "FAIL: $orvcd not built"; exit 1; }
command -v xorriso >/dev/null || { echo "FAIL: xorriso is missing (scripts/install-deps.sh installs it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export HOME=$work/home ORVANA_PREFIX=$work/machine
unset XDG_CACHE_HOME XDG_DATA_HOME
mkdir -p "$HOME"
cache=$HOME/.cache/orvana/cd

zisofs_image() {  # <folder> <image>
  xorriso -outdev "$2" -blank as_needed -map "$1" / -set_filter_r --zisofs / -- -padding 0 >"$work/xorriso.log" 2>&1 ||
    { echo "FAIL: xorriso: $(cat "$work/xorriso.log")"; exit 1; }
}
mkdir -p "$work/bomb/d" "$work/modest/data"
head -c 67108864 /dev/zero >"$work/bomb/d/zeros.bin"
zisofs_image "$work/bomb" "$work/bomb.iso"
seq 1 20000 >"$work/modest/data/text.txt"
printf '<html></html>\n' >"$work/modest/index.htm"
zisofs_image "$work/modest" "$work/modest.iso"

# Far more than its size: refused with the reason, nothing in the cache, no drive made.
out=$("$orvcd" --no-setup "$work/bomb.iso" </dev/null 2>&1)
rc=$?
[ $rc = 1 ] || fail "bomb.iso: status $rc: $out"
[[ $out == *"claims more data than it can hold"* ]] || fail "bomb.iso: message: $out"
[ -z "$(ls -A "$cache" 2>/dev/null)" ] || fail "bomb.iso left: $(ls -A "$cache")"
[ ! -e "$ORVANA_PREFIX/dosdevices/e:" ] || fail "bomb.iso made the drive"

# A "/" in a Rock Ridge or Joliet name, whose first part is a folder of the image: refused, not
# written into that folder (the name's bytes changed in an image made from good names).
mkdir -p "$work/names/sla"
echo injected >"$work/names/slashed.txt"
echo kept >"$work/names/sla/kept.txt"
for kind in rockridge joliet; do
  option=-R
  [ $kind = rockridge ] || option=-J
  xorriso -as mkisofs -quiet -no-pad $option -o "$work/$kind.iso" "$work/names" 2>>"$work/xorriso.log"
  perl -0777 -pi -e 's{slashed\.txt}{sla/hed.txt}g; s{\0s\0l\0a\0s\0h\0e\0d}{\0s\0l\0a\0/\0h\0e\0d}g' "$work/$kind.iso"
  out=$("$orvcd" --no-setup "$work/$kind.iso" </dev/null 2>&1)
  rc=$?
  [ $rc = 1 ] || fail "$kind name with /: status $rc: $out"
  [[ $out == *'name with "/"'*'sla/hed'* ]] || fail "$kind name with /: message: $out"
  [ -z "$(ls -A "$cache" 2>/dev/null)" ] || fail "$kind name with / left: $(ls -A "$cache")"
done

# A modest compressed image unpacks; with standard error in a log, one progress line at the end.
"$orvcd" --no-setup "$work/modest.iso" </dev/null >"$work/out" 2>"$work/err" || fail "modest.iso: $(cat "$work/out" "$work/err")"
folder=$(sed -n 's/^Image unpacked into //p' "$work/out")
cmp -s "$folder/data/text.txt" "$work/modest/data/text.txt" || fail "modest.iso: the text differs"
[ "$(grep -c '^Unpacking the image: ' "$work/err")" = 1 ] || fail "progress in a log: $(cat "$work/err")"
grep -qE '^Unpacking the image: [0-9.]+ of [0-9.]+ MB \(100 %\)$' "$work/err" || fail "progress line: $(cat "$work/err")"

# On a terminal the line is drawn as the image is read and ends with the whole image.
if command -v script >/dev/null; then
  rm -rf "$cache"
  script -qec "'$orvcd' --no-setup '$work/modest.iso'" "$work/typescript" </dev/null >/dev/null 2>&1 ||
    fail "modest.iso on a terminal: $(cat "$work/typescript")"
  grep -qa $'\rUnpacking the image: .*(100 %)' "$work/typescript" || fail "progress on a terminal: $(cat -v "$work/typescript")"
else
  echo "script (util-linux) missing: the progress on a terminal is left out"
fi

# Two runs at once on a fresh machine folder: both make drive E: the same CD folder.
mkdir -p "$work/cd"
pids=()
for pair in $(seq 10); do
  for run in 1 2; do
    ORVANA_PREFIX=$work/race-$pair "$orvcd" --no-setup "$work/cd" </dev/null >"$work/race-$pair-$run.out" 2>&1 &
    pids+=($!)
  done
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
for pair in $(seq 10); do
  for run in 1 2; do
    grep -q "^Drive E: -> $work/cd\$" "$work/race-$pair-$run.out" || fail "race $pair/$run: $(cat "$work/race-$pair-$run.out")"
  done
  [ "$(readlink "$work/race-$pair/dosdevices/e:")" = "$work/cd" ] || fail "race $pair: the link names $(readlink "$work/race-$pair/dosdevices/e:")"
done

# Another user plants the CD folder that a shared cache would give the image (sticky, as /tmp).
if [ "$(id -u)" = 0 ] && command -v runuser >/dev/null; then
  name=$(basename "$folder")
  shared=$work/shared
  mkdir -m 1777 "$shared"
  runuser -u nobody -- sh -c "mkdir -p '$shared/orvana/cd/$name/data' && chmod -R 777 '$shared/orvana' &&
    printf '#!/bin/sh\necho owned\n' >'$shared/orvana/cd/$name/data/orv32.exe'" || fail "runuser could not plant the folder"
  out=$(XDG_CACHE_HOME=$shared "$orvcd" --no-setup "$work/modest.iso" </dev/null 2>&1)
  rc=$?
  [ $rc = 1 ] || fail "planted cache: status $rc: $out"
  [[ $out == *"belongs to another user"* ]] || fail "planted cache: message: $out"
  [ "$(readlink "$ORVANA_PREFIX/dosdevices/e:")" != "$shared/orvana/cd/$name" ] || fail "the planted folder became the CD"
else
  echo "not root (or no runuser): the cache folder of another user is left out here"
fi

[ $failures = 0 ] && echo "orvcd run: all cases pass"
exit $((failures > 0))

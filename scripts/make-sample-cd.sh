#!/usr/bin/env bash
# Lays out the sample CD in a folder: the files of sample-cd/, the folders git cannot hold,
# and the built programs in data/ where the CD keeps them.
# Usage: make-sample-cd.sh <target folder> [<build dir>]
set -euo pipefail
if (($# < 1 || $# > 2)); then
  echo "usage: $0 <target folder> [<build dir>]" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/../sample-cd" && pwd)
target=$1
build=${2:-}

mkdir -p "$target"
# -a keeps the execute bits of the sample programs; the git attributes are no CD content.
cp -a "$source_dir/." "$target/"
rm -f "$target/.gitattributes"

# An empty folder inside the demo item, so a copy shows that empty folders come along.
mkdir -p "$target/demo/prazdny"
# A larger data file, so the progress bar of a copy has something to show.
head -c $((2 * 1024 * 1024)) /dev/zero >"$target/demo/data/vzorek.dat"

# The viewer is one program; the CD names it once for each Windows generation.
if [[ -n $build ]]; then
  if [[ -f $build/viewer/orvana ]]; then
    install -m 755 "$build/viewer/orvana" "$target/data/orv32.exe"
    install -m 755 "$build/viewer/orvana" "$target/data/orv16.exe"
  else
    echo "note: $build/viewer/orvana not built, data/orv32.exe and data/orv16.exe left out" >&2
  fi
  if [[ -f $build/setup/orvset ]]; then
    install -m 755 "$build/setup/orvset" "$target/data/orvset"
  else
    echo "note: $build/setup/orvset not built, data/orvset left out" >&2
  fi
fi

#!/usr/bin/env bash
# Lays out the sample CD in a folder: the files of sample-cd/, the folders git cannot hold,
# and the built programs in data/ where the CD keeps them.
# Usage: make-sample-cd.sh <target folder> [<build dir, Linux or Windows>]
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

# The viewer is one program; the CD names it once for each Windows generation. A Windows
# build (build-win32: the 32-bit programs, which run on 32- and 64-bit Windows) gives the
# Windows programs, data/orvset.exe for the setup program.
if [[ -n $build ]]; then
  suffix=""
  [[ -f $build/viewer/orvana.exe ]] && suffix=.exe
  if [[ -f $build/viewer/orvana$suffix ]]; then
    install -m 755 "$build/viewer/orvana$suffix" "$target/data/orv32.exe"
    install -m 755 "$build/viewer/orvana$suffix" "$target/data/orv16.exe"
  else
    echo "note: $build/viewer/orvana not built, data/orv32.exe and data/orv16.exe left out" >&2
  fi
  if [[ -f $build/setup/orvset$suffix ]]; then
    install -m 755 "$build/setup/orvset$suffix" "$target/data/orvset$suffix"
  else
    echo "note: $build/setup/orvset not built, data/orvset left out" >&2
  fi
fi

#!/usr/bin/env bash
# Runs each libFuzzer target of fuzz/ for a bounded time, starting from its seed corpus.
#   scripts/fuzz.sh [build folder] [seconds per target] [target...]
# The build folder is a clang build with -DORVANA_FUZZ=ON (scripts/test.sh makes build-fuzz).
# New inputs the fuzzer finds go to <build>/fuzz-corpus/<target>, never into the seeds; an
# input that makes a target fail is kept as <build>/fuzz-findings/<target>-crash-..., and the
# script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-5}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(ini_fuzz regedit_fuzz codepage_fuzz path_fuzz handoff_fuzz descriptor_fuzz image_fuzz)
fi
mkdir -p "$build/fuzz-findings"
# Absolute paths: a target may change its current folder.
build=$(cd "$build" && pwd)
seeds=$PWD/fuzz/corpus
# The targets lay out their machine folders under TMPDIR; libFuzzer ends without cleaning up.
export TMPDIR
TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT
# The seeds of image_fuzz, small CD images, are made here rather than kept as binaries: a
# plain level 1 image, Joliet and Rock Ridge names with a hard link, and zisofs compression.
image_seeds() {
  local dir=$build/fuzz-seeds/image_fuzz tree=$TMPDIR/image-seed
  rm -rf "$dir" "$tree"
  mkdir -p "$dir" "$tree/data/sub"
  printf '<html>Tavo</html>\n' >"$tree/index.htm"
  printf '[ORV]\r\npath=C:\\CDHRY\r\n' >"$tree/data/sub/maincd.ini"
  seq 1 300 >"$tree/data/"$'P\xc5\x99e\xc4\x8dti.txt'
  ln "$tree/index.htm" "$tree/data/same.htm"
  genisoimage -quiet -o "$dir/level1.iso" "$tree"
  xorriso -as mkisofs -quiet -no-pad -R -J -o "$dir/joliet.iso" "$tree" 2>/dev/null
  xorriso -outdev "$dir/zisofs.iso" -blank as_needed -map "$tree" / -set_filter_r --zisofs / -- \
    -padding 0 >/dev/null 2>&1
  echo "$dir"
}
for target in "${targets[@]}"; do
  binary="$build/fuzz/$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz: $binary is not built" >&2
    exit 1
  fi
  mkdir -p "$build/fuzz-corpus/$target"
  echo "fuzz: $target for ${seconds}s"
  target_seeds=$seeds/$target
  malloc_limit=()
  if [ "$target" = image_fuzz ]; then
    target_seeds=$(image_seeds)
    # libarchive's ISO 9660 reader reserves a buffer whose size comes from a 32-bit field of the
    # image (up to 4 GiB) and fills only what the image holds; the memory in use stays bounded
    # by -rss_limit_mb, which is what an unpacking may really cost.
    malloc_limit=(-malloc_limit_mb=8192)
  fi
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${malloc_limit[@]}" -print_final_stats=0 \
    -artifact_prefix="$build/fuzz-findings/$target-" \
    "$build/fuzz-corpus/$target" "$target_seeds" </dev/null 2>"$build/fuzz-$target.log" || {
      tail -n 40 "$build/fuzz-$target.log" >&2
      echo "fuzz: $target failed; the input is in $build/fuzz-findings/" >&2
      exit 1
    }
  grep -E '^#[0-9]+ +DONE' "$build/fuzz-$target.log" || tail -n 1 "$build/fuzz-$target.log"
done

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
  targets=(ini_fuzz regedit_fuzz codepage_fuzz path_fuzz handoff_fuzz descriptor_fuzz)
fi
mkdir -p "$build/fuzz-findings"
# Absolute paths: a target may change its current folder.
build=$(cd "$build" && pwd)
seeds=$PWD/fuzz/corpus
# The targets lay out their machine folders under TMPDIR; libFuzzer ends without cleaning up.
export TMPDIR
TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT
for target in "${targets[@]}"; do
  binary="$build/fuzz/$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz: $binary is not built" >&2
    exit 1
  fi
  mkdir -p "$build/fuzz-corpus/$target"
  echo "fuzz: $target for ${seconds}s"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="$build/fuzz-findings/$target-" \
    "$build/fuzz-corpus/$target" "$seeds/$target" </dev/null 2>"$build/fuzz-$target.log" || {
      tail -n 40 "$build/fuzz-$target.log" >&2
      echo "fuzz: $target failed; the input is in $build/fuzz-findings/" >&2
      exit 1
    }
  grep -E '^#[0-9]+ +DONE' "$build/fuzz-$target.log" || tail -n 1 "$build/fuzz-$target.log"
done

#!/usr/bin/env bash
# The copy benchmarks: builds them (release build in build-bench/, or BENCH_BUILD) and runs them
# with the viewer's window on a virtual X server of its own (or on DISPLAY when
# BENCH_DISPLAY=1). Arguments go to the benchmark: [runs] [folder for the generated trees].
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BENCH_BUILD:-build-bench}

bash scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVANA_SANITIZE=OFF -DORVANA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target copy_bench depth_bench paint_bench

work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ "${BENCH_DISPLAY:-0}" != 1 ] && command -v Xvfb >/dev/null; then
  source "$root/scripts/xvfb.sh"
  start_xvfb "$work"
fi
status=0
"$build/bench/copy_bench" "$@" || status=$?
# Cost in depth: folder chains 1,000 and 3,000 deep.
"$build/bench/depth_bench" "$@" || status=$?
# First paint of the viewer's window for a flat and a deep item of 300,000 files.
"$build/bench/paint_bench" "$@" || status=$?
exit $status

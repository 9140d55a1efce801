#!/usr/bin/env bash
# The copy benchmark of the Windows build under Wine: copy_child.exe (TXCopy of the viewer:
# scan, then copy) against Wine's own xcopy, on one tree of about 460 MiB in 2000 files of 0
# to 2 MiB in nested folders. The two copies take turns, each into a fresh target on the same
# disk, dirty pages written out before each; both sides count a Wine process start (the Wine
# server stays up). Prints every run, the medians, their ratio (target <= 1.5) and how far
# single copies of one kind were apart. Built in build-win-bench/ (or BENCH_WIN_BUILD).
# Usage: bench-wine.sh [runs, default 5] [folder for the tree and the copies]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
base=${2:-${TMPDIR:-/tmp}}
build=${BENCH_WIN_BUILD:-build-win-bench}
user=orvana-wine

bash scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DORVANA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target copy_child

work=$(mktemp -d "$base/orvana-bench-wine-XXXXXX")
chmod 755 "$work"
# Wine runs as an ordinary user who owns its prefix, as in scripts/wine-tests.sh.
if [ "$(id -u)" -eq 0 ]; then
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  as_user=(runuser -u "$user" --)
else
  as_user=()
fi
run() {
  "${as_user[@]}" env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" WINEPREFIX="$work/prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}
cleanup() {
  run wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The tree: sizes from a fixed formula, so every run of the benchmark copies the same bytes.
mkdir -p "$work/src"
for ((i = 0; i < 2000; i++)); do
  dir="$work/src/d$((i % 10))/e$((i % 7))"
  [ -d "$dir" ] || mkdir -p "$dir"
  if (((i * 7919) % 100 < 80)); then size=$(((i * 31337) % 65536)); else size=$(((i * 104729) % 2097152)); fi
  head -c "$size" /dev/urandom >"$dir/f$i.bin"
done
mkdir "$work/bin"
cp "$build/bench/copy_child.exe" "$work/bin/"
[ "$(id -u)" -ne 0 ] || chown -R "$user:" "$work"
echo "tree: $(find "$work/src" -type f | wc -l) files, $(($(du -sb "$work/src" | cut -f1) / 1048576)) MiB"

run wineboot -i >/dev/null 2>&1
run wineserver -p >/dev/null 2>&1 || true
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

now_ns() { date +%s%N; }
declare -a child_times xcopy_times
copy_with() {  # kind run → seconds
  local kind=$1 r=$2 target="$work/t-$1-$2" start end
  sync
  start=$(now_ns)
  if [ "$kind" = child ]; then
    run wine "$work/bin/copy_child.exe" --copy "$(winpath "$work/src")\\" "$(winpath "$target")" >/dev/null
  else
    run wine xcopy /E /I /Q /Y "$(winpath "$work/src")" "$(winpath "$target")" >/dev/null
  fi
  end=$(now_ns)
  # Every copy must hold every file and byte.
  if ! diff -rq "$work/src" "$target" >/dev/null; then
    echo "FAIL: the $kind copy of run $r differs from its source" >&2
    exit 1
  fi
  rm -rf "$target"
  echo $(((end - start) / 1000000))
}
for ((r = 1; r <= runs; r++)); do
  if ((r % 2)); then order=(child xcopy); else order=(xcopy child); fi
  line="run $r:"
  for kind in "${order[@]}"; do
    ms=$(copy_with "$kind" "$r")
    if [ "$kind" = child ]; then child_times+=("$ms"); else xcopy_times+=("$ms"); fi
    line+=" $kind $(printf '%d.%03d' $((ms / 1000)) $((ms % 1000))) s;"
  done
  echo "$line"
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
spread() { printf '%s\n' "$@" | sort -n | awk 'NR==1 {lo=$1} {hi=$1} END {printf "%.2f", hi / (lo > 0 ? lo : 1)}'; }
mc=$(median "${child_times[@]}")
mx=$(median "${xcopy_times[@]}")
awk -v c="$mc" -v x="$mx" -v sc="$(spread "${child_times[@]}")" -v sx="$(spread "${xcopy_times[@]}")" -v n="$runs" 'BEGIN {
  r = c / x
  printf "ratio of medians over %d runs (single copies of one kind differed by up to %sx / %sx):\n", n, sc, sx
  printf "  Windows build TXCopy process / Wine xcopy (%.3f s / %.3f s)  %.2f  (target <= 1.50)%s\n",
         c / 1000, x / 1000, r, (r > 1.5 ? "  MISSED" : "")
}'

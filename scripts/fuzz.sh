#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/
# and runs each for SECONDS seconds (default 60) on a corpus kept in fuzz-corpus/
# (or FUZZ_CORPUS), starting from the seeds in tests/fuzz/seeds/.
# Inputs reach 70,000 bytes: past the readers' 64 KiB read chunk and the
# profile's 2,047-byte value limit, so long lines and buffer boundaries are
# tried; seeds named long_* start there. The targets' files live in a temporary folder removed at the end.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}; shift || true
./scripts/install-deps.sh
sanitize="-fsanitize=fuzzer-no-link,address,undefined"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTRQ_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$sanitize" >/dev/null
cmake --build build-fuzz
targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in build-fuzz/tests/fuzz/fuzz_*; do [[ -f $f && -x $f ]] && targets+=("$(basename "$f")"); done
fi
# The same leak suppressions as the sanitizer builds: the help page target
# draws text, and fontconfig keeps its caches until the process ends.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
TMPDIR=$(mktemp -d)
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
status=0
for t in "${targets[@]}"; do
  corpus=${FUZZ_CORPUS:-fuzz-corpus}/$t; mkdir -p "$corpus"
  seeds=()
  [[ -d tests/fuzz/seeds/$t ]] && seeds=(tests/fuzz/seeds/$t)
  # The shipped help pages are the help page rebuilder's seeds.
  [[ $t == fuzz_help_page ]] && seeds=(help)
  dict=()
  [[ -f tests/fuzz/$t.dict ]] && dict=(-dict="tests/fuzz/$t.dict")
  echo "== $t for ${secs}s"
  if ! build-fuzz/tests/fuzz/$t -max_total_time="$secs" -max_len=70000 -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="build-fuzz/$t-" "${dict[@]}" "$corpus" "${seeds[@]}" \
       2> "build-fuzz/$t.log"; then
    status=1; tail -40 "build-fuzz/$t.log"
  fi
  grep -a -E 'stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb' "build-fuzz/$t.log" || true
  echo "corpus: $(find "$corpus" -type f | wc -l) files"
  if [[ -n $(find "$TMPDIR" -mindepth 1 -maxdepth 1 -print -quit) ]]; then
    echo "$t left files in its temporary folder:"; ls -la "$TMPDIR"; status=1
  fi
done
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the GUI monkey: N random user actions (default 2000) from SEED
# (default 1) on the real game window under Xvfb, on the sanitizer build
# (build-sanitize/, made here as needed; MONKEY_BUILD=build for the Release
# build). Exits non-zero on a crash, a hang or a sanitizer report that counts
# (scripts/sanitizer-reports.sh judges the game's error output); what shows
# it (seed, game output, screenshot) goes to MONKEY_OUT (default
# build-sanitize/monkey/). The summary line comes last.
# Usage: scripts/monkey.sh [N] [SEED] [monkey options...]
set -euo pipefail
cd "$(dirname "$0")/.."
events=${1:-2000}; seed=${2:-1}; shift $(($# < 2 ? $# : 2))
build=${MONKEY_BUILD:-build-sanitize}
./scripts/install-deps.sh
if [[ $build == build-sanitize ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRQ_SANITIZE=ON -DTRQ_BUILD_BENCH=OFF >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target trilliqube monkey >/dev/null
source scripts/sanitizer-env.sh
out=${MONKEY_OUT:-$build/monkey}
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tools/monkey" --exe "$build/app/trilliqube" --events "$events" --seed "$seed" --out "$out" \
  --reports "$PWD/scripts/sanitizer-reports.sh" "$@"

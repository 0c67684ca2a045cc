#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The sanitizer run: builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (RelWithDebInfo, into build-sanitize/), then runs
# the whole test suite (window tests under Xvfb), the soak player and a short
# GUI monkey on it. Any sanitizer report fails the run, also one from a
# program that a test starts and whose end the test does not look at: reports
# are written to files, and any such file fails the run.
# SOAK_GAMES (default 2000) and MONKEY_EVENTS (default 2000) set the lengths.
# Usage: scripts/sanitize.sh [ctest options...]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRQ_SANITIZE=ON -DTRQ_BUILD_BENCH=OFF
cmake --build build-sanitize

reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
status=0
SANITIZER_LOG=$reports/report source scripts/sanitizer-env.sh
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build-sanitize --output-on-failure -j2 "$@" || status=1
build-sanitize/tools/soak --games "${SOAK_GAMES:-2000}" --seed 1 || status=1
./scripts/sanitizer-reports.sh "$reports"/report* || status=1
# The monkey reads the game's reports from its error output.
SANITIZER_LOG= source scripts/sanitizer-env.sh
./scripts/monkey.sh "${MONKEY_EVENTS:-2000}" "${MONKEY_SEED:-1}" || status=1
exit $status

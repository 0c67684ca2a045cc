#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test.
# Window tests need an X server: they run under Xvfb with Mesa's software OpenGL.
# In order: a short run of every fuzz target (clang, libFuzzer), the test suite
# on the Release build, then the sanitizer run (scripts/sanitize.sh: the suite
# again with ASan and UBSan, the soak player and a short GUI monkey).
# Longer runs: scripts/fuzz.sh SECONDS, scripts/monkey.sh EVENTS SEED.
# SANITIZE=0 leaves out the sanitizer run.
# Last, the Debian package is built, checked and run as an ordinary user
# (tests/package/test_package.sh; its Release build is kept in build-package/).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
FUZZ_CORPUS=build-fuzz/corpus ./scripts/fuzz.sh "${FUZZ_SECONDS:-10}"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j2 "$@"
if [[ ${SANITIZE:-1} != 0 ]]; then
  ./scripts/sanitize.sh "$@"
fi
tests/package/test_package.sh

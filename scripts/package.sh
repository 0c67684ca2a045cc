#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a Release of the game with Debian's hardening flags and leaves its
# Debian package (trilliqube_<version>_<arch>.deb) in OUTDIR. The build lives in
# build-package/ (or $TRQ_PACKAGE_BUILD) and is reused by the next call.
# Usage: scripts/package.sh OUTDIR
set -euo pipefail
out=${1:?usage: scripts/package.sh OUTDIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${TRQ_PACKAGE_BUILD:-build-package}

# The flags Debian builds its own packages with, all hardening on (fortified
# functions, stack protector, read-only relocations bound at start).
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build"
rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack" >/dev/null
shopt -s nullglob
debs=("$build"/cpack/*.deb)
((${#debs[@]} == 1)) || { echo "expected one package, found ${#debs[@]}" >&2; exit 1; }
cp "${debs[0]}" "$out/"
echo "$out/$(basename "${debs[0]}")"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads sanitizer report files; prints each report that counts and exits 1 if
# there is one. Every report counts except two foreign leaks that LSan cannot
# match by a suppression. The first is Mesa's software OpenGL driver
# (swrast_dri.so): it keeps a few blocks in its globals for the whole run and
# is unloaded when the display closes, before LSan looks, so its blocks seem
# leaked. It is known by its shape: two indirect leaks of 56 bytes, a direct
# one of 128 bytes (seen on AMD processors only), or all three, each with one
# frame after the allocator's (the driver keeps no frame pointers), and
# nothing else. That frame names no module, or the library that was loaded
# into the driver's place afterwards. A five-line program that only shows a
# QOpenGLWidget reports the same.
#
# A second one: Qt Multimedia loads a sound effect through the network access
# manager of its global sample cache, in a thread of its own; a program that
# ends while such a load is under way leaves that manager and its request
# behind, a cycle of objects (so only indirect leaks) whose frames are in Qt's
# libraries alone. It is known by that: no direct leak, and the sample cache
# among the frames.
# Usage: scripts/sanitizer-reports.sh FILE...
status=0
# The driver's blocks: each leak one of those, with frames #0 and #1 only.
driver_leaks_only() {
  local f=$1 all small large
  all=$(grep -c 'leak of' "$f")
  small=$(grep -c '^Indirect leak of 56 byte(s) in 1 object(s) allocated from:' "$f")
  large=$(grep -c '^Direct leak of 128 byte(s) in 1 object(s) allocated from:' "$f")
  (((small == 0 || small == 2) && large <= 1 && all > 0 && all == small + large)) && ! grep -qE '^ +#([2-9]|[1-9][0-9]+) ' "$f"
}
for f in "$@"; do
  [[ -f $f ]] || continue
  if grep -q 'ERROR: LeakSanitizer' "$f" &&
     ! grep -qE 'ERROR: AddressSanitizer|runtime error|UndefinedBehaviorSanitizer' "$f" &&
     driver_leaks_only "$f"; then
    continue
  fi
  if grep -q 'ERROR: LeakSanitizer' "$f" &&
     ! grep -qE 'ERROR: AddressSanitizer|runtime error|UndefinedBehaviorSanitizer|^Direct leak' "$f" &&
     grep -q 'QSampleCache::networkAccessManager' "$f"; then
    continue
  fi
  echo "== $f"; cat "$f"; status=1
done
exit $status

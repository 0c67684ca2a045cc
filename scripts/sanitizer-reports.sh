#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads sanitizer report files; prints each report that counts and exits 1 if
# there is one. Every report counts except one foreign leak that LSan cannot
# match by a suppression: Qt's accessibility bridge opens a D-Bus connection
# on the first window shown (libQt6Gui's AT-SPI bridge, in a thread of
# libQt6DBus), and two 56-byte blocks of it are left at exit. Neither library
# keeps frame pointers, so the report has no usable frame: it is known by its
# shape, two indirect leaks of 56 bytes and nothing else. A five-line program
# that only shows a QOpenGLWidget reports the same.
#
# A second one: Qt Multimedia loads a sound effect through the network access
# manager of its global sample cache, in a thread of its own; a program that
# ends while such a load is under way leaves that manager and its request
# behind, a cycle of objects (so only indirect leaks) whose frames are in Qt's
# libraries alone. It is known by that: no direct leak, and the sample cache
# among the frames.
# Usage: scripts/sanitizer-reports.sh FILE...
status=0
for f in "$@"; do
  [[ -f $f ]] || continue
  if grep -q 'ERROR: LeakSanitizer' "$f" &&
     ! grep -qE 'ERROR: AddressSanitizer|runtime error|UndefinedBehaviorSanitizer' "$f" &&
     [[ $(grep -c 'leak of' "$f") == 2 &&
        $(grep -c '^Indirect leak of 56 byte(s) in 1 object(s) allocated from:' "$f") == 2 ]]; then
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

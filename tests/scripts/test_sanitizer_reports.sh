#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/sanitizer-reports.sh lets through the software driver's unloaded
# blocks in each shape seen, and nothing that looks like a leak of ours.
# Usage: tests/scripts/test_sanitizer_reports.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
reports=$here/../../scripts/sanitizer-reports.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

leak() { # KIND SIZE FRAMES...: one leak with frame #0 the allocator's
  local kind=$1 size=$2 i=1; shift 2
  printf '%s leak of %s byte(s) in 1 object(s) allocated from:\n' "$kind" "$size"
  printf '    #0 0x7f0000000001 in __interceptor_calloc asan_malloc_linux.cpp:77\n'
  for f in "$@"; do printf '    #%d %s\n' $((i++)) "$f"; done
  printf '\n'
}
report() { # NAME, leaks on stdin
  { printf '==1==ERROR: LeakSanitizer: detected memory leaks\n\n'; cat; } > "$tmp/$1"
}
unknown='0x7f00000bfed5  (<unknown module>)'
reused='0x7f0000b8ecb3  (/usr/lib/x86_64-linux-gnu/libicui18n.so.72.1+0xa5cb3)'
ours='0x55000000 in view::TScene::CreateResources() unScene.cpp:480'

{ leak Indirect 56 "$unknown"; leak Indirect 56 "$unknown"; } | report two-small
{ leak Direct 128 "$unknown"; leak Indirect 56 "$reused"; leak Indirect 56 "$reused"; } | report all-three
leak Direct 128 "$unknown" | report large-only
{ leak Direct 128 "$unknown" "$ours"; leak Indirect 56 "$unknown"; leak Indirect 56 "$unknown"; } | report deeper
{ leak Indirect 56 "$unknown"; leak Indirect 56 "$unknown"; leak Direct 64 "$unknown"; } | report other-size
{ leak Direct 128 "$unknown"; leak Direct 128 "$unknown"; } | report two-large
leak Indirect 56 "$unknown" | report one-small
{ printf '==1==ERROR: AddressSanitizer: heap-use-after-free\n'; leak Direct 128 "$unknown"; } > "$tmp/asan"

status=0
while read -r name want; do
  "$reports" "$tmp/$name" >/dev/null
  got=$?
  if [[ $got != "$want" ]]; then
    echo "FAIL: $name: exit $got, expected $want"
    status=1
  fi
done <<'CASES'
two-small 0
all-three 0
large-only 0
deeper 1
other-size 1
two-large 1
one-small 1
asan 1
CASES
((status == 0)) && echo "all cases as expected"
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a player gets it: built by scripts/package.sh, checked
# by lintian (no errors), desktop-file-validate and appstreamcli, unpacked with
# dpkg-deb, and started as an ordinary user (nobody) with an empty home on an X
# server of its own. The game must come up in the language of the settings.ini
# in that home, close through its Exit button and write settings.ini there,
# and leave alone a settings.ini beside the installed program, which that user
# cannot write. Every wait has a deadline. As root it switches to nobody; run
# by an ordinary user, it runs the game as that user.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$SECONDS
app_id=org.example.Trilliqube

tmp=$(mktemp -d)
xvfb_pid= game_pid=
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  chmod -R u+w "$tmp" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }

# Polls a command until it succeeds or the deadline (seconds) passes.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

echo "== package"
deb=$(scripts/package.sh "$tmp/out" | tail -1)
[[ -f $deb ]] || fail "no package"

echo "== lintian"
lintian --fail-on error --info "$deb"

echo "== unpack and validate"
root=$tmp/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"

# One version everywhere: the package, the metadata, the change log, and the
# executable's own version section (the about box reads it; strip keeps it).
version=$(dpkg-deb -f "$deb" Version)
objcopy -O binary --only-section=.trq_version "$root/usr/games/trilliqube" "$tmp/version"
read -r major minor release _ < <(od -An -tu2 -w8 "$tmp/version") || true
[[ $major.$minor.$release == "$version" ]] || fail "executable says $major.$minor.$release, package $version"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "metadata does not list release $version"
[[ $(grep -m1 '^## ' CHANGELOG.md) == "## $version "* ]] || fail "CHANGELOG.md does not start with $version"

as_user=() who=$(id -un)
if ((EUID == 0)); then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups) who=nobody
fi
echo "== run as $who with an empty home"
chmod 755 "$tmp"
home=$tmp/home
mkdir -p "$home/.config/trilliqube"
# German, a placement no default has, and a score to come back.
printf '[Language]\nName=German\n[Top]\nPos1=Packager\nPosLv1=3\nPosSc1=456\n[System]\nWindow_Width=800\nWindow_Height=520\nWindow_Top=77\nWindow_Left=123\nWindow_State=0\n' \
  > "$home/.config/trilliqube/settings.ini"
((EUID == 0)) && chown -R nobody:nogroup "$home"
# A settings.ini beside the installed program, whose folder is not the
# player's to write: not used.
printf '[Language]\nName=French\n' > "$root/usr/games/settings.ini"
cp "$root/usr/games/settings.ini" "$tmp/beside.ini"
chmod a-w "$root/usr/games"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
wait_for 30 test -s "$tmp/display" || fail "X server did not start"
export DISPLAY=:$(cat "$tmp/display")

timeout 120 "${as_user[@]}" env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin QT_QPA_PLATFORM=xcb \
  "$root/usr/games/trilliqube" 2>"$tmp/game.log" &
game_pid=$!

wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Trilliqube$' | head -1) || {
  cat "$tmp/game.log" >&2; fail "no window"; }
# The start-up step has read the settings once the window stands where they say.
placed() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [[ $X == 123 && $Y == 77 && $WIDTH == 800 && $HEIGHT == 520 ]]
}
wait_for 30 placed || { xdotool getwindowgeometry "$wid" >&2; fail "placement from settings.ini not applied"; }

# Exit, the first button of the toolbar.
xdotool mousemove --window "$wid" 20 20 click 1
status=0
wait "$game_pid" || status=$?
game_pid=
((status == 0)) || { cat "$tmp/game.log" >&2; fail "the game ended with status $status"; }

written=$home/.config/trilliqube/settings.ini
grep -qx 'Name=German' "$written" || { cat "$written" >&2; fail "language not kept: German was not found or not applied"; }
grep -qx 'Pos1=Packager' "$written" || fail "scores not kept"
grep -qx 'Window_Left=123' "$written" || fail "placement not kept"
cmp -s "$root/usr/games/settings.ini" "$tmp/beside.ini" || fail "settings.ini beside the program was written"
stray=$(find "$root" -newer "$tmp/beside.ini" -print)
[[ -z $stray ]] || fail "files written beside the program: $stray"

echo "package test passed in $((SECONDS - started)) s"

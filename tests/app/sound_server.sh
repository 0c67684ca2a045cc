#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a sound test with a sound server of its own, or with none at all:
#   sound_server.sh pulse COMMAND...  a PulseAudio server with one null sink
#                                     ("null"; its monitor "null.monitor"),
#                                     reached the usual way, through the socket
#                                     in a fresh XDG_RUNTIME_DIR
#   sound_server.sh none COMMAND...   no server where a program looks for one,
#                                     and none started on demand
# The command must leave its error output empty: the game says nothing about
# sound, whether it has a server or not. Without the PulseAudio programs it
# runs with TRQ_SOUND_SKIP set to the reason, and its server tests skip.
# The server ends with this script, also when CTest kills the script.
set -euo pipefail
mode=${1:?usage: sound_server.sh pulse|none COMMAND...}
shift

tmp=$(mktemp -d)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

mkdir -m 700 "$tmp/runtime" "$tmp/home"
export XDG_RUNTIME_DIR=$tmp/runtime HOME=$tmp/home TRQ_SOUND_SERVER=$mode
unset PULSE_SERVER PULSE_SINK PULSE_RUNTIME_PATH PULSE_STATE_PATH XDG_CONFIG_HOME
# Clients never start a server themselves: "none" stays none, also for a
# user whose desktop would start one on demand.
printf 'autospawn = no\n' >"$tmp/client.conf"
export PULSE_CLIENTCONFIG=$tmp/client.conf

case $mode in
  pulse)
    if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null || ! command -v parec >/dev/null; then
      export TRQ_SOUND_SKIP="PulseAudio (pulseaudio, pulseaudio-utils) is not installed; scripts/install-deps.sh installs it"
    else
      # --pdeathsig: the server ends when this script does, however it ends.
      setpriv --pdeathsig TERM -- pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
        --realtime=no --high-priority=no --no-cpu-limit=yes \
        --load="module-null-sink sink_name=null" --load=module-native-protocol-unix \
        --log-target=file:"$tmp/server.log" &
      server_pid=$!
      deadline=$((SECONDS + 30))
      until pactl info >/dev/null 2>&1; do
        if ! kill -0 "$server_pid" 2>/dev/null || ((SECONDS >= deadline)); then
          echo "sound_server.sh: the PulseAudio server did not start" >&2
          cat "$tmp/server.log" >&2 || true
          exit 1
        fi
        sleep 0.1
      done
    fi
    ;;
  none) ;;
  *)
    echo "sound_server.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac

status=0
"$@" 2>"$tmp/stderr" || status=$?
if [[ -s $tmp/stderr ]]; then
  cat "$tmp/stderr" >&2
  echo "sound_server.sh: the test wrote the lines above to its error output, which must stay empty" >&2
  ((status)) || status=1
fi
exit $status

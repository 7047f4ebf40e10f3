#!/usr/bin/env bash
# Walks a clerk's day through the program by keys with the Orca screen reader running, and
# writes what Orca spoke after each step as a Markdown transcript (default:
# docs/orca-transcript.ru.md). Orca runs under Xvfb on a private accessibility bus with its
# debug log; speech-dispatcher speaks through espeak-ng into ALSA's null device, so nothing
# is heard. Not part of CI: it takes about seven minutes and needs Orca installed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/orca-transcript.ru.md}

source scripts/private-desktop.sh

echo "-- a window manager, which gives the keyboard to the window that opens"
start openbox --sm-disable
sleep 1

echo "-- speech-dispatcher into ALSA's null device"
mkdir -p "$XDG_CONFIG_HOME"
cp -r /etc/speech-dispatcher "$XDG_CONFIG_HOME/"
cat >>"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
AudioOutputMethod "alsa"
AudioALSADevice "null"
DefaultModule espeak-ng
DefaultLanguage "ru"
LogDir "$work"
CONF

echo "-- Orca, with its debug log"
start orca --debug --debug-file="$work/orca.log"
orca_pid=${groups[-1]}
sleep 8

echo "-- the program, with the sample register"
start_program "$program"

sleep 5
/usr/bin/python3 tools/orca_walk.py walk "$work/steps.json"
kill -0 "$orvel_pid" 2>/dev/null && echo "note: the program was still running at the end"
# Orca writes its log whole only as it ends.
kill -TERM -- "-$orca_pid"
for ((tenths = 0; tenths < 100; tenths++)); do
    kill -0 "$orca_pid" 2>/dev/null || break
    sleep 0.1
done
/usr/bin/python3 tools/orca_walk.py transcript "$work/steps.json" "$work/orca.log" "$out"
cp "$work/orca.log" "${ORCA_LOG_COPY:-/dev/null}"
echo "transcript: $out"

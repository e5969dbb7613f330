#!/bin/sh
# Runs a command on an X server of its own. Xvfb takes a free display number itself and reports
# it (-displayfd), so runs started at the same time never race for one, as probing for a free
# number does. Usage: own-display.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGS]
set -u
screen=$1
shift
dir=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" </dev/null >/dev/null \
  2>"$dir/xvfb.log" &
xvfb=$!
display=
for i in $(seq 1 300); do
  display=$(head -n 1 "$dir/display" 2>/dev/null)
  [ -n "$display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "own-display: Xvfb gave no display: $(cat "$dir/xvfb.log")" >&2
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
DISPLAY=:$display "$@"
rc=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$dir"
exit $rc

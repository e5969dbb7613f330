#!/usr/bin/env bash
# Shows the manager's main window on the demo of run.sh: runs the demo, stores the values of a
# second start (LastFile, ProgFile and today's update-check date), starts the manager on an X
# server of its own, waits past the splash, writes build/demo/manager.png, prints the database
# file the process holds open, ends it with SIGTERM and checks that it exits with 0.
#
#   bash scripts/show-manager.sh
set -euo pipefail

# shellcheck source=scripts/demo-common.sh
source "$(dirname "$0")/demo-common.sh"
shot=$demo/manager.png

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$root/scripts/run.sh"

export ZENVOLTA_REGISTRY_DIR=$demo/registry
demo_manager_settings

printf '\n== The manager on an X server of its own\n'
export LT_DIST=$dist LT_SHOT=$shot LT_DB=$db
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  "$LT_DIST/manager/manager" </dev/null &
  pid=$!
  xdotool search --sync --name "Zenvolta Lumitax Manager" >/dev/null
  sleep 3  # the splash closes 2000 ms after the load
  import -window root "$LT_SHOT"
  held=""
  for fd in /proc/$pid/fd/*; do
    target=$(readlink "$fd" || true)
    [ "$target" = "$(readlink -f "$LT_DB")" ] && held=$target
  done
  if [ -n "$held" ]; then echo "the manager holds $held"; else echo "the manager holds no database" >&2; fi
  kill -TERM "$pid"
  code=0
  wait "$pid" || code=$?
  echo "the manager ended with exit code $code"
  [ "$code" -eq 0 ] && [ -n "$held" ]
'
echo "wrote $shot"

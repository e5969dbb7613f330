#!/usr/bin/env bash
# Screenshots of the manager on the demo of run.sh, as a desktop shows it: an X server of its
# own with a window manager (openbox), at Qt scale factors 1, 1.25 and 1.5 and on X screens of
# 120 and 144 dpi, in English and Norwegian: the main window, the options dialog and the file
# dialog, into build/demo/screens/<case>-<window>.png.
#
#   bash scripts/run.sh && bash scripts/screens.sh [case ...]   (cases: en-1 no-1.5 en-dpi120 ...)
set -euo pipefail

# shellcheck source=scripts/demo-common.sh
source "$(dirname "$0")/demo-common.sh"
out=$demo/screens
mkdir -p "$out"
export ZENVOLTA_REGISTRY_DIR=$demo/registry
demo_manager_settings >/dev/null

cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(en-1 no-1 en-1.25 no-1.25 en-1.5 no-1.5 en-dpi120 no-dpi144)

shoot() {  # case
  local name=$1 lang=${1%%-*} scale=${1#*-} dpi=96 factor=1
  case $scale in dpi*) dpi=${scale#dpi} ;; *) factor=$scale ;; esac
  export LT_DIST=$dist LT_OUT=$out LT_CASE=$name LT_DPI=$dpi
  export LANG LC_ALL=
  [ "$lang" = no ] && LANG=nb_NO.UTF-8 || LANG=en_US.UTF-8
  env QT_SCALE_FACTOR="$factor" xvfb-run -a -s "-screen 0 1280x1024x24 -dpi $dpi" bash -c '
    set -euo pipefail
    [ -z "${LT_TRACE:-}" ] || set -x
    [ "$LT_DPI" = 96 ] || echo "Xft.dpi: $LT_DPI" | xrdb -merge
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 0.5
    shot() { sleep 1.2; import -window root "$LT_OUT/$LT_CASE-$1.png"; }
    key() { xdotool key --clearmodifiers "$@"; }
    "$LT_DIST/manager/manager" </dev/null >/dev/null 2>&1 &
    pid=$!
    win=$(timeout 60 xdotool search --sync --limit 1 --name "Zenvolta Lumitax Manager") ||
      { echo "screens: no manager window within 60 s" >&2; kill "$pid" "$wm" 2>/dev/null; exit 1; }
    sleep 3  # past the splash
    # The update information shows once per news file: its Close is the default button.
    for news in $(timeout 5 xdotool search --sync --name "Oppdateringsinformasjon" || true); do
      xdotool windowactivate --sync "$news" key Return 2>/dev/null || true
      sleep 0.5
    done
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    shot main
    key alt+f; sleep 0.5; key Return; shot file; key Escape; sleep 0.5
    key alt+t; sleep 0.5; key Up; key Return; shot options; key Escape; sleep 0.5
    kill -TERM "$pid"; wait "$pid" || true
    kill "$wm" 2>/dev/null || true
  '
  echo "wrote $out/$name-*.png"
}

for c in "${cases[@]}"; do shoot "$c"; done

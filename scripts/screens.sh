#!/usr/bin/env bash
# Screenshots of the manager on the demo of run.sh, as a desktop shows it: an X server of its
# own with a window manager (openbox) and a CUPS daemon of its own with a PDF printer, at Qt
# scale factors 1, 1.25 and 1.5 and on X screens of 120 and 144 dpi, in English and Norwegian:
# the main window, the unit window, the options dialog, the file dialog and the print dialog,
# into build/demo/screens/<case>-<window>.png. Every wait is bounded; a window that does not
# come or go ends the case with a message, and the other cases still run.
#
#   bash scripts/run.sh && bash scripts/screens.sh [case ...]
#   cases: en-1 no-1 en-1.25 no-1.25 en-1.5 no-1.5 en-dpi120 no-dpi120 en-dpi144 no-dpi144
set -euo pipefail

# shellcheck source=scripts/demo-common.sh
source "$(dirname "$0")/demo-common.sh"
out=$demo/screens
export ZENVOLTA_REGISTRY_DIR=$demo/registry

# ---- on the X server of the case ---------------------------------------------------------------

fail() {
  echo "screens: $LT_CASE: $* (the screen: $LT_OUT/$LT_CASE-failed.png)" >&2
  import -window root "$LT_OUT/$LT_CASE-failed.png" 2>/dev/null || true
  exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# The ids of the mapped windows whose name matches $1.
windows() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}
has_window() { [ -n "$(windows "$1")" ]; }
no_window() { [ -z "$(windows "$1")" ]; }

# The mapped top-level windows of the manager other than the main window, one id a line.
others() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null || true); do
    [ "$w" = "$main" ] || echo "$w"
  done
}
another_window() { [ -n "$(others)" ]; }
no_other_window() { [ -z "$(others)" ]; }

# The screen once two pictures 0.3 s apart are the same (animations and late paints have
# ended), within 10 s; written to $LT_OUT/$LT_CASE-$1.png.
shot() {
  local file=$LT_OUT/$LT_CASE-$1.png before=$work/before.png now=$work/now.png
  import -window root "$before"
  for _ in $(seq 1 33); do
    sleep 0.3
    import -window root "$now"
    [ "$(compare -metric AE "$before" "$now" null: 2>&1)" = 0 ] && break
    mv "$now" "$before"
  done
  mv "$now" "$file"
  echo "wrote $file"
}

key() { xdotool key --clearmodifiers --delay 200 "$@"; }

# True once the screen differs from the shot $1 (what was asked for has begun to show).
changed_from() {
  import -window root "$work/now-changed.png"
  [ "$(compare -metric AE "$LT_OUT/$LT_CASE-$1.png" "$work/now-changed.png" null: 2>&1)" != 0 ]
}

# The scale Qt draws the window of id $1 at: its client width against the $2 pixels it has at
# a scale of 1.
scale_of() {
  LC_ALL=C xwininfo -id "$1" | awk -v base="$2" '/^ *Width:/ { printf "%.4f", $NF / base }'
}

# Clicks at x, y (pixels at a scale of 1) of the window of id $1 drawn at scale $4. The place
# is xwininfo's: xdotool's adds the frame's offset twice for a window the window manager framed.
click_in() {
  local x y
  x=$(LC_ALL=C xwininfo -id "$1" | awk '/Absolute upper-left X/ { print $NF }')
  y=$(LC_ALL=C xwininfo -id "$1" | awk '/Absolute upper-left Y/ { print $NF }')
  xdotool mousemove "$(echo "$x $2 $4" | awk '{ printf "%d", $1 + $2 * $3 }')" \
    "$(echo "$y $3 $4" | awk '{ printf "%d", $1 + $2 * $3 }')"
  sleep 0.2
  xdotool click 1
}

# A dialog opened by the keys given: waits for it, shoots it as $1, closes it with Escape and
# waits until it is gone.
dialog() {
  local name=$1
  shift
  key "$@"
  wait_for 150 another_window || fail "no $name window after the keys $*"
  shot "$name"
  xdotool windowactivate --sync "$(others | head -n 1)" 2>/dev/null || true
  key Escape
  wait_for 100 no_other_window || fail "the $name window stays after Escape"
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  sleep 0.3
}

on_display() {
  local news scale
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  if [ "$LT_DPI" != 96 ]; then
    xrandr --dpi "$LT_DPI" >/dev/null 2>&1 || true
    echo "Xft.dpi: $LT_DPI" | xrdb -merge
  fi
  openbox >/dev/null 2>&1 &
  wm=$!
  wait_for 50 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || fail "openbox does not run"
  "$LT_DIST/manager/manager" </dev/null >"$work/manager.out" 2>&1 &
  pid=$!
  trap 'kill "$pid" "$wm" 2>/dev/null; rm -rf "$work"' EXIT
  wait_for 600 has_window '^Zenvolta Lumitax Manager' || fail "no main window within 60 s"
  main=$(windows '^Zenvolta Lumitax Manager' | head -n 1)

  # The splash shows the news window two seconds after the load (its stored date is cleared
  # before each case). Its Lukk button is clicked, as the box swallows the keys.
  wait_for 300 has_window '^Oppdateringsinformasjon$' || fail "no news window within 30 s"
  news=$(windows '^Oppdateringsinformasjon$' | head -n 1)
  scale=$(scale_of "$news" 600)
  sleep 0.5
  click_in "$news" 547 409 "$scale"
  wait_for 100 no_window '^Oppdateringsinformasjon$' || fail "the news window stays open"
  wait_for 50 no_other_window || fail "a window other than the main window stays open"
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  shot main

  # The unit window of the demo's unit, through the fast-seek box of the toolbar (drawn at the
  # news window's scale).
  click_in "$main" 380 40 "$scale"
  key ctrl+a
  xdotool type --delay 30 "$LT_UNIT"
  key Return
  wait_for 100 changed_from main || fail "no unit window after the fast seek of $LT_UNIT"
  shot unit
  dialog print ctrl+p

  # The menus through F10, which works in both languages: File's first item is Open, and the
  # last item of Tools (the menu left of Help) the options.
  dialog file F10 Return Return
  dialog options F10 Left Left Return Up Return
  kill -TERM "$pid"
  wait_for 100 eval '! kill -0 "$pid" 2>/dev/null' || fail "the manager did not end"
}

if [ "${1:-}" = --on-display ]; then
  on_display
  exit
fi

# ---- the cases ---------------------------------------------------------------------------------

[ -x "$dist/manager/manager" ] && [ -f "$db" ] || {
  echo "screens: no demo; run scripts/run.sh first" >&2
  exit 1
}
mkdir -p "$out"
demo_manager_settings >/dev/null
unit=$(sqlite3 "$db" 'SELECT "Datamaskinnavn" FROM "Tabell1" ORDER BY "ID" LIMIT 1')
[ -n "$unit" ] || {
  echo "screens: the demo database holds no unit" >&2
  exit 1
}

# A CUPS daemon of the script's own with the PDF printer, reached by a socket file only.
cups=$(mktemp -d)
cleanup() {
  [ -z "${cupsd:-}" ] || kill "$cupsd" 2>/dev/null || true
  [ -z "${cupsd:-}" ] || wait "$cupsd" 2>/dev/null || true
  rm -rf "$cups"
}
trap cleanup EXIT
mkdir -p "$cups"/{etc,spool,cache,state,log,tmp}
chmod 755 "$cups"
chmod 1777 "$cups/tmp"
printf 'Listen %s/cups.sock\nBrowsing No\nDefaultAuthType None\nWebInterface No\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n' \
  "$cups" >"$cups/etc/cupsd.conf"
printf 'ServerRoot %s/etc\nRequestRoot %s/spool\nTempDir %s/tmp\nCacheDir %s/cache\nStateDir %s/state\nErrorLog %s/log/error_log\nAccessLog %s/log/access_log\nPageLog %s/log/page_log\nPrintcap %s/printcap\nFileDevice No\nSystemGroup root\n' \
  "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" >"$cups/etc/cups-files.conf"
cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" >"$cups/log/cupsd.out" 2>&1 &
cupsd=$!
export CUPS_SERVER=$cups/cups.sock
for _ in $(seq 1 100); do
  [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ] && break
  sleep 0.1
done
# (lpadmin warns that printer drivers are deprecated.)
lpadmin -p LtPdf -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>"$cups/lpadmin" &&
  lpadmin -d LtPdf 2>>"$cups/lpadmin" || {
  echo "screens: the CUPS daemon of the script took no PDF printer: $(cat "$cups/lpadmin")" >&2
  exit 1
}

cases=("$@")
[ ${#cases[@]} -gt 0 ] ||
  cases=(en-1 no-1 en-1.25 no-1.25 en-1.5 no-1.5 en-dpi120 no-dpi120 en-dpi144 no-dpi144)
failed=0
for c in "${cases[@]}"; do
  lang=${c%%-*} scale=${c#*-} dpi=96 factor=1
  case $scale in dpi*) dpi=${scale#dpi} ;; *) factor=$scale ;; esac
  rm -f "$out/$c"-*.png
  # The news window shows again when its stored date differs from the file's.
  "$dist/manager/lt_regset" user 'Software\Zenvolta\Manager' news ""
  [ "$lang" = no ] && LANG=nb_NO.UTF-8 || LANG=en_US.UTF-8
  if ! env LANG="$LANG" LC_ALL= LANGUAGE= QT_SCALE_FACTOR="$factor" \
    LT_DPI="$dpi" LT_CASE="$c" LT_OUT="$out" LT_DIST="$dist" LT_UNIT="$unit" \
    bash "$root/tests/support/own-display.sh" "1280x1024x24" \
    bash "$0" --on-display; then
    echo "screens: case $c failed" >&2
    failed=1
  fi
done
exit $failed

#!/bin/sh
# Runs the agent on the X display it is given, waits for the window named by the pattern,
# takes the screen and then ends the run as asked: "exit" clicks the viewer's Exit button,
# "close" asks its window to close, "wait" lets the program end by itself, "snmp" clicks the
# viewer's SNMP Info button, waits until the tree shows the 3Com badge (RGB 0, 140, 70), takes
# the screen again and closes the window. Prints the windows seen, the badge's pixels before and
# after the click and the agent's exit code.
# Usage: drive-viewer.sh exit|close|wait|snmp PATTERN PNG WM_CLOSE
#   env -i VAR=... AGENT [ARGS]   (the agent's command; DISPLAY is passed on to it)
set -u
mode=$1 pattern=$2 png=$3 wmclose=$4
shift 4
[ "$1" = env ] && [ "$2" = -i ] && shift 2 &&
  set -- env -i DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" "$@"
# The pixels of the 3Com badge's colour in a screenshot.
badge() {
  convert "$1" -fill black +opaque "rgb(0,140,70)" -fill white -opaque "rgb(0,140,70)" \
    -format "%[fx:round(mean*w*h)]" info:
}
start=$(date +%s%N)
"$@" &
pid=$!
w=
for i in $(seq 1 300); do
  w=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1)
  [ -n "$w" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$w" ]; then
  sleep 0.5
  echo "window: $(xdotool getwindowname "$w")"
  xdotool search --onlyvisible --name '^Lumitax$' >/dev/null 2>&1 && echo "start window visible"
  import -window root "$png"
  case $mode in
    exit)
      eval "$(xdotool getwindowgeometry --shell "$w")"
      # The Exit button: the strip at 120, 120 twips, the button at 1740 of it, 450 by 345.
      # The pointer comes to rest on the button first, as a hand's does.
      xdotool mousemove $((X + 8 + 116 + 15)) $((Y + 8 + 11))
      sleep 0.3
      xdotool click 1 ;;
    close) "$wmclose" "$w" ;;
    snmp)
      echo "badge before: $(badge "$png")"
      # The SNMP Info button: the strip's fifth, at 120, 3120 twips, 1695 by 375.
      xdotool mousemove --window "$w" 64 220
      sleep 0.3
      xdotool click 1
      n=0
      for i in $(seq 1 100); do
        sleep 0.2
        import -window root "$png"
        n=$(badge "$png")
        [ "${n:-0}" -gt 0 ] && break
        # A click that came while the window still settled is given again, as a hand would.
        [ $((i % 25)) = 0 ] && xdotool click 1 && echo "clicked again"
      done
      echo "badge after: $n"
      "$wmclose" "$w" ;;
  esac
fi
for i in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  # Without a window manager Qt now and then passes over a close request, and a loaded machine
  # over a click that comes while the window still settles; the close button or the Exit
  # button is pressed again every 3 s, as a hand would.
  [ "$mode" != exit ] && [ "$mode" != wait ] && [ $((i % 30)) = 0 ] && "$wmclose" "$w" &&
    echo "closed again"
  [ "$mode" = exit ] && [ $((i % 30)) = 0 ] && xdotool click 1 && echo "clicked again"
  sleep 0.1
done
kill "$pid" 2>/dev/null && echo "still running"
wait "$pid"
echo "rc=$?"
echo "ms=$((($(date +%s%N) - start) / 1000000))"

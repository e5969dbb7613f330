#!/usr/bin/env bash
# A walk of the whole suite on a fresh demo database: the agent on this PC (into the share, to a
# text report, and to a loopback stand-in of the server service), the import server, the
# discovery program over network namespaces of its own, the updater in check mode against a
# loopback update server, and the manager on an X server of its own, with a screenshot of each
# window it opens in build/demo/screens/<language>/. One line per step with its result; a step
# that fails says why and the walk goes on. Exits 1 when a step failed.
#
#   bash scripts/walk.sh                       (as root on a fresh Debian 12 machine)
#   LANG=nb_NO.UTF-8 bash scripts/walk.sh      (the same in Norwegian)
set -uo pipefail

# shellcheck source=scripts/demo-common.sh
source "$(dirname "$0")/demo-common.sh"
# The programs' windows go to the X servers of xvfb-run, never to the caller's display.
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

case ${LANG:-} in
  nb* | no* | nn*) language=nb ;;
  *) language=en ;;
esac
work=$demo/walk
screens=$demo/screens/$language
xscreen="-screen 0 1280x1024x24"
community=walk-ro
found_host=walkhost3
found_ip=10.77.0.3

# ---- reporting -----------------------------------------------------------------------------

failed=0
# A step's reason to fail (or to be skipped, with status 3), as the last line of its log.
why() {
  echo "$*" >&2
  exit 1
}
skip() {
  echo "$*" >&2
  exit 3
}
# Runs a step in a subshell, its output in a log of its own, and prints its result line. What the
# step starts in the background it ends itself (step_end, on its way out).
step() {
  local name=$1 log code
  shift
  log=$work/logs/$(printf '%s' "$name" | tr -c 'A-Za-z0-9' '-').log
  (
    trap step_end EXIT
    "$@"
  ) >"$log" 2>&1
  code=$?
  if [ $code -eq 0 ]; then
    printf '%s: ok\n' "$name"
  elif [ $code -eq 3 ]; then
    printf '%s: skipped: %s\n' "$name" "$(grep -v '^[[:space:]]*$' "$log" | tail -n 1)"
    echo "$name" >>"$work/skipped"
  else
    printf '%s: FAILED: %s (see %s)\n' "$name" "$(grep -v '^[[:space:]]*$' "$log" | tail -n 1)" \
      "${log#"$root"/}"
    failed=1
  fi
}

# Waits up to $1 tenths of a second for the command to succeed.
wait_for() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

ended() {
  ! kill -0 "$1" 2>/dev/null
}

# The program of pid $1 (named $2) ends within 20 s with exit code 0; else the step fails, with
# $3 as the reason when it did not end (it is killed then).
ends_well() {
  local pid=$1 what=$2 late=$3 code=0
  wait_for 200 ended "$pid" || {
    kill "$pid"
    why "$late"
  }
  wait "$pid" || code=$?
  [ $code -eq 0 ] || why "the $what ended with exit code $code"
}

# A free UDP port of the loopback.
free_udp_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# A registry value of the demo as text: the registry is an SQLite file of keys (a tree of rows,
# names also upper-cased) and their values.
reg_value() {
  local file=$ZENVOLTA_REGISTRY_DIR/$1.db key=${2^^} name=${3^^}
  key=${key//\'/\'\'} name=${name//\'/\'\'}
  sqlite3 "$file" "WITH RECURSIVE path(id, text) AS (
                     SELECT id, fold FROM keys WHERE parent = 1
                     UNION ALL SELECT k.id, path.text || '\\' || k.fold FROM keys k
                     JOIN path ON k.parent = path.id)
                   SELECT hex(v.data) FROM vals v JOIN path ON v.key = path.id
                   WHERE path.text = '$key' AND v.fold = '$name'" |
    sed 's/00$//; s/\(..\)/\\x\1/g' | xargs -0 printf '%b'
}

# ---- what a step starts in the background ---------------------------------------------------

background=() lab=""

lab_down() {
  local n
  if [ -n "$lab" ]; then
    for n in 2 3; do ip netns del "$lab-h$n" 2>/dev/null; done
    ip netns del "$lab" 2>/dev/null
    rm -rf "/etc/netns/$lab"
  fi
  lab=""
}

step_end() {
  local p
  for p in "${background[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  background=()
  lab_down
}

# ---- the steps ---------------------------------------------------------------------------------

setup_and_build() {
  bash "$root/scripts/setup.sh" || why "setup.sh failed"
  demo_build lumitax Intakvo manager Updalink discovery discovery_controls lt_regset \
    lt_empty_database lt_macvendor_db zvEventMsg zv_control1 zv_snmpbrowser zv_wmibrowser ||
    why "the build failed"
}

fresh_database() {
  rm -rf "$share" "$demo/registry" "$demo/events.log" "$screens"
  demo_environment
  mkdir -p "$screens"
  demo_database || why "the demo database could not be made"
}

# The computer the text report names (in English or Norwegian), and the database's first unit,
# this PC's.
report_name() {
  tr -d '\r' <"$work/report.txt" 2>/dev/null |
    sed -En 's/^(Computername|Datamaskinnavn) \.*//p' | head -n 1
}
this_unit() {
  sqlite3 "$db" 'SELECT "Datamaskinnavn" FROM "Tabell1" ORDER BY "ID" LIMIT 1' 2>/dev/null
}

# The agent's runs are window-less, as a login script runs them.
agent() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 180 "$@" </dev/null
}

agent_into_share() {
  agent "$dist/agent/lumitax" "$share" || why "the agent ended with exit code $?"
  demo_age_dats || why "the agent wrote no DAT file into $share"
}

agent_text_report() {
  local report=$work/report.txt
  agent "$dist/agent/lumitax" "/TXT:$report" || why "the agent ended with exit code $?"
  [ -f "$report" ] || why "the agent wrote no $report"
  head -n 1 "$report" | grep -Eq '^(Report from|Utskrift fra) Lumitax v\. ' ||
    why "$report has no report header"
  [ -n "$(report_name)" ] || why "$report names no computer"
  echo "the report names the computer $(report_name)"
}

# The server service lies outside this system: its loopback stand-in answers the settings request
# and keeps the upload. The agent runs from a copy of its folder, since the settings it fetches
# are written beside it.
agent_to_server() {
  local dir=$work/agent-ip agent_port server_port
  rm -rf "$dir" && mkdir -p "$dir" && cp -a "$dist/agent/." "$dir/" || why "no copy of the agent"
  agent_port=$(free_udp_port) || why "no free UDP port"
  python3 "$root/scripts/server-standin.py" "$work/standin.port" "$work/uploads" "$agent_port" \
    120 &
  background+=($!)
  wait_for 50 test -s "$work/standin.port" || why "the server stand-in did not start"
  server_port=$(cat "$work/standin.port")
  agent env ZENVOLTA_AGENT_SERVER_PORT="$server_port" ZENVOLTA_AGENT_PORT="$agent_port" \
    "$dir/lumitax" /IP:127.0.0.1 || why "the agent ended with exit code $?"
  wait_for 50 grep -q '\.WNC@|' "$work/uploads" 2>/dev/null ||
    why "the stand-in on port $server_port received no upload"
  # The upload carries the packed record in base64, ending with the packer's mark.
  grep -a '\.WNC@|' "$work/uploads" | head -n 1 | sed 's/.*\.WNC@|//' | tr -d '|\n' |
    base64 -d 2>/dev/null | tail -c 7 | grep -q '##wnc##' || why "the upload is not a packed record"
  grep -q '^StartDelay=0' "$dir/LUMITAX.INI" || why "the agent did not store the fetched settings"
  echo "the stand-in on port $server_port received the upload; settings stored in $dir"
}

import_server() {
  demo_import || why "the import server run failed"
  sqlite3 -header -column "$db" \
    'SELECT "ID", "Datamaskinnavn" AS Name, "MAC", "IPAdr" AS IP, "OS" FROM "Tabell1"'
  local unit named
  unit=$(this_unit)
  [ -n "$unit" ] || why "no unit in the database"
  named=$(report_name)
  [ -z "$named" ] || [ "${unit,,}" = "${named,,}" ] ||
    why "the unit is $unit, the text report named $named"
}

# The lab: a scanner namespace with a bridge 10.77.0.1/24 and two hosts on it in namespaces of
# their own, .2 and .3 (snmpd); no link leads out of them and none has a default route.
lab_up() {
  local n h conf=$work/snmpd
  [ "$(id -u)" -eq 0 ] || skip "network namespaces need root"
  lab=lt-walk-$$
  if ! ip netns add "$lab" 2>"$work/netns.err"; then
    lab=""
    skip "network namespaces cannot be made here: $(head -n 1 "$work/netns.err")"
  fi
  ip -n "$lab" link set lo up && ip -n "$lab" link add br0 type bridge &&
    ip -n "$lab" addr add 10.77.0.1/24 dev br0 && ip -n "$lab" link set br0 up ||
    skip "no bridge can be made in a namespace"
  # ip netns exec lays these over the scanner's /etc files: the hosts have names, and the
  # resolver is an unassigned lab address, so no other name is looked up anywhere.
  mkdir -p "/etc/netns/$lab"
  printf '127.0.0.1 localhost\n10.77.0.2 walkhost2\n%s %s\n' "$found_ip" "$found_host" \
    >"/etc/netns/$lab/hosts"
  printf 'nameserver 10.77.0.5\noptions timeout:1 attempts:1\n' >"/etc/netns/$lab/resolv.conf"
  for n in 2 3; do
    h=$lab-h$n
    ip netns add "$h" && ip -n "$lab" link add "v$n" type veth peer name eth0 netns "$h" &&
      ip -n "$lab" link set "v$n" master br0 up &&
      ip -n "$h" link set eth0 address "02:00:0a:4d:00:0$n" &&
      ip -n "$h" addr add "10.77.0.$n/24" dev eth0 && ip -n "$h" link set eth0 up &&
      ip -n "$h" link set lo up || skip "the lab's host .$n cannot be made"
  done
  rm -rf "$conf" && mkdir -p "$conf/persist"
  cat >"$conf/snmpd.conf" <<EOF
[snmp] persistentDir $conf/persist
rocommunity $community default
sysName $found_host
sysLocation Lab rack 1
sysContact admin@example.test
sysServices 72
EOF
  MIBS='' MIBDIRS=/nonexistent SNMP_PERSISTENT_DIR=$conf/persist ip netns exec "$lab-h3" \
    snmpd -f -Lo -C -c "$conf/snmpd.conf" -p "$conf/snmpd.pid" "udp:$found_ip:161" \
    >"$conf/snmpd.log" 2>&1 &
  background+=($!)
  wait_for 50 test -s "$conf/snmpd.pid" || why "snmpd did not start: $(tail -n 1 "$conf/snmpd.log")"
}

discovery() {
  local code=0 record="Walk|0|00:00|||$community|0|0|10.77.0.2-10.77.0.3|0" row
  lab_up
  timeout 180 ip netns exec "$lab" "$dist/server/discovery" "$record" </dev/null || code=$?
  step_end
  [ $code -eq 0 ] || why "the discovery program ended with exit code $code"
  sqlite3 -header -column "$db" 'SELECT "ID", "Datamaskinnavn" AS Name, "MAC", "IPAdr" AS IP,
    "SNMPStat", "SNMPCommunity", length("SNMPData") AS SNMPData FROM "Tabell1" ORDER BY "ID"'
  row=$(sqlite3 "$db" "SELECT \"Datamaskinnavn\" || '|' || \"SNMPStat\" FROM \"Tabell1\"
                       WHERE \"IPAdr\" = '$found_ip'")
  [ -n "$row" ] || why "no unit for $found_ip in the database"
  [ "$row" = "$found_host|2" ] || why "the unit of $found_ip is $row, not $found_host with SNMP"
}

# The update server of the updater's tests, serving a list signed with a key of the walk's own
# that offers one file this PC lacks; the machine's settings name the server and the key.
update_server() {
  local site=$work/update sig list digest
  rm -rf "$site" && mkdir -p "$site/web/lists" "$site/web/update/files" || return 1
  openssl genpkey -algorithm ed25519 -out "$site/key.pem" 2>/dev/null &&
    openssl pkey -in "$site/key.pem" -pubout -out "$site/pub.pem" || why "no Ed25519 key"
  printf 'A note of the walk.\r\n' >"$site/web/update/files/walk-note.txt"
  digest=$(sha256sum "$site/web/update/files/walk-note.txt" | cut -c 1-64)
  list="-#-<BR>-#-<BR>-#-<BR>APPPATH#walk-note.txt#21#$digest#1.0.0.0#/files##Walk note<BR>"
  printf '%s' "$list" >"$site/body.bin"
  openssl pkeyutl -sign -rawin -inkey "$site/key.pem" -in "$site/body.bin" -out "$site/sig.bin" ||
    why "the list could not be signed"
  sig=$(openssl base64 -A -in "$site/sig.bin")
  printf '%sSIG#ED25519#%s' "$list" "$sig" >"$site/web/lists/ltx30"
  python3 "$root/tests/updater/update_server.py" "$site/web" "$site/port" &
  background+=($!)
  wait_for 50 test -s "$site/port" || why "the update server did not start"
  "$dist/manager/lt_regset" machine 'Software\Zenvolta\Updalink' UpdateHost \
    "127.0.0.1:$(cat "$site/port")" &&
    "$dist/manager/lt_regset" machine 'Software\Zenvolta\Updalink' UpdatePublicKey \
      "$(cat "$site/pub.pem")" || why "the updater's settings could not be written"
}

updater_check() {
  local yesterday
  update_server
  yesterday=$(date -d yesterday +%Y%m%d)
  "$dist/manager/lt_regset" user 'Software\Zenvolta\Updalink' 1 "$yesterday" ||
    why "the check date could not be written"
  # Its reason to fail is the last line it wrote.
  xvfb-run -a -s "$xscreen" bash "$0" --on-display updater_check_shown || exit 1
  grep -q '^GET /update/update.asp?swid=ltx30$' "$work/update/web/requests.log" ||
    why "the updater did not ask the update server for the list"
  [ "$(reg_value user 'Software\Zenvolta\Updalink' 1)" = "$(date +%Y%m%d)" ] ||
    why "the updater did not store today's check date"
}

# ---- on the X server of xvfb-run ---------------------------------------------------------------

# The window whose name matches, or nothing.
window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1
}
has_window() {
  [ -n "$(window "$1")" ]
}
no_window() {
  [ -z "$(window "$1")" ]
}
# Writes the screen (or one window) to screens/<name>.png; fails when it is the same picture as
# the one before, as then the action before it did nothing.
shot() {
  local file=$screens/$1.png last
  import -window "${2:-root}" "$file" || why "no screenshot $file"
  last=$(cat "$work/last-shot" 2>/dev/null)
  if [ -n "$last" ] && [ "$(compare -metric AE "$last" "$file" null: 2>&1)" = 0 ]; then
    why "the screen did not change"
  fi
  echo "$file" >"$work/last-shot"
  echo "wrote $file"
}
# True when the area (WxH+X+Y) of the screen shows more than a plain background.
drawn() {
  [ "$(import -window root -crop "$1" -format %k info: 2>/dev/null)" -gt 2 ] 2>/dev/null
}
click() {
  xdotool mousemove "$1" "$2" click 1
  sleep "${3:-0.5}"
}
# The program of pid $3 shows a window titled $2 within $1 tenths of a second; else it is killed
# and the step fails with $4 as the reason.
shows_window() {
  wait_for "$1" has_window "$2" || {
    kill "$3" 2>/dev/null
    why "$4"
  }
}

# Clicks at x, y of a window.
click_in() {
  # shellcheck disable=SC2034  # the eval sets them all
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3))
  sleep 0.3
  xdotool click 1
}

updater_check_shown() {
  local pid box
  "$dist/manager/Updalink" ltx30 CheckUpdates </dev/null &
  pid=$!
  # A list with a valid signature that offers a file: the question.
  shows_window 300 '^Zenvolta Updalink$' "$pid" \
    "no question of the updater: the list was not accepted"
  box=$(window '^Zenvolta Updalink$')
  sleep 0.5
  shot updater-check-question "$box" || true
  xdotool windowfocus --sync "$box" && xdotool key alt+n
  ends_well "$pid" updater "the updater did not end after No"
}

# The main window past its splash and its news window, with the unit tree: Root chosen and every
# group opened.
main_window() {
  local news
  wait_for 300 has_window '^Zenvolta Lumitax Manager' || why "no main window"
  sleep 3 # the splash closes 2000 ms after the load
  news=$(window '^Oppdateringsinformasjon$')
  if [ -n "$news" ]; then
    shot news "$news"
    click_in "$news" 547 409 # Lukk
    wait_for 50 no_window '^Oppdateringsinformasjon$' || why "the news window stays"
  fi
  click 238 117 # Root
  xdotool key asterisk
  sleep 1
  shot main-window
}

seek_unit() {
  click 380 40 0.2
  xdotool key ctrl+a
  xdotool type --delay 50 "$1"
  xdotool key Return
  sleep 2
}

unit_window() {
  [ -n "$this_pc" ] || why "no unit of this PC in the database"
  seek_unit "$this_pc"
  shot unit-window
}

snmp_pane() {
  [ -n "$discovered" ] || skip "no discovered host"
  seek_unit "$discovered"
  click 768 74      # the SNMP tab; its tree is filled from the stored walk
  wait_for 300 drawn 400x200+380+90 || why "the SNMP pane stays empty"
  click 472 149     # System MIB chosen and opened
  xdotool key Right
  sleep 1
  shot snmp-pane
}

os_chart() {
  click 40 950 1    # the Reports section
  click 97 311 3    # OS Report; the chart grows in
  shot os-chart
}

home_page() {
  click 79 257 2    # the navigation tree's Homepage
  shot home-page
}

agent_viewer() {
  local pid w
  timeout 180 "$dist/agent/lumitax" </dev/null &
  pid=$!
  shows_window 1200 '^Lumitax Agent [0-9]' "$pid" "no result viewer"
  w=$(window '^Lumitax Agent [0-9]')
  sleep 1
  shot agent-viewer "$w"
  # The Exit button of the toolbar strip.
  click_in "$w" 139 19
  ends_well "$pid" agent "the viewer did not end by its Exit button"
}

# Help, Updalink: the updater's window; the manager ends, and the updater's Cancel starts it
# again, as after an update.
updater_window() {
  local w again
  click 8 6 0.5
  xdotool key Left
  sleep 0.4
  xdotool key Down Down
  sleep 0.4
  xdotool key Return
  wait_for 200 has_window '^Zenvolta Updalink$' || why "no updater window"
  w=$(window '^Zenvolta Updalink$')
  sleep 1
  shot updater "$w"
  wait_for 100 ended "$manager_pid" || why "the manager did not end"
  click_in "$w" 412 309 # Avbryt
  wait_for 100 no_window '^Zenvolta Updalink$' || why "the updater did not end"
  if wait_for 100 has_window '^Zenvolta Lumitax Manager'; then
    again=$(xdotool getwindowpid "$(window '^Zenvolta Lumitax Manager')")
    kill -TERM "$again"
    wait_for 100 ended "$again" || why "the restarted manager did not end"
  fi
}

# The manager's windows, one step each; the manager runs from the first to the last.
manager_windows() {
  local code=0 w p
  "$dist/manager/manager" </dev/null >"$work/logs/manager.out" 2>&1 &
  manager_pid=$!
  step "5 manager: main window with the unit tree" main_window
  step "5 manager: unit window of this PC ($this_pc)" unit_window
  step "5 manager: SNMP pane of the discovered host (${discovered:-none})" snmp_pane
  step "5 manager: OS chart" os_chart
  step "5 manager: home page" home_page
  step "5 agent: result viewer" agent_viewer
  step "5 manager: updater" updater_window
  if kill -0 "$manager_pid" 2>/dev/null; then
    kill -TERM "$manager_pid"
    wait "$manager_pid"
  else
    wait "$manager_pid" || code=$?
    [ $code -eq 0 ] || echo "5 manager: FAILED: it ended with exit code $code"
    [ $code -eq 0 ] || failed=1
  fi
  # Whatever still shows a window on this X server was started by the walk.
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    p=$(xdotool getwindowpid "$w" 2>/dev/null) && kill "$p" 2>/dev/null && echo "ended $p"
  done
  return $failed
}

if [ "${1:-}" = --on-display ]; then
  # Inside xvfb-run: one function; its reason to fail is the last line it wrote.
  "$2"
  exit
fi

# ---- the walk ----------------------------------------------------------------------------------

rm -rf "$work" && mkdir -p "$work/logs" && mkdir -m 700 "$work/run"
demo_environment
# A runtime folder of the walk's own: the programs' instance locks are not those of the user's
# own runs.
export XDG_RUNTIME_DIR=$work/run
echo "The walk of the suite ($language), screenshots in ${screens#"$root"/}"
step "0 setup and build" setup_and_build
step "0 fresh demo database" fresh_database
step "1 agent into the share" agent_into_share
step '1 agent "/TXT:"' agent_text_report
step '1 agent "/IP:" to the server stand-in' agent_to_server
step "2 import server" import_server
this_pc=$(this_unit) discovered=""
step "3 discovery over network namespaces" discovery
sqlite3 "$db" "SELECT 1 FROM \"Tabell1\" WHERE \"IPAdr\" = '$found_ip'" 2>/dev/null | grep -q 1 &&
  discovered=$found_host
step "4 updater in check mode" updater_check
demo_manager_settings >/dev/null
export this_pc discovered failed
xvfb-run -a -s "$xscreen" bash "$0" --on-display manager_windows || failed=1
skipped=$(cat "$work/skipped" 2>/dev/null | wc -l)
if [ $failed -ne 0 ]; then
  echo "walk: a step failed"
elif [ "$skipped" -gt 0 ]; then
  echo "walk: every step ok but $skipped skipped"
else
  echo "walk: every step ok"
fi
exit $failed

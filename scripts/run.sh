#!/usr/bin/env bash
# The main road on this PC: sets up and builds the suite, makes a demo share folder with a fresh
# inventory database, runs the agent into the share, runs the import server and shows the unit
# it imported. Run it again and the same unit is updated, not added.
#
#   bash scripts/run.sh            (as root on a fresh Debian 12 machine)
#
# LT_BUILD_DIR (default build) and LT_DEMO_DIR (default <build>/demo) move the folders.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${LT_BUILD_DIR:-$root/build}
demo=${LT_DEMO_DIR:-$build/demo}
share=$demo/share
db=$share/Lumitax.mdb

step() { printf '\n== %s\n' "$*"; }
fail() { printf 'run: %s\n' "$*" >&2; exit 1; }

step "Setting up the Debian packages"
bash "$root/scripts/setup.sh"

step "Building"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target Intakvo manager zvEventMsg lt_empty_database lt_macvendor_db \
  lt_regset
dist=$build/dist
if ! cmake --build "$build" --target lumitax; then
  fail "the agent program (lumitax) does not build yet, so there is no DAT file to import"
fi
[ -x "$dist/agent/lumitax" ] || fail "the agent program $dist/agent/lumitax is missing"

# The demo keeps its settings and events in its own folder, not in the machine's.
export ZENVOLTA_REGISTRY_DIR=$demo/registry
export ZENVOLTA_EVENTLOG_FILE=$demo/events.log
mkdir -p "$share" "$ZENVOLTA_REGISTRY_DIR"

step "Demo database $db"
if [ ! -f "$db" ]; then
  cp "$dist/manager/Lumitax.mdb" "$db"
  echo "a copy of the supplied empty database"
fi
"$dist/manager/lt_regset" machine 'Software\Zenvolta\Manager\ImportServer' DBFile "$db"
"$dist/manager/lt_regset" machine 'Software\Zenvolta\Manager\ImportServer' LogLevel -d 2
"$dist/manager/manager" /dbCheck </dev/null
echo "brought to the current schema by: manager /dbCheck"

step "Agent run on this PC into $share"
"$dist/agent/lumitax" "$share" </dev/null || fail "the agent run failed (exit code $?)"
mapfile -t dats < <(find "$share" -maxdepth 1 -iname '*.dat')
[ ${#dats[@]} -gt 0 ] || fail "the agent wrote no DAT file into $share"
printf 'wrote %s\n' "${dats[@]##*/}"
# The import server leaves files younger than two minutes to their writer; date them back.
touch -d '-10 minutes' "${dats[@]}"

step "Import server run"
log=$dist/importserver/Intakvo.log
lines=0
[ -f "$log" ] && lines=$(wc -l <"$log")
"$dist/importserver/Intakvo"
tail -n +"$((lines + 1))" "$log" | tr -d '\r'
remaining=$(find "$share" -maxdepth 1 -iname '*.dat' | wc -l)
[ "$remaining" -eq 0 ] || fail "$remaining DAT file(s) were not imported; see $log"

step "The unit in the database"
sqlite3 -header -column "$db" \
  'SELECT "ID", "Datamaskinnavn" AS Name, "MAC", "IPAdr" AS IP, "OS", "UpdateStat",
          "ActiveState", "MacVendor" FROM "Tabell1" ORDER BY "ID"'

# The import keeps a mark that is already there; the demo plays the administrator who has seen
# the new unit and clears it, so that the next run shows UPDATED on the same row.
sqlite3 "$db" 'UPDATE "Tabell1" SET "UpdateStat" = NULL'

# shellcheck shell=bash
# The demo's folders and the steps that run.sh, show-manager.sh and walk.sh share. Sourced.
#
# LT_BUILD_DIR (default build) and LT_DEMO_DIR (default <build>/demo) move the folders.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LT_BUILD_DIR:-$root/build}
demo=${LT_DEMO_DIR:-$build/demo}
share=$demo/share
db=$share/Lumitax.mdb
dist=$build/dist

# Builds the targets given into build/.
demo_build() {
  cmake -S "$root" -B "$build" -G Ninja >/dev/null && cmake --build "$build" --target "$@"
}

# The demo keeps its settings and events in its own folder, not in the machine's.
demo_environment() {
  export ZENVOLTA_REGISTRY_DIR=$demo/registry
  export ZENVOLTA_EVENTLOG_FILE=$demo/events.log
  mkdir -p "$share" "$ZENVOLTA_REGISTRY_DIR"
}

# A copy of the supplied empty database when the share has none, named as the import server's
# database and brought to the current schema.
demo_database() {
  if [ ! -f "$db" ]; then
    cp "$dist/manager/Lumitax.mdb" "$db" || return 1
    echo "a copy of the supplied empty database"
  fi
  "$dist/manager/lt_regset" machine 'Software\Zenvolta\Manager\ImportServer' DBFile "$db" &&
    "$dist/manager/lt_regset" machine 'Software\Zenvolta\Manager\ImportServer' LogLevel -d 2 &&
    "$dist/manager/manager" /dbCheck </dev/null || return 1
  echo "brought to the current schema by: manager /dbCheck"
}

# Dates the share's DAT files back: the import server leaves files younger than two minutes to
# their writer. Fails when there are none.
demo_age_dats() {
  local dats
  mapfile -t dats < <(find "$share" -maxdepth 1 -iname '*.dat')
  [ ${#dats[@]} -gt 0 ] || return 1
  printf 'wrote %s\n' "${dats[@]##*/}"
  touch -d '-10 minutes' "${dats[@]}"
}

# Runs the import server and prints the lines it logged; fails when a DAT file is left.
demo_import() {
  local log=$dist/importserver/Intakvo.log lines=0 remaining
  [ -f "$log" ] && lines=$(wc -l <"$log")
  "$dist/importserver/Intakvo" || return 1
  tail -n +"$((lines + 1))" "$log" | tr -d '\r'
  remaining=$(find "$share" -maxdepth 1 -iname '*.dat' | wc -l)
  if [ "$remaining" -ne 0 ]; then
    echo "$remaining DAT file(s) were not imported; see $log" >&2
    return 1
  fi
}

# What a second start of the manager finds: the demo database as the last one, the program's
# path, and today's update check done.
demo_manager_settings() {
  local regset=$dist/manager/lt_regset
  "$regset" user 'Software\Zenvolta\manager' LastFile "$db" &&
    "$regset" user 'Software\Zenvolta\manager' ProgFile \
      "$(echo "$dist/manager/manager.EXE" | tr a-z A-Z)" &&
    "$regset" user 'Software\Zenvolta\Updalink' 1 "$(date +%Y%m%d)"
}

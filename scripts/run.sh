#!/usr/bin/env bash
# The main road on this PC: sets up and builds the suite, makes a demo share folder with a fresh
# inventory database, runs the agent into the share, runs the import server and shows the unit
# it imported. Run it again and the same unit is updated, not added.
#
#   bash scripts/run.sh            (as root on a fresh Debian 12 machine)
#
# LT_BUILD_DIR (default build) and LT_DEMO_DIR (default <build>/demo) move the folders.
set -euo pipefail

# shellcheck source=scripts/demo-common.sh
source "$(dirname "$0")/demo-common.sh"

step() { printf '\n== %s\n' "$*"; }
fail() { printf 'run: %s\n' "$*" >&2; exit 1; }

step "Setting up the Debian packages"
bash "$root/scripts/setup.sh"

step "Building"
demo_build Intakvo manager zvEventMsg lt_empty_database lt_macvendor_db lt_regset
if ! cmake --build "$build" --target lumitax; then
  fail "the agent program (lumitax) does not build yet, so there is no DAT file to import"
fi
[ -x "$dist/agent/lumitax" ] || fail "the agent program $dist/agent/lumitax is missing"

demo_environment

step "Demo database $db"
demo_database || fail "the demo database could not be made"

step "Agent run on this PC into $share"
"$dist/agent/lumitax" "$share" </dev/null || fail "the agent run failed (exit code $?)"
demo_age_dats || fail "the agent wrote no DAT file into $share"

step "Import server run"
demo_import || fail "the import server run failed"

step "The unit in the database"
sqlite3 -header -column "$db" \
  'SELECT "ID", "Datamaskinnavn" AS Name, "MAC", "IPAdr" AS IP, "OS", "UpdateStat",
          "ActiveState", "MacVendor" FROM "Tabell1" ORDER BY "ID"'

# The import keeps a mark that is already there; the demo plays the administrator who has seen
# the new unit and clears it, so that the next run shows UPDATED on the same row.
sqlite3 "$db" 'UPDATE "Tabell1" SET "UpdateStat" = NULL'

#!/bin/sh
# A folder run of the built agent on this PC with one program definition (ProgName=lumitax),
# then the unit record's two software lists beside dpkg-query and apt-mark. Exit 0 when the
# installed programs are the same set and the agent's own file is listed; the differences
# otherwise. Usage: check-software-lists.sh BUILD_DIR [SHARE]
set -eu
build=$(cd "${1:?build folder}" && pwd)
share=${2:-/tmp/share}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$share" "$work/agent" "$work/temp"
rm -f "$share"/*.DAT
cp "$build/dist/agent/lumitax" "$work/agent/lumitax"
printf '[Options]\r\nStartDelay=0\r\n' > "$share/LUMITAX.INI"
printf '[General]\r\nSoftware1=Agent\r\n[Agent]\r\nProgName=lumitax\r\n' > "$share/SOFTINFO.INI"
env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C HOME="$work" TEMP="$work/temp" \
  XDG_RUNTIME_DIR="$work/temp" ZENVOLTA_REGISTRY_DIR="$work/registry" \
  "$work/agent/lumitax" "$share"
dat=$(ls "$share"/*.DAT | head -1)
"$build/tests/common/dat/lt_datdump" "$dat" > "$work/dump"

grep '^RegSoftWare	' "$work/dump" | cut -f2- | tr ';' '\n' | sed '/^$/d' |
  cut -d'|' -f1,2 | sort -u > "$work/agent.txt"
apt-mark showmanual | sort -u > "$work/manual"
dpkg-query -W -f '${db:Status-Abbrev}|${Priority}|${Package}|${binary:Package}|${Version}\n' |
  awk -F'|' 'NR == FNR { manual[$0] = 1; next }
             substr($1, 1, 2) != "ii" && substr($1, 1, 2) != "hi" { next }
             $2 == "required" || $2 == "important" { next }
             ($3 in manual) || ($4 in manual) { print $4 "|" $5 }' "$work/manual" - |
  sort -u > "$work/dpkg.txt"
status=0
if ! diff -u "$work/dpkg.txt" "$work/agent.txt"; then status=1; fi
echo "installed programs: $(wc -l < "$work/agent.txt") in the agent's list, $(wc -l < "$work/dpkg.txt") by dpkg-query"

software=$(grep '^SoftWare	' "$work/dump" | cut -f2-)
echo "SoftWare: $software"
case "$software" in
  *";$work/agent/lumitax;"*" kB;"*) ;;
  *) echo "the agent's own file is not listed"; status=1 ;;
esac
exit $status

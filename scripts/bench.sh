#!/usr/bin/env bash
# Runs every benchmark program of bench/ once, one after the other, and prints one table of
# each benchmark beside its peer of the same run. Each program's output is kept in
# build/bench-results/<name>.txt (and <name>.json for the Google Benchmark programs).
#   BUILD         the build folder holding bench/ (default build)
#   BENCH_CPUS    pins every program to these CPUs through taskset (e.g. 4-7)
#   BENCH_BUDGET  seconds the whole run may take (default 1500); programs left over are skipped
#   BENCH_OUT     the folder of the outputs (default <BUILD>/bench-results)
#   BENCH_ONLY    runs only the programs named (space-separated), for a check of one row
#   BENCH_REPORT  1: runs nothing, prints the table of the outputs already there
# The ratio is our time over the peer's everywhere, so that lower is better; the target column
# says the same bound in that sense. A program that fails or whose peer is missing gets
# "failed: why" in its rows, and the run goes on.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
bin=$build/bench
out=${BENCH_OUT:-$build/bench-results}
mkdir -p "$out"
budget=${BENCH_BUDGET:-1500}
start=$SECONDS

pin=()
if [ -n "${BENCH_CPUS:-}" ]; then pin=(taskset -c "$BENCH_CPUS"); fi
# The same number format whatever the caller's language (Qt takes the locale from the
# environment, printf then follows it).
export LC_ALL=C.UTF-8 LANG=C.UTF-8
# The layer's AddNew commits each row alone, as plain SQLite's peer does: the per-row ratio is the
# same at 2 000 rows, and 10 000 commits on a busy disk take minutes a side.
export JET_BENCH_ADDS=${JET_BENCH_ADDS:-2000}

# missing PEER...: the first peer of a bench that is not installed, or nothing.
missing() {
  local p
  for p in "$@"; do
    case $p in
      reportlab) /usr/bin/python3 -c 'import reportlab' 2>/dev/null || { echo "python3-reportlab"; return; } ;;
      snmpsim-data)
        [ -f /usr/share/doc/snmpsim/examples/data/cisco_16_switch.snmprec.gz ] ||
          { echo "snmpsim (its recordings)"; return; } ;;
      *) command -v "$p" >/dev/null 2>&1 || { echo "$p"; return; } ;;
    esac
  done
}

# run NAME TIMEOUT KIND PEERS ARGS...: one program. KIND is gbench (JSON out), text (its own
# report) or xvfb (gbench on a virtual display).
run() {
  local name=$1 limit=$2 kind=$3 peers=$4
  shift 4
  local exe=$bin/$name status=$out/$name.status
  [ "${BENCH_REPORT:-}" = 1 ] && return
  rm -f "$out/$name.txt" "$out/$name.json" "$status"
  if [ -n "${BENCH_ONLY:-}" ] && [[ " $BENCH_ONLY " != *" $name "* ]]; then
    return
  fi
  local left=$((budget - (SECONDS - start)))
  if [ ! -x "$exe" ]; then
    echo "failed: not built ($exe)" >"$status"
  elif [ -n "$(missing $peers)" ]; then
    echo "failed: peer $(missing $peers) is not installed (scripts/setup.sh)" >"$status"
  elif [ "$left" -le 10 ]; then
    echo "failed: skipped, the run's time budget of ${budget}s was spent" >"$status"
  else
    [ "$limit" -gt "$left" ] && limit=$left
    local cmd=("$exe" "$@")
    if [ "$kind" != text ]; then
      cmd+=("--benchmark_out=$out/$name.json" "--benchmark_out_format=json")
    fi
    # A temporary folder of its own: several benches make files of fixed names there, which
    # would meet another run's, and not all of them delete theirs.
    local tmp
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/lt-bench.XXXXXX")
    local envs=(env -u DISPLAY QT_QPA_PLATFORM=offscreen TMPDIR="$tmp")
    if [ "$kind" = xvfb ]; then
      envs=(env -u QT_QPA_PLATFORM TMPDIR="$tmp" xvfb-run -a -s "-screen 0 1280x1024x24")
    fi
    printf '%-24s ' "$name"
    local t0=$SECONDS rc
    timeout -k 10 "$limit" "${pin[@]}" "${envs[@]}" "${cmd[@]}" >"$out/$name.txt" 2>&1
    rc=$?
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      echo "failed: timed out after ${limit}s" >"$status"
    elif [ "$rc" -ne 0 ]; then
      echo "failed: exit $rc ($(grep -v '^\s*$' "$out/$name.txt" | tail -1 | cut -c1-80))" >"$status"
    else
      echo ok >"$status"
    fi
    rm -rf "$tmp"
    echo "$((SECONDS - t0))s $(cat "$status")"
  fi
}

# name, time bound in seconds, kind, peers the bench needs, arguments its issue asks for.
run bench_agent_run 300 gbench "fusioninventory-inventory"
run bench_scan_folder 120 gbench "find"
run bench_chart 120 gbench ""
run bench_colorpicker 120 xvfb "xvfb-run"
run bench_commands 180 gbench "sqlite3"
run bench_coollist 120 gbench ""
run bench_lzss 60 gbench ""
run bench_discovery 240 text "fping tshark sqlite3 ip"
run bench_discovery_scan 120 text "snmpd sqlite3 ip"
run bench_hookmenu 120 gbench ""
run bench_import 600 text "sqlite3" -r 5 5000 2000 20000
run bench_ini 60 gbench ""
run bench_jet 240 gbench ""
run bench_homepage 180 gbench "sqlite3"
run bench_swquery 180 gbench "sqlite3"
run bench_manager_tools 300 gbench "sqlite3"
run bench_zvtrace 60 gbench ""
run bench_unitquery 180 gbench "sqlite3"
run bench_unittree 240 gbench ""
run bench_units 180 gbench "sqlite3"
run bench_manager_listview 60 gbench ""
run bench_manager_start 180 xvfb "xvfb-run sqlitebrowser"
run bench_merge 180 text "sqlite3" 20000 9
run bench_unit_sheet 60 gbench "python3 reportlab"
run bench_rtf 120 gbench ""
run bench_smbios 120 gbench "dmidecode"
run bench_snmp 120 gbench "snmpd snmpwalk"
run bench_snmp_control 120 gbench "snmpd snmpwalk"
run bench_snmp_decode 180 gbench "snmptranslate snmpsim-data"
run bench_softtotal 180 text "sqlite3"
run bench_swcatalogue 180 text "sqlite3"
run bench_uicontrols 60 gbench ""
run bench_unitviews 60 gbench ""
run bench_download 120 text "curl python3" 20 200
run bench_progressbar 60 gbench ""
# The peers run as child processes, whose time the loop's CPU clock does not see: without a
# shorter minimum each case runs 10 to 100 times longer than it needs.
run bench_wmi 120 gbench "lshw dpkg-query edid-decode" --benchmark_min_time=0.1
echo "all programs: $((SECONDS - start))s"

python3 - "$out" <<'EOF'
import json, os, re, sys

out = sys.argv[1]
rows = []  # benchmark, our figure, peer, peer figure, ratio, target

def status(name):
    try:
        return open(os.path.join(out, name + ".status")).read().strip()
    except OSError:
        return None

def fmt_ms(ms):
    if ms is None:
        return "?"
    if ms >= 1000:
        return "%.2f s" % (ms / 1000)
    if ms >= 1:
        return "%.1f ms" % ms
    return "%.1f µs" % (ms * 1000)

def ratio(a, b):
    return "%.2f×" % (a / b) if a is not None and b else "?"

def text(name):
    try:
        return open(os.path.join(out, name + ".txt"), errors="replace").read()
    except OSError:
        return ""

# The runs of a Google Benchmark program: base name -> (ms, counters, error). The suffixes
# that do not name a case (iterations, manual or real time) are left off the name.
def gbench(name):
    runs = {}
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
    def base(n):
        return "/".join(p for p in n.split("/")
                        if not re.match(r"^(iterations:\d+|manual_time|real_time|min_time:.*)$", p))
    try:
        data = json.load(open(os.path.join(out, name + ".json")))
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            err = b.get("error_message") if b.get("error_occurred") else None
            ms = b["real_time"] * unit.get(b.get("time_unit", "ns"), 1e-6) if "real_time" in b else None
            runs[base(b["name"])] = (ms, b, err)
    except (OSError, ValueError, KeyError):
        # A program cut short leaves no whole JSON: its console lines still say what ran.
        for m in re.finditer(r"^(BM_\S+)\s+([\d.]+) (ns|us|ms|s)\s", text(name), re.M):
            runs[base(m.group(1))] = (float(m.group(2)) * unit[m.group(3)], {}, None)
    return runs

def fail(label, why, target):
    why = why[len("failed: "):] if why.startswith("failed: ") else why
    rows.append((label, "failed: " + why, "", "", "", target))

def pairs(name, spec):
    st = status(name)
    if st is None:
        return
    runs = gbench(name)
    for label, ours, peer_label, peer, target in spec:
        label = name + " " + label
        o = runs.get(ours)
        p = runs.get(peer) if peer else None
        if o is None or o[0] is None or (peer and (p is None or p[0] is None)):
            why = st if st != "ok" else "no result of " + (ours if o is None else peer)
            for r in (o, p):
                if r and r[2]:
                    why = r[2]
            fail(label, why, target)
            continue
        if o[2] or (p and p[2]):
            fail(label, o[2] or p[2], target)
            continue
        if peer:
            rows.append((label, fmt_ms(o[0]), peer_label, fmt_ms(p[0]), ratio(o[0], p[0]), target))
        else:
            rows.append((label, fmt_ms(o[0]), "—", "", "", target))

def custom(name, parse):
    st = status(name)
    if st is None:
        return
    found = parse(text(name))
    for label, ours, peer_label, theirs, r, target in found:
        label = name + " " + label
        if ours is None:
            fail(label, st if st != "ok" else "no such line in its output", target)
        else:
            rows.append((label, ours, peer_label, theirs, r, target))

def num(pattern, t, group=1):
    m = re.search(pattern, t, re.M)
    return float(m.group(group)) if m else None

# The agent prints the ratios of the same categories itself.
def agent(t):
    res = []
    runs = gbench("bench_agent_run")
    for what, ours, peer, tag in (
            ("same categories (SoftInfo=1)", "BM_LumitaxSameCategories",
             "BM_FusionInventorySameCategories", "same categories"),
            ("hardware categories (SoftInfo=0)", "BM_LumitaxDeviceCategories",
             "BM_FusionInventoryDeviceCategories", "hardware categories")):
        o, p = runs.get(ours), runs.get(peer)
        m = re.search(tag + r": agent/peer time ([\d.]+), peak memory ([\d.]+)", t)
        if not m or not o or not p:
            res.append((what + ", time", None, "", "", "", "≤ 0.2×"))
            res.append((what + ", peak memory", None, "", "", "", "≤ 0.3×"))
            continue
        mib = lambda r: "%.1f MiB" % r[1]["peak_rss_MiB"] if "peak_rss_MiB" in r[1] else ""
        res.append((what + ", time", fmt_ms(o[0]), "fusioninventory-inventory", fmt_ms(p[0]),
                    "%.3f×" % float(m.group(1)), "≤ 0.2×"))
        res.append((what + ", peak memory", mib(o), "fusioninventory-inventory", mib(p),
                    "%.3f×" % float(m.group(2)), "≤ 0.3×"))
    # The whole folder run's peak memory beside the peer's whole local inventory.
    o, p = runs.get("BM_LumitaxFolderRun"), runs.get("BM_FusionInventoryLocal")
    if o and p and "peak_rss_MiB" in o[1] and "peak_rss_MiB" in p[1]:
        res.append(("folder run, all categories, peak memory", "%.1f MiB" % o[1]["peak_rss_MiB"],
                    "fusioninventory-inventory", "%.1f MiB" % p[1]["peak_rss_MiB"],
                    ratio(o[1]["peak_rss_MiB"], p[1]["peak_rss_MiB"]), "≤ 0.3×"))
    else:
        res.append(("folder run, all categories, peak memory", None, "", "", "", "≤ 0.3×"))
    return res

st = status("bench_agent_run")
if st is not None:
    if st == "ok":
        custom("bench_agent_run", agent)
    else:
        fail("bench_agent_run same categories", st, "≤ 0.2× time, ≤ 0.3× memory")
    pairs("bench_agent_run", [("folder run, all categories", "BM_LumitaxFolderRun",
                               "fusioninventory-inventory", "BM_FusionInventoryLocal", "≤ 0.5×")])

pairs("bench_scan_folder", [("10 000 folders", "BM_ScanFolder", "find -xdev -iname",
                             "BM_FindXdevIname", "")])
pairs("bench_chart", [("DrawChart %d items theme %d" % (n, th), "BM_DrawChart/%d/%d" % (n, th),
                       "Qt Charts render", "BM_QtChartsBarRender/%d" % n, "≤ 1.5×")
                      for n in (20, 50) for th in (0, 1)] +
                     [("manager refresh", "BM_ManagerRefresh", "Qt Charts refresh",
                       "BM_QtChartsRefresh", "≤ 1.5×")])
pairs("bench_colorpicker", [
    ("ShowPicker to first paint", "BM_ShowPickerToFirstPaint", "QColorDialog",
     "BM_QColorDialogToFirstPaint", "≤ 1×"),
    ("tab switch, 4000 colours", "BM_PickerTabSwitch", "", None, "< 16 ms"),
    ("scroll step, 4000 colours", "BM_PickerScrollStep4000", "", None, "< 16 ms")])
pairs("bench_commands", [
    ("Delete record, 1 000 of 20 000", "BM_DeleteRecord_Commands", "sqlite3 shell",
     "BM_DeleteRecord_Sqlite3Shell", "≤ 10×"),
    ("type change, 1 000 of 20 000", "BM_TypeChange_Commands", "sqlite3 shell",
     "BM_TypeChange_Sqlite3Shell", "≤ 10×")])
pairs("bench_coollist", [
    ("Order 10 000", "BM_CoolListOrder", "QListWidget::sortItems", "BM_QListWidgetSort", "≤ 2×"),
    ("FindFirst missing", "BM_CoolListFindMissing", "QListWidget::findItems",
     "BM_QListWidgetFindMissing", "≤ 2×"),
    ("1000 wheel steps", "BM_CoolListWheel1000", "QListWidget scroll",
     "BM_QListWidgetScroll1000", "≤ 2×")])
pairs("bench_lzss", [
    ("DAT file 32 767 B", "BM_LzssDatFile", "gzip -1 (zlib)", "BM_Gzip1DatFile", ""),
    ("text 1 MB", "BM_LzssText1MB", "gzip -1 (zlib)", "BM_Gzip1Text1MB", "")])

def discovery(t):
    res = []
    o = num(r"^echo of 10\.77\.0\.1-254 in turn: ([\d.]+) s", t)
    p = num(r"^fping -c 1 in turn:\s+([\d.]+) s", t)
    skipped = re.search(r"^sweep: skipped \((.*)\)", t, re.M)
    if skipped:
        res.append(("echo of a /24 in turn", "skipped: " + skipped.group(1), "", "", "", "≤ 1.2×"))
    else:
        echoes = re.findall(r"(\d+) echoes on the bridge", t)
        note = " (%s / %s echoes)" % tuple(echoes[:2]) if len(echoes) >= 2 else ""
        res.append(("echo of a /24 in turn" + note, o and "%.3f s" % o, "fping -c 1 in turn",
                    p and "%.3f s" % p, ratio(o, p), "≤ 1.2×"))
    for units in (2000, 20000):
        m = re.search(r"^\s*%d units: lock held ([\d.]+) ms a save, sqlite3 shell ([\d.]+) ms "
                      r"\(([\d.]+)x\)" % units, t, re.M)
        res.append(("save into %d units" % units, m and m.group(1) + " ms", "sqlite3 shell",
                    m and m.group(2) + " ms", m and m.group(3) + "×", "≤ 3×, flat"))
    return res
custom("bench_discovery", discovery)

def discovery_scan(t):
    skipped = re.search(r"^scan of one SNMP host: (skipped.*|the program failed)", t, re.M)
    if skipped:
        return [("one SNMP host from the window", skipped.group(1), "", "", "", "≤ 2×")]
    w = num(r"^scan of one SNMP host .*: window ([\d.]+) s", t)
    p = num(r"^scan of one SNMP host .*discovery program ([\d.]+) s", t)
    return [("one SNMP host from the window", w and "%.3f s" % w, "discovery program",
             p and "%.3f s" % p, ratio(w, p), "≤ 2×")]
custom("bench_discovery_scan", discovery_scan)

pairs("bench_hookmenu", [
    ("pop-up to paint", "BM_MenuControlPopupToPaint", "QMenu", "BM_QMenuPopupToPaint", "≤ 2×"),
    ("hover move", "BM_MenuControlHoverMove", "QMenu", "BM_QMenuHoverMove", "≤ 2×")])

def imports(t):
    res = []
    perfile = {}
    for units in (2000, 20000):
        m = re.search(r"^%d\s+(\d+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+"
                      r"([\d.]+)\s+([\d.]+)" % units, t, re.M)
        if not m:
            res.append(("5 000 files into %s units" % format(units, ",").replace(",", " "), None, "", "", "", "none"))
            continue
        # Rates, so the time ratio is the shell's rate over ours (its own fraction is rounded).
        rate, shell = float(m.group(4)), float(m.group(7))
        perfile[units] = float(m.group(5))
        res.append(("5 000 files into %s units" % format(units, ",").replace(",", " "), "%.0f files/s" % rate,
                    "sqlite3 shell", "%.0f files/s" % shell,
                    ratio(shell, rate),
                    "none: the shell deletes no file; the bound is on the row beside insert + rm"))
    for units in (2000, 20000):
        m = re.search(r"^\s*%d units: import ([\d.]+) s beside sqlite3 insert ([\d.]+) s \+ rm "
                      r"([\d.]+) s: ([\d.]+)x" % units, t, re.M)
        label = "5 000 files into %s units, beside insert + rm (median run)" % format(units, ",").replace(",", " ")
        if not m:
            res.append((label, None, "", "", "", "≤ 1.3×"))
            continue
        res.append((label, m.group(1) + " s", "sqlite3 shell insert + rm",
                    "%s s + %s s" % (m.group(2), m.group(3)), m.group(4) + "×", "≤ 1.3×"))
    if len(perfile) == 2:
        res.append(("ms a file, 20 000 beside 2 000 units", "%.3f ms" % perfile[20000],
                    "the same at 2 000", "%.3f ms" % perfile[2000],
                    ratio(perfile[20000], perfile[2000]), "flat (≈ 1×)"))
    return res
custom("bench_import", imports)

pairs("bench_ini", [
    ("300 definitions, settled file", "BM_ProfileSettled", "QSettings (INI)", "BM_QSettingsIni", ""),
    ("300 definitions, fresh file", "BM_ProfileFresh", "QSettings (INI)", "BM_QSettingsIni", "")])
adds = os.environ.get("JET_BENCH_ADDS", "10000")
pairs("bench_jet", [
    ("open dynaset", "BM_OpenDynaset_Layer", "plain SQLite", "BM_OpenDynaset_Plain", "≤ 2×"),
    ("1 000 FindFirst", "BM_FindFirst1000_Layer", "plain SQLite", "BM_FindFirst1000_Plain", "≤ 2×"),
    ("scan of every field", "BM_ScanAllFields_Layer", "plain SQLite", "BM_ScanAllFields_Plain",
     "≤ 2×"),
    ("%s AddNew" % adds, "BM_AddNew10000_Layer", "plain SQLite", "BM_AddNew10000_Plain", "≤ 2×"),
    # The peer commits each row: the layer's one transaction has no like-for-like peer.
    ("%s AddNew, one transaction" % adds, "BM_AddNew10000_LayerOneTransaction", "", None,
     "reported"),
    ("copy by INSERT … SELECT", "BM_CopyTableInsertSelect_Layer", "", None, "")])
pairs("bench_homepage", [
    ("counts, 20 000 units", "BM_HomePageCounts", "sqlite3 shell", "BM_Sqlite3ShellCounts", "≤ 2×"),
    ("RefreshInfo all", "BM_RefreshInfo/0", "", None, ""),
    ("RefreshInfo Error", "BM_RefreshInfo/1", "", None, ""),
    ("SearchUnits \"a\" (no match)", "BM_SearchUnits/0", "sqlite3 LIKE", "BM_Sqlite3Like/0", "reported"),
    ("SearchUnits \"-1\" (a tenth)", "BM_SearchUnits/1", "sqlite3 LIKE", "BM_Sqlite3Like/1", "reported")])
pairs("bench_swquery", [
    ("Get Data, 3 programs", "BM_GetData", "sqlite3 shell", "BM_ShellGetData", "≤ 2×"),
    ("OS chart refresh", "BM_ChartRefresh", "sqlite3 shell", "BM_ShellChart", "≤ 2×")])
pairs("bench_manager_tools", [
    ("compact 200 MB", "BM_CompactDatabaseFile", "sqlite3 VACUUM INTO", "BM_Sqlite3VacuumInto",
     "≤ 1.5×"),
    ("verify 1 000 000 messages", "BM_VerifyOpenDatabase", "sqlite3 shell",
     "BM_Sqlite3ShellVerify", "≤ 3×")])
pairs("bench_zvtrace", [("tick, 2 000 pixels", "BM_TraceTick", "QPainter::drawPolyline",
                         "BM_QPainterPolylinePenPerSegment", "≤ 2×")])
pairs("bench_unitquery", [
    ("run, 20 000 units", "BM_RunUnitQuery", "sqlite3 shell (LEFT JOIN)", "BM_Sqlite3ShellJoin",
     "≤ 2×"),
    ("Get Data to first paint", "BM_GetDataToFirstPaint", "", None, ""),
    ("TSV export", "BM_ExportTsv", "", None, ""),
    ("duplicates, 50 000 units", "BM_Duplicates50000", "", None, "")])

def unittree(t):
    res = []
    c = {}
    for m in re.finditer(r"cold build, own process, (\w+)\s+([\d?]+) ms, peak ([\d.]+) MB", t):
        c[m.group(1)] = (m.group(2), float(m.group(3)))
    if "ours" in c and "plain" in c:
        o, p = c["ours"], c["plain"]
        r = ratio(float(o[0]), float(p[0])) if o[0] != "?" and p[0] != "?" else "?"
        res.append(("cold build, own process", o[0] + " ms", "QTreeWidget, plain query",
                    p[0] + " ms", r, "≤ 2×"))
        res.append(("cold build, peak memory", "%.0f MB" % o[1], "QTreeWidget, plain query",
                    "%.0f MB" % p[1], ratio(o[1], p[1]), "reported"))
    else:
        res.append(("cold build, own process", None, "", "", "", "≤ 2×"))
    return res
custom("bench_unittree", unittree)
pairs("bench_unittree", [
    ("LoadTreeView warm, 20 000 units", "BM_LoadTreeView", "QTreeWidget, plain query",
     "BM_PlainTreeWidget", "≤ 2×"),
    ("Refresh after 100 new", "BM_LoadTreeViewAfter100New", "QTreeWidget, plain query",
     "BM_PlainTreeWidgetAfter100New", "≤ 2×"),
    ("RefreshIcons, 0 changed", "BM_RefreshIcons/0", "plain query and set",
     "BM_PlainQueryAndSet/0", "≤ 2×"),
    ("RefreshIcons, 100 changed", "BM_RefreshIcons/100", "plain query and set",
     "BM_PlainQueryAndSet/100", "≤ 2×")])
pairs("bench_units", [
    ("ListUnits, 20 000 units", "BM_ListUnits", "QTreeWidget, plain query", "BM_PlainList", "≤ 2×"),
    ("stale Delete, 5 000", "BM_StaleCommand/0", "sqlite3, one transaction", "BM_PlainSqlite/0",
     "≤ 10×"),
    ("stale Move, 5 000", "BM_StaleCommand/1", "sqlite3, one transaction", "BM_PlainSqlite/1",
     "≤ 10×"),
    ("Find, 50 000 units", "BM_Find", "plain LIKE", "BM_PlainLike", "reported")])
pairs("bench_manager_listview", [
    ("SortListView 10 000, column %d" % c, "BM_SortListView/column:%d" % c,
     "QTreeWidget::sortItems", "BM_QTreeWidgetSortItems/column:%d" % c, "≤ 3×") for c in (1, 2, 3)])
pairs("bench_manager_start", [
    ("exec to main window mapped", "BM_ManagerStart_ToMainWindowMapped", "sqlitebrowser",
     "BM_SqlitebrowserOpen_ToMapped", "≤ 2×, < 2000 ms"),
    ("exec to end of load", "BM_ManagerStart_ToLoadEnd", "sqlitebrowser",
     "BM_SqlitebrowserOpen_ToMapped", ""),
    ("exec to main window mapped", "BM_ManagerStart_ToMainWindowMapped", "minimal Qt window",
     "BM_QtWindowPeerStart_ToMapped", "")])

def merge(t):
    o = num(r"^merge window\s+([\d.]+) s", t)
    p = num(r"^sqlite3 shell\s+([\d.]+) s", t)
    r = num(r"^ratio\s+([\d.]+) x", t)
    m = num(r"^paired median\s+([\d.]+) x", t)
    ratio = r and "%.2f×" % r
    if ratio and m:
        ratio += " (paired %.2f×)" % m
    return [("20 000 into 20 000 units", o and "%.3f s" % o, "sqlite3 ATTACH + INSERT … SELECT",
             p and "%.3f s" % p, ratio, "≤ 3×")]
custom("bench_merge", merge)

pairs("bench_unit_sheet", [("500 rows to PDF", "BM_UnitSheetPdf", "reportlab", "BM_ReportlabSheet",
                            "≤ 1.5×")])
pairs("bench_rtf", [
    ("200 KB note in and out", "BM_NoteRtfInOut", "QTextDocument HTML", "BM_NoteHtmlInOut",
     "≤ 1.5×"),
    ("status pane, 100 000 messages", "BM_StatusPane", "", None, "< 100 ms")])
pairs("bench_smbios", [
    ("64 KB table", "BM_DecodeTable", "dmidecode --from-dump", "BM_DmidecodeFromDump", ""),
    ("64 KB table and tree fill", "BM_DecodeTableAndFillTree", "dmidecode --from-dump",
     "BM_DmidecodeFromDump", "")])

# The walks time both sides in one loop; the program's own counters hold both and the ratio.
def counter_walk(name, label, run, target):
    st = status(name)
    if st is None:
        return
    r = gbench(name).get(run)
    if st != "ok" or not r or not r[1] or "ratio" not in r[1]:
        why = st if st != "ok" else (r[2] if r and r[2] else "no ratio in its output")
        fail(name + " " + label, why, target)
        return
    b = r[1]
    rows.append((name + " " + label, fmt_ms(b.get("ours_ms")), "snmpwalk -v1",
                 fmt_ms(b.get("snmpwalk_ms")), "%.2f×" % b["ratio"], target))

counter_walk("bench_snmp", "walk of MIB-2", "BM_WalkMib2BesideSnmpwalk", "≤ 1×")
pairs("bench_snmp", [("encode+decode, per message of 1 000 000", "BM_EncodeDecode", "", None, "")])
counter_walk("bench_snmp_control", "AddHost", "BM_AddHostBesideSnmpwalk", "≤ 1.2×")
pairs("bench_snmp_control", [
    ("GetDataFile, 5 000 nodes", "BM_GetDataFile5000", "", None, "< 100 ms"),
    ("OpenFile, 5 000 nodes", "BM_OpenFile5000", "", None, "< 100 ms")])
pairs("bench_snmp_decode", [
    ("3750 walk (51 008)", "BM_DecodeDeviceInfo/0", "longest-prefix lookup",
     "BM_LongestPrefixLookup/0", "≤ 10×"),
    ("grown Compaq walk (~5 000)", "BM_DecodeDeviceInfo/1", "longest-prefix lookup",
     "BM_LongestPrefixLookup/1", "≤ 10×"),
    ("3750 walk (51 008)", "BM_DecodeDeviceInfo/0", "snmptranslate -m ALL",
     "BM_SnmptranslateNames/0", ""),
    ("grown Compaq walk (~5 000)", "BM_DecodeDeviceInfo/1", "snmptranslate -m ALL",
     "BM_SnmptranslateNames/1", "")])

def sides(label):
    def parse(t):
        o = num(r"^(?:ours|catalogue):.* ([\d.]+) s$", t)
        p = num(r"^sqlite3 shell: ([\d.]+) s", t)
        om = num(r"^ours peak ([\d.]+) MB", t)
        pm = num(r"^sqlite3 shell peak ([\d.]+) MB", t)
        return [(label, o and "%.3f s" % o, "sqlite3 shell", p and "%.3f s" % p, ratio(o, p), "≤ 2×"),
                (label + ", peak memory", om and "%.0f MB" % om, "sqlite3 shell",
                 pm and "%.0f MB" % pm, ratio(om, pm), "reported")]
    return parse
custom("bench_softtotal", sides("10 definitions, 20 000 units"))
custom("bench_swcatalogue", sides("catalogue, 20 000 units"))

pairs("bench_uicontrols", [("hovered NavigationButton", "BM_RefreshHoveredNavigationButton",
                            "QPushButton::render (Fusion)", "BM_QPushButtonRenderFusion", "≤ 2×")])
pairs("bench_unitviews", [("ShowUnitHardware, 600 programs", "BM_ShowUnitHardware",
                           "Qt SQL + QTreeWidget", "BM_QtSqlTreeWidget", "≤ 2×, < 150 ms")])

def download(t):
    res = []
    for mb in (20, 200):
        m = re.search(r"^%d MB\s+DownloadToFile\s+([\d.]+)\s+(\d+).*\n\s+with bars\s+([\d.]+)\s+(\d+)"
                      r".*\n\s+curl\s+([\d.]+)\s+(\d+)" % mb, t, re.M)
        if not m:
            res.append(("%d MB" % mb, None, "", "", "", "≤ 2× (≥ 0.5× its throughput)"))
            continue
        ours, bars, curl = float(m.group(1)), float(m.group(3)), float(m.group(5))
        res.append(("%d MB (peak %s KB)" % (mb, m.group(2)), "%.1f MB/s" % ours,
                    "curl (peak %s KB)" % m.group(6), "%.1f MB/s" % curl, ratio(curl, ours),
                    "≤ 2× (≥ 0.5× its throughput)"))
        if mb == 20:
            res.append(("20 MB with both bars", "%.1f MB/s" % bars, "curl", "%.1f MB/s" % curl,
                        ratio(curl, bars), "reported"))
    return res
custom("bench_download", download)

pairs("bench_progressbar", [("Value set of the bar", "BM_UpdaterBarValue",
                             "QProgressBar setValue+repaint", "BM_QProgressBarValue", "≤ 2×")])

st = status("bench_wmi")
if st is not None:
    pairs("bench_wmi", [
        ("GetHostWMIInfo", "BM_GetHostWMIInfo", "lshw -short", "BM_LshwShort", "≤ 1×"),
        ("Connect, 44 categories", "BM_Connect", "lshw -json", "BM_LshwJson", "≤ 1×"),
        ("GetInstalledSoftware", "BM_GetInstalledSoftware", "dpkg-query -W", "BM_DpkgQuery", "≤ 1×")])
    # The six EDID fixtures summed, in-process and with a child process's start added.
    runs = gbench("bench_wmi")
    peer = [runs.get("BM_EdidDecode/%d" % i) for i in range(6)]
    for label, key in (("DecodeEDID, 6 fixtures", "BM_DecodeEDID"),
                       ("DecodeEDID + process start, 6 fixtures", "BM_DecodeEDIDProcess")):
        ours = [runs.get("%s/%d" % (key, i)) for i in range(6)]
        if all(r and r[0] is not None for r in ours + peer):
            o, p = sum(r[0] for r in ours), sum(r[0] for r in peer)
            rows.append(("bench_wmi " + label, fmt_ms(o), "edid-decode", fmt_ms(p), ratio(o, p),
                         "≤ 1×"))
        else:
            fail("bench_wmi " + label, st if st != "ok" else "no result of every fixture", "≤ 1×")

head = ("benchmark", "our figure", "peer", "peer figure", "ratio", "target")
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
line = lambda r: " | ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip()
print()
print(line(head))
print("-|-".join("-" * w for w in widths))
for r in rows:
    print(line(r))
EOF

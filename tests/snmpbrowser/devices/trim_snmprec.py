#!/usr/bin/env python3
"""Trims a recorded walk (snmprec lines OID|tag|value, gzip or plain) to the subtrees the
host query plan asks of one kind of device, and writes a fixture with a "#" line naming the
source. A walk taken with `snmpwalk -v1 -On -Ox` is first turned into snmprec lines with
--from-snmpwalk.

  trim_snmprec.py SOURCE KIND > KIND.snmprec
"""
import gzip
import re
import sys

SYSTEM = ["1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.4.0",
          "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.4.1.0"]
IFCOLS = ["1.3.6.1.2.1.2.2.1.%d." % c for c in range(2, 9)]

# Per kind: whole identifiers or subtree prefixes, and the interface indexes kept.
KINDS = {
    "cisco_3750": (SYSTEM + IFCOLS + [
        "1.3.6.1.2.1.25.2.2.0",
        "1.3.6.1.4.1.9.2.1.2.0", "1.3.6.1.4.1.9.2.1.3.0", "1.3.6.1.4.1.9.2.1.8.0",
        "1.3.6.1.4.1.9.3.6.", "1.3.6.1.4.1.9.9.25.1.1.1.2.",
        "1.3.6.1.4.1.9.9.10.1.1.2.1.2.", "1.3.6.1.4.1.9.9.10.1.1.2.1.7.",
        "1.3.6.1.4.1.9.9.10.1.1.2.1.8.",
        "1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.2.3.1.", "1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.5.3.1.",
        "1.3.6.1.4.1.9.5.1.2."], {"1", "11001"}),
    "windows_xp": (SYSTEM + IFCOLS + [
        "1.3.6.1.2.1.25.2.2.0", "1.3.6.1.2.1.25.3.2.1.2.", "1.3.6.1.2.1.25.3.2.1.3.",
        "1.3.6.1.4.1.77.1.2.3.1.1.6.83.101.114.118.101.114",
        "1.3.6.1.4.1.77.1.2.3.1.1.6.84.104.101.109.101.115",
        "1.3.6.1.4.1.77.1.2.3.1.1.9.69.118.101.110.116.32.76.111.103"], None),
    "hp_procurve": (SYSTEM, set()),
    "sun_blade": (SYSTEM, set()),
}

# Devices of the Windows host: a processor, a network adapter, the keyboard, the mouse and the
# printer port.
DEVICES = {"5", "6", "11", "12", "13"}


def lines(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="latin-1") as f:
        for line in f:
            yield line.rstrip("\n")


def keep(oid, kind):
    wanted, ifindexes = KINDS[kind]
    for w in wanted:
        if w.endswith("."):
            if not oid.startswith(w):
                continue
            rest = oid[len(w):]
            if w in IFCOLS and ifindexes is not None and rest not in ifindexes:
                continue
            if w.startswith("1.3.6.1.2.1.25.3.2.1.") and rest not in DEVICES:
                continue
            # Only the first few flash files and devices.
            if "9.9.10.1.1.4.2.1.1." in w and int(rest) > 4:
                continue
            return True
        elif oid == w:
            return True
    return False


def main():
    source, kind = sys.argv[1], sys.argv[2]
    print("# " + kind + ": trimmed from " + source.split("/")[-1])
    for line in lines(source):
        if not line or line.startswith("#"):
            continue
        oid = line.split("|", 1)[0]
        if keep(oid, kind):
            print(line)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The server service on loopback, as the agent's upload tests stand it in.

usage: server-standin.py PORTFILE UPLOADS AGENTPORT SECONDS

Binds a free UDP port of 127.0.0.1 and writes its number to PORTFILE. A settings request
("LTX@GETCFG") is answered with the settings reply, sent to AGENTPORT of the asker; every other
datagram is appended to UPLOADS, one a line. Ends after SECONDS, or when its parent ends.
"""

import os
import select
import socket
import sys
import time

REPLY = b"@LUMITAX@[Options]\r\nStartDelay=0\r\n@SOFTINFO@[General]\r\nScanInstSW=1"


def main():
    port_file, uploads, agent_port, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(
        sys.argv[4])
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    with open(port_file + ".tmp", "w", encoding="ascii") as f:
        f.write(str(s.getsockname()[1]))
    os.rename(port_file + ".tmp", port_file)
    parent = os.getppid()
    end = time.monotonic() + seconds
    while time.monotonic() < end and os.getppid() == parent:
        if not select.select([s], [], [], 0.2)[0]:
            continue
        data, sender = s.recvfrom(65536)
        if data == b"LTX@GETCFG":
            s.sendto(REPLY, (sender[0], agent_port))
            continue
        with open(uploads, "ab") as f:
            f.write(data + b"\n")


if __name__ == "__main__":
    main()

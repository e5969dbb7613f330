#!/usr/bin/env python3
"""The update web server of the updater's tests, on a free loopback port.

usage: update_server.py ROOT PORTFILE

Serves the files under ROOT; /update/update.asp?swid=CODE answers ROOT/lists/CODE. Each request
line goes to ROOT/requests.log. ROOT/faults.json (read on every request) maps a request path to
a fault: {"status": n}, {"redirect": url}, {"cut": n} (n bytes of the body, then the
connection closes), {"kill": n} (n bytes, then the server dies), {"stall": n} (n bytes, then
nothing more), {"slow": ms} (2048 bytes every ms milliseconds).
"""

import http.server
import json
import os
import shutil
import sys
import threading
import time
import urllib.parse

ROOT = os.path.realpath(sys.argv[1])


def load_faults():
    try:
        with open(os.path.join(ROOT, "faults.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        with open(os.path.join(ROOT, "requests.log"), "a", encoding="utf-8") as log:
            log.write("GET %s\n" % self.path)
        url = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(url.path)
        fault = load_faults().get(path, {})
        if "status" in fault:
            return self.answer(fault["status"], b"<html>error page</html>")
        if "redirect" in fault:
            self.send_response(302)
            self.send_header("Location", fault["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path == "/update/update.asp":
            swid = urllib.parse.parse_qs(url.query).get("swid", [""])[0]
            file = os.path.join(ROOT, "lists", os.path.basename(swid))
        else:
            file = os.path.realpath(os.path.join(ROOT, path.lstrip("/")))
            if not file.startswith(ROOT + os.sep):
                return self.answer(404, b"not found")
        try:
            f = open(file, "rb")
        except OSError:
            return self.answer(404, b"<html>not found</html>")
        with f:
            if "slow" in fault:
                return self.slow(f.read(), fault["slow"] / 1000.0)
            for kind in ("cut", "kill", "stall"):
                if kind in fault:
                    return self.partial(f.read(), fault[kind], kind)
            # Streamed, so that large files cost the server no memory.
            self.send_response(200)
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.end_headers()
            shutil.copyfileobj(f, self.wfile, 1 << 20)

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def slow(self, body, pause):
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        for at in range(0, len(body), 2048):
            self.wfile.write(body[at:at + 2048])
            self.wfile.flush()
            time.sleep(pause)

    def partial(self, body, count, kind):
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body[:count])
        self.wfile.flush()
        if kind == "kill":
            os._exit(1)
        if kind == "stall":
            time.sleep(60)
        self.close_connection = True


def end_with_parent():
    # A test that dies without stopping the server must not leave it holding the test's output.
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    threading.Thread(target=end_with_parent, daemon=True).start()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    tmp = sys.argv[2] + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, sys.argv[2])
    server.serve_forever()


if __name__ == "__main__":
    main()

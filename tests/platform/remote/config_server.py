#!/usr/bin/env python3
"""A remote-configuration server for tests, on 127.0.0.1 and a port the system picks.

Prints the port on its first line. Commands come as JSON lines on stdin; each is answered
with one line on stdout:
  {"status": 200, "body": "...", "body_hex": "...", "delay": 0.0, "headers": {...}}  -> "ok"
      sets the reply of GET /config (body_hex, when given, wins over body)
  {"count": true}  -> the number of GET /config requests so far
The server exits when stdin closes, so it never outlives the test that started it.
"""
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
reply = {"status": 200, "body": b"{}", "delay": 0.0, "headers": {}}
count = 0


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        global count
        if self.path != "/config":
            self.send_error(404)
            return
        with lock:
            count += 1
            r = dict(reply)
        if r["delay"] > 0:
            time.sleep(r["delay"])
        try:
            self.send_response(r["status"])
            for k, v in r["headers"].items():
                self.send_header(k, v)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(r["body"])))
            self.end_headers()
            self.wfile.write(r["body"])
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass


def main():
    global reply
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        cmd = json.loads(line)
        if cmd.get("count"):
            with lock:
                print(count, flush=True)
            continue
        body = cmd.get("body", "").encode("utf-8")
        if "body_hex" in cmd:
            body = bytes.fromhex(cmd["body_hex"])
        with lock:
            reply = {
                "status": int(cmd.get("status", 200)),
                "body": body,
                "delay": float(cmd.get("delay", 0)),
                "headers": cmd.get("headers", {}),
            }
        print("ok", flush=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A throwaway RFC 3161 time-stamp server on localhost, for the signing tests.

usage: timestamp_responder.py --config ts.cnf --port-file FILE

Answers every POST with the reply of `openssl ts -reply` to the request in
its body, signed as the config's default TSA section says. It listens on a
free port of 127.0.0.1 and writes that port number to --port-file once it
accepts requests. Runs until it is terminated.
"""

import argparse
import http.server
import os
import subprocess
import sys
import tempfile

# A time-stamp request is a hash and a few fields: a few hundred bytes.
MAX_REQUEST = 64 * 1024


class Responder(http.server.BaseHTTPRequestHandler):
    config = ""

    def do_POST(self):  # noqa: N802 (the name http.server calls)
        length = int(self.headers.get("Content-Length") or 0)
        if not 0 < length <= MAX_REQUEST:
            self.send_error(400, "a time-stamp request of 1 to 65536 bytes expected")
            return
        request = self.rfile.read(length)
        with tempfile.TemporaryDirectory() as work:
            query = os.path.join(work, "request.tsq")
            reply = os.path.join(work, "reply.tsr")
            with open(query, "wb") as file:
                file.write(request)
            result = subprocess.run(["openssl", "ts", "-reply", "-config", self.config, "-queryfile", query,
                                     "-out", reply], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
            if result.returncode != 0:
                sys.stderr.write(result.stdout.decode("utf-8", "replace"))
                self.send_error(500, "openssl ts -reply failed")
                return
            with open(reply, "rb") as file:
                body = file.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):  # noqa: A002 (http.server's signature)
        sys.stderr.write(f"time-stamp server: {format % args}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--config", required=True)
    parser.add_argument("--port-file", required=True)
    arguments = parser.parse_args()

    Responder.config = arguments.config
    server = http.server.HTTPServer(("127.0.0.1", 0), Responder)
    written = arguments.port_file + ".new"
    with open(written, "w", encoding="ascii") as file:
        file.write(f"{server.server_address[1]}\n")
    os.replace(written, arguments.port_file)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

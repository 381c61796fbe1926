#!/usr/bin/env python3
"""Serves the web version's site on 127.0.0.1, as a web server should: the
right type for each file (application/wasm, the manifest's), gzip where the
client takes it, and no caching by the browser's HTTP cache (the service
worker keeps the site for offline play, and learns of a new build at once).

    serve.py SITE_DIR [PORT]      (port 0 or none: a free one)

Also a module: Site(directory) serves from a thread of the caller's.
"""

import functools
import gzip
import http.server
import os
import sys
import threading

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".wasm": "application/wasm", ".css": "text/css; charset=utf-8",
         ".webmanifest": "application/manifest+json", ".png": "image/png",
         ".json": "application/json"}


class Handler(http.server.SimpleHTTPRequestHandler):
    # Extra response headers, such as a Content-Security-Policy.
    extra_headers = {}

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.send_file(head=False)

    def do_HEAD(self):
        self.send_file(head=True)

    def send_file(self, head):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        kind = TYPES.get(os.path.splitext(path)[1])
        try:
            with open(path, "rb") as f:
                body = f.read()
        except OSError:
            self.send_error(404, "Not found")
            return
        self.send_response(200)
        self.send_header("Content-Type", kind or "application/octet-stream")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        for name, value in self.extra_headers.items():
            self.send_header(name, value)
        if kind and "gzip" in self.headers.get("Accept-Encoding", "") and kind != "image/png":
            body = gzip.compress(body, 9, mtime=0)
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not head:
            self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that closes a connection it no longer needs (a reload,
        # the tab closed) is no error of the site's.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


def server(directory, port=0, headers=None):
    handler = type("SiteHandler", (Handler,), {"extra_headers": dict(headers or {})})
    httpd = Server(("127.0.0.1", port), functools.partial(handler, directory=directory))
    return httpd


class Site:
    """The site of DIRECTORY on a free port of 127.0.0.1, from a thread."""

    def __init__(self, directory, headers=None, port=0):
        self.server = server(directory, port, headers)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.port = self.server.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    httpd = server(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 0)
    print("ZAVRO Othello is at http://127.0.0.1:%d/ (Ctrl+C stops it)"
          % httpd.server_address[1], flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        httpd.server_close()


if __name__ == "__main__":
    main()

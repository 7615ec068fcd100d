#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 for a local look: python3 tools/web/serve.py build-web/site [PORT].

A file with a precompressed twin (FILE.br, FILE.gz) is sent as that twin when the browser accepts its encoding,
with Content-Encoding set and the type of the file itself; everything is revalidated on each visit (no-cache), and a
file the browser holds already is answered 304."""
import email.utils
import functools
import http.server
import os
import sys

ENCODINGS = ((".br", "br"), (".gz", "gzip"))


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".data": "application/octet-stream", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml"}

    def accepted(self):
        header = self.headers.get("Accept-Encoding", "")
        names = {part.split(";")[0].strip() for part in header.split(",")}
        refused = {part.split(";")[0].strip() for part in header.split(",") if part.replace(" ", "").endswith("q=0")}
        return names - refused

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isfile(path):
            accepted = self.accepted()
            for suffix, encoding in ENCODINGS:
                if encoding in accepted and os.path.isfile(path + suffix):
                    return self.send_encoded(path, path + suffix, encoding)
        return super().send_head()

    def send_encoded(self, path, twin, encoding):
        try:
            f = open(twin, "rb")
        except OSError:
            return super().send_head()
        stat = os.fstat(f.fileno())
        if self.unchanged_since(stat.st_mtime):
            f.close()
            self.send_response(304)
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
        self.end_headers()
        return f

    def unchanged_since(self, mtime):
        """True for a request that holds this file already: its If-Modified-Since is not older than the file."""
        since = self.headers.get("If-Modified-Since")
        if not since or "If-None-Match" in self.headers:
            return False
        try:
            when = email.utils.parsedate_to_datetime(since)
        except (TypeError, ValueError, IndexError, OverflowError):
            return False
        return when is not None and int(mtime) <= when.timestamp()

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def make_server(folder, port=0):
    """An HTTP server for `folder` on 127.0.0.1 (port 0: any free port)."""
    handler = functools.partial(SiteHandler, directory=folder)
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "build-web/site"
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    server = make_server(folder, port)
    print(f"flagfall web: serving {folder} on http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass

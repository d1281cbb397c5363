"""A web server on 127.0.0.1 that records every request it receives, for tests that check what the program
fetches (and, above all, what it must not fetch).

    with HttpRecorder(pages={"/page": b"<html>...</html>"}) as server:
        url = server.url("/page")
        ...
        assert server.requests == []
"""

import http.server
import threading


class HttpRecorder:
    def __init__(self, pages=None):
        self.pages = dict(pages or {})
        self.requests = []  # request paths, in the order they came
        self._lock = threading.Lock()
        recorder = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def _answer(self):
                with recorder._lock:
                    recorder.requests.append(self.path)
                body = recorder.pages.get(self.path.split("?")[0])
                self.send_response(200 if body is not None else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body or b"")))
                self.end_headers()
                if body and self.command != "HEAD":
                    self.wfile.write(body)

            do_GET = do_POST = do_HEAD = _answer

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)

    @property
    def port(self):
        return self._server.server_address[1]

    def url(self, path="/"):
        return f"http://127.0.0.1:{self.port}{path}"

    def received(self):
        with self._lock:
            return list(self.requests)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()
        return False

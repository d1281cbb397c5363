"""A stand-in for Facebook's login pages and Graph API on 127.0.0.1 over HTTPS, for end-to-end tests.

    with FakeFacebook(folder) as service:       # makes a test CA and a server certificate with openssl
        service.ca_file                        # the CA certificate (PEM) the client must trust
        service.host                           # "127.0.0.1:PORT": both the web host and the Graph host
        ...
        service.requests                       # every request: method, path, query, headers, body

The login dialog "/dialog/oauth/" checks its parameters and redirects (302) to the success page with a
short-lived token in the fragment (or, with auto_login False, shows a page that waits for the user). The
token exchange answers a long-lived token; "/me/feed" and "/me/photos" record what they receive and
accept the current long-lived tokens, or refuse every token with a Graph error while reject_tokens is set.
Only the Python standard library and the openssl program are used.
"""

import http.server
import json
import ssl
import subprocess
import threading
import urllib.parse
from pathlib import Path

APP_ID = "123456789012345"
APP_SECRET = "e2e0123456789abcdef0123456789ab"


def make_certificates(folder):
    """A test CA and a server certificate for 127.0.0.1 signed by it; returns (ca, cert, key) paths."""
    folder = Path(folder)
    ca_key, ca, key, csr, cert = (folder / n for n in ("ca.key", "ca.pem", "server.key", "server.csr", "server.pem"))
    ext = folder / "server.ext"
    ext.write_text("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                   "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n")

    def run(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True, timeout=60)

    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", str(ca_key), "-out", str(ca), "-days", "2",
        "-subj", "/CN=Hoardly e2e test CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", str(key), "-out", str(csr), "-subj", "/CN=127.0.0.1")
    run("x509", "-req", "-in", str(csr), "-CA", str(ca), "-CAkey", str(ca_key), "-CAcreateserial", "-out", str(cert),
        "-days", "2", "-extfile", str(ext))
    return ca, cert, key


def parse_multipart(content_type, body):
    """The parts of a multipart/form-data body: a list of dicts (name, filename, content_type, data)."""
    boundary = content_type.split("boundary=", 1)[1].strip().strip('"').encode()
    parts = []
    for chunk in body.split(b"--" + boundary)[1:]:
        if chunk.startswith(b"--"):
            break
        head, _, data = chunk[2:].partition(b"\r\n\r\n")
        headers = {}
        for line in head.split(b"\r\n"):
            name, _, value = line.decode("utf-8").partition(":")
            headers[name.strip().lower()] = value.strip()
        disposition = headers.get("content-disposition", "")
        fields = dict(p.strip().split("=", 1) for p in disposition.split(";")[1:] if "=" in p)
        parts.append({"name": fields.get("name", "").strip('"'), "filename": fields.get("filename", "").strip('"'),
                      "content_type": headers.get("content-type", ""), "data": data[:-2]})
    return parts


class FakeFacebook:
    def __init__(self, folder):
        self.ca_file, cert, key = make_certificates(folder)
        self.requests = []
        self.auto_login = True
        self.reject_tokens = False
        self.short_tokens = 0
        self.long_tokens = []
        self._lock = threading.Lock()
        service = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def _answer(self, status, body, content_type="application/json", headers=()):
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                for name, value in headers:
                    self.send_header(name, value)
                self.end_headers()
                self.wfile.write(body)

            def _handle(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                url = urllib.parse.urlsplit(self.path)
                query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
                record = {"method": self.command, "path": url.path, "query": query, "raw_query": url.query,
                          "headers": dict(self.headers.items()), "body": body}
                with service._lock:
                    service.requests.append(record)
                getattr(self, "_" + url.path.strip("/").replace("/", "_").replace(".", "_"), self._missing)(query, body)

            do_GET = do_POST = _handle

            def _missing(self, query, body):
                self._answer(404, b'{"error":{"message":"Unknown path"}}')

            def _dialog_oauth(self, query, body):
                expected = {"client_id": [APP_ID], "redirect_uri": [service.success_page],
                            "response_type": ["token"], "scope": ["publish_actions"]}
                if query != expected:
                    self._answer(400, b"<html><body>Bad login request</body></html>", "text/html")
                    return
                if not service.auto_login:
                    self._answer(200, b"<html><body><h1>Log in to continue</h1></body></html>", "text/html")
                    return
                with service._lock:
                    service.short_tokens += 1
                    token = f"SHORT{service.short_tokens}"
                self._answer(302, b"", "text/html",
                             [("Location", f"{service.success_page}#access_token={token}&expires_in=7200&")])

            def _connect_login_success_html(self, query, body):
                self._answer(200, b"<html><body>Success</body></html>", "text/html")

            def _oauth_access_token(self, query, body):
                short = query.get("fb_exchange_token", [""])[0]
                if (query.get("client_id") != [APP_ID] or query.get("client_secret") != [APP_SECRET]
                        or query.get("grant_type") != ["fb_exchange_token"] or not short.startswith("SHORT")):
                    self._answer(400, b'{"error":{"message":"Invalid exchange","code":100}}')
                    return
                token = "LONG" + short[len("SHORT"):]
                with service._lock:
                    service.long_tokens.append(token)
                self._answer(200, json.dumps({"access_token": token, "token_type": "bearer",
                                              "expires_in": 5183944}).encode())

            def _post(self, query):
                token = query.get("access_token", [""])[0]
                if self.command != "POST":
                    self._answer(405, b'{"error":{"message":"POST only"}}')
                elif service.reject_tokens or token not in service.long_tokens:
                    self._answer(400, b'{"error":{"message":"Error validating access token","type":"OAuthException",'
                                      b'"code":190}}')
                else:
                    self._answer(200, b'{"id":"10_20"}')

            def _me_feed(self, query, body):
                self._post(query)

            def _me_photos(self, query, body):
                self._post(query)

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(str(cert), str(key))
        self._server.socket = context.wrap_socket(self._server.socket, server_side=True)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)

    @property
    def host(self):
        return f"127.0.0.1:{self._server.server_address[1]}"

    @property
    def success_page(self):
        return f"https://{self.host}/connect/login_success.html"

    def received(self, path=None):
        with self._lock:
            return [r for r in self.requests if path is None or r["path"] == path]

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()
        return False

#!/usr/bin/python3
"""A web server on 127.0.0.1 for the tests of the HTTP client, the web site and the update.

Makes a certificate authority of its own (openssl) in OUT, then serves over three ports:
  https       certificate for 127.0.0.1 and localhost signed by OUT/ca.pem
  selfsigned  a self-signed certificate that no client may trust
  http        plain HTTP
and prints one JSON line {"https": port, "selfsigned": port, "http": port, "ca": "OUT/ca.pem"} when all
listen; then serves until killed. Every request is appended to OUT/requests.log ("METHOD PATH").

Files below --root are served as they are; besides them, hostile and helpful answers under /test/:
  /test/ok                 200 "hello"
  /test/status/N           status N with an HTML page
  /test/size/N             200 with N bytes and their length announced
  /test/announce/N         200 announcing N bytes, then sending until the client leaves
  /test/endless            200 without a length, sending until the client leaves
  /test/hang               reads the request and never answers
  /test/slow               200, 100000 bytes announced, 100 bytes every 100 ms
  /test/loop               302 to itself
  /test/redirect/N         N redirects, then 200 "arrived"
  /test/to-http            302 to the same server's /test/ok over plain http
  /test/echo               (POST) 200 with the request's headers and body as JSON
"""
import argparse
import http.server
import json
import os
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time


def run(*args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(out):
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("openssl", "req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Hoardly Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=out)
    run("openssl", "req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1", cwd=out)
    with open(os.path.join(out, "server.ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n")
    run("openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "server.ext", cwd=out)
    run("openssl", "req", "-x509", *ec, "-keyout", "self.key", "-out", "self.pem", "-days", "2",
        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", cwd=out)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def handler_for(root, log_path, ports):
    lock = threading.Lock()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=root, **kwargs)

        def log_message(self, *args):
            pass

        def record(self):
            with lock, open(log_path, "a") as f:
                f.write(f"{self.command} {self.path}\n")

        def answer(self, status, body=b"", headers=(), length=True):
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            if length:
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if body:
                self.wfile.write(body)

        def stream(self, chunk=b"x" * 65536, pause=0.0, limit=None):
            sent = 0
            try:
                while limit is None or sent < limit:
                    piece = chunk if limit is None else chunk[: limit - sent]
                    self.wfile.write(piece)
                    sent += len(piece)
                    if pause:
                        time.sleep(pause)
            except OSError:
                pass

        def do_POST(self):
            self.record()
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length)
            if self.path == "/test/echo":
                reply = json.dumps({"headers": dict(self.headers), "body": body.decode("latin-1")}).encode()
                self.answer(200, reply, [("Content-Type", "application/json")])
            else:
                self.answer(404, b"<html><body>Not found</body></html>")

        def do_GET(self):
            self.record()
            parts = self.path.split("?")[0].strip("/").split("/")
            if parts[0] != "test":
                return super().do_GET()
            what, arg = parts[1] if len(parts) > 1 else "", parts[2] if len(parts) > 2 else ""
            if what == "ok":
                self.answer(200, b"hello")
            elif what == "status":
                page = b"<html><head><title>Error</title></head><body>" + b"An error page. " * 100 + b"</body></html>"
                self.answer(int(arg), page, [("Content-Type", "text/html")])
            elif what == "size":
                self.answer(200, b"y" * int(arg))
            elif what == "announce":
                self.answer(200, headers=[("Content-Length", arg)], length=False)
                self.stream()
            elif what == "endless":
                self.answer(200, length=False)
                self.stream()
            elif what == "hang":
                time.sleep(3600)
            elif what == "slow":
                self.answer(200, headers=[("Content-Length", "100000")], length=False)
                self.stream(b"z" * 100, pause=0.1, limit=100000)
            elif what == "loop":
                self.answer(302, headers=[("Location", "/test/loop")])
            elif what == "redirect":
                n = int(arg)
                if n > 0:
                    self.answer(302, headers=[("Location", f"/test/redirect/{n - 1}")])
                else:
                    self.answer(200, b"arrived")
            elif what == "to-http":
                self.answer(302, headers=[("Location", f"http://127.0.0.1:{ports['http']}/test/ok")])
            else:
                self.answer(404, b"<html><body>Not found</body></html>")

    return Handler


def serve(handler, certificate=None, key=None):
    server = Server(("127.0.0.1", 0), handler)
    if certificate:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True, help="folder for the certificates and the request log")
    parser.add_argument("--root", default=None, help="folder served as the site (default: OUT/site)")
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    root = os.path.abspath(args.root or os.path.join(out, "site"))
    os.makedirs(root, exist_ok=True)
    make_certificates(out)
    ports = {}
    handler = handler_for(root, os.path.join(out, "requests.log"), ports)
    ports["http"] = serve(handler)
    ports["https"] = serve(handler, os.path.join(out, "server.pem"), os.path.join(out, "server.key"))
    ports["selfsigned"] = serve(handler, os.path.join(out, "self.pem"), os.path.join(out, "self.key"))
    print(json.dumps({**ports, "ca": os.path.join(out, "ca.pem")}), flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for the e-mail tests (aiosmtpd).

Prints "PORT <n>" when it listens, then serves until killed. Every command of interest goes to
OUT/log.jsonl; every message received is parsed back with the email package into OUT/message-<n>.json
(headers decoded, parts with type, charset, transfer encoding, disposition, name, and the decoded
payload's size and SHA-256; text parts also as text).

  --mode plain|starttls|tls   plain SMTP, STARTTLS required before AUTH/MAIL, or TLS from the first byte
  --cert/--key                the server's certificate and key (starttls, tls)
  --user/--password           AUTH is required and accepts only these
  --refuse ADDR               RCPT TO for ADDR is answered "550 5.1.1 <ADDR>: Recipient address rejected"
  --size-limit N              the largest message accepted (advertised as SIZE)
  --drop-after-data           the connection is cut when the message has arrived, before any reply
  --hang                      accept connections and never say a word
"""
import argparse
import asyncio
import email
import email.policy
import hashlib
import json
import os
import socket
import ssl
import sys
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Recorder:
    def __init__(self, out):
        self.out = out
        self.count = 0
        os.makedirs(out, exist_ok=True)

    def log(self, **event):
        with open(os.path.join(self.out, "log.jsonl"), "a") as f:
            f.write(json.dumps(event) + "\n")

    def message(self, envelope):
        self.count += 1
        msg = email.message_from_bytes(envelope.original_content or envelope.content, policy=email.policy.default)
        parts = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            entry = {
                "content_type": part.get_content_type(),
                "charset": part.get_content_charset(),
                "cte": part.get("Content-Transfer-Encoding", ""),
                "disposition": part.get_content_disposition(),
                "description": part.get("Content-Description", ""),
                "filename": part.get_filename(),
                "size": len(payload),
                "sha256": hashlib.sha256(payload).hexdigest(),
            }
            if part.get_content_maintype() == "text":
                entry["text"] = payload.decode(part.get_content_charset() or "ascii")
            parts.append(entry)
        summary = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "content_type": msg.get_content_type(),
            "headers": {k: str(v) for k, v in msg.items()},
            "header_names": [k for k, _ in msg.items()],
            "parts": parts,
        }
        path = os.path.join(self.out, f"message-{self.count}.json")
        with open(path + ".tmp", "w") as f:
            json.dump(summary, f)
        os.rename(path + ".tmp", path)


class Handler:
    def __init__(self, recorder, refuse, drop_after_data):
        self.recorder = recorder
        self.refuse = {a.lower() for a in refuse}
        self.drop_after_data = drop_after_data

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        self.recorder.log(cmd="MAIL", arg=address, options=mail_options)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        self.recorder.log(cmd="RCPT", arg=address)
        if address.lower() in self.refuse:
            return f"550 5.1.1 <{address}>: Recipient address rejected"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.recorder.log(cmd="DATA", size=len(envelope.original_content or b""))
        self.recorder.message(envelope)
        if self.drop_after_data:
            server.transport.abort()
            return "421 going away"
        return "250 Message accepted for delivery"


def make_authenticator(recorder, user, password):
    from aiosmtpd.smtp import AuthResult, LoginPassword

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
              and auth_data.password.decode() == password)
        recorder.log(cmd="AUTH", mechanism=mechanism, ok=ok)
        return AuthResult(success=ok, handled=False)
    return authenticate


def hang(port):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(8)
    print(f"PORT {port}", flush=True)
    kept = []
    while True:
        conn, _ = listener.accept()
        kept.append(conn)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", default="plain", choices=["plain", "starttls", "tls"])
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--size-limit", type=int, default=64 * 1024 * 1024)
    p.add_argument("--drop-after-data", action="store_true")
    p.add_argument("--hang", action="store_true")
    p.add_argument("--out", required=True)
    args = p.parse_args()
    port = free_port()
    if args.hang:
        hang(port)
        return
    from aiosmtpd.controller import Controller
    recorder = Recorder(args.out)
    kwargs = {"data_size_limit": args.size_limit}
    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    if args.mode == "starttls":
        kwargs.update(tls_context=context, require_starttls=True)
    if args.user is not None:
        kwargs.update(authenticator=make_authenticator(recorder, args.user, args.password or ""),
                      auth_required=True, auth_require_tls=args.mode == "starttls")
    controller = Controller(Handler(recorder, args.refuse, args.drop_after_data), hostname="127.0.0.1", port=port,
                            ssl_context=context if args.mode == "tls" else None, server_hostname="localhost", **kwargs)
    controller.start()
    print(f"PORT {port}", flush=True)
    try:
        while True:
            time.sleep(3600)
    finally:
        controller.stop()


if __name__ == "__main__":
    sys.exit(main())

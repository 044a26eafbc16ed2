#!/usr/bin/python3
"""A real SMTP server on the loopback for the mail tests (aiosmtpd). Its settings come as one JSON
object on stdin (so no password is on a command line): port (0: any free port), mode ("smtp", or
"silent": accepts connections and never answers), starttls (a certificate and key to offer
STARTTLS with), implicit_tls (the same, TLS from the first byte), users (login -> password),
auth_over_plain (AUTH offered without TLS), refuse (recipients answered 550), outdir (one JSON file
per accepted mail, one line per login attempt in auth.log). Prints "READY <port>" once listening,
then serves until it is killed."""
import asyncio
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import logging

logging.getLogger("mail.log").setLevel(logging.CRITICAL)   # its deprecation chatter


def main():
    cfg = json.loads(sys.stdin.readline())
    outdir = cfg["outdir"]
    if cfg.get("mode") == "silent":
        serve_silent(cfg)
        return
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    users = cfg.get("users", {})
    refuse = set(cfg.get("refuse", []))
    counter = {"n": 0}

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and \
            users.get(auth_data.login.decode()) == auth_data.password.decode()
        with open(os.path.join(outdir, "auth.log"), "a") as f:
            f.write(json.dumps({"login": auth_data.login.decode() if isinstance(auth_data, LoginPassword) else "",
                                "ok": ok, "tls": session.ssl is not None}) + "\n")
        # handled=False: a refused login is answered 535 (aiosmtpd's default leaves the client waiting)
        return AuthResult(success=ok, handled=False, auth_data=auth_data.login.decode() if ok else None)

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address in refuse:
                return "550 no such user"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            counter["n"] += 1
            record = {"from": envelope.mail_from, "to": envelope.rcpt_tos,
                      "data": envelope.original_content.decode("utf-8", "replace"),
                      "tls": session.ssl is not None,
                      "login": session.auth_data or ""}
            msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
            record["subject"] = str(msg["subject"])
            record["headers"] = list(msg.keys())
            record["body"] = msg.get_content()
            path = os.path.join(outdir, "mail%03d.json" % counter["n"])
            with open(path + ".tmp", "w") as f:
                json.dump(record, f)
            os.rename(path + ".tmp", path)
            return "250 Message accepted"

    def context():
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(cfg["cert"], cfg["key"])
        return ctx

    kwargs = {"hostname": "127.0.0.1", "port": cfg.get("port", 0) or free_port(),
              "authenticator": authenticator if users else None,
              "auth_require_tls": not cfg.get("auth_over_plain", False),
              "decode_data": False}
    if cfg.get("starttls"):
        kwargs["tls_context"] = context()
    if cfg.get("implicit_tls"):
        kwargs["ssl_context"] = context()
    controller = Controller(Handler(), **kwargs)
    controller.start()
    print("READY %d" % kwargs["port"], flush=True)
    try:
        while True:
            asyncio.run(asyncio.sleep(3600))
    finally:
        controller.stop()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def serve_silent(cfg):
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", cfg.get("port", 0)))
    srv.listen(16)
    print("READY %d" % srv.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = srv.accept()
        held.append(conn)   # never answers, never closes


if __name__ == "__main__":
    main()

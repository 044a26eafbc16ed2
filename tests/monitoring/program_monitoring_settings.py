#!/usr/bin/env python3
"""The monitoring server's settings in the real program: HTTPS with the operator's certificate and
key (a recording served whole and by range over it; a plain HTTP request on that port gets no answer), an address other than the loopback
refused without a login (the server stays stopped and the journal says why), an unreadable
certificate refused likewise, and the password never written to the journal."""
import http.client, os, socket, ssl, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import korvanel_program  # noqa: E402
from korvanel_program import journal_text, wait_for  # noqa: E402
from monitoring_client import PASSWORD, USER, auth, free_port, slot_name, yesterday  # noqa: E402

exe = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def settings(home, http):
    with open(os.path.join(home, "Korvanel.ini"), "w") as f:
        f.write("[System]\nAppStartDoWriteTest=0\n[Rec1]\nDirDest=%s/\n[Http]\nActive=1\n%s" % (home, http))


def run(home, until):
    proc = korvanel_program.start(exe, home)
    try:
        ok = wait_for(until, 60)
        code = korvanel_program.terminate(proc)
        check(code == 0, "exit code %d" % code)
        return ok
    finally:
        if proc.poll() is None:
            proc.kill()


def refused(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=2).close()
        return False
    except OSError:
        return True


# HTTPS with a self-signed certificate.
with tempfile.TemporaryDirectory() as home:
    cert, key = os.path.join(home, "cert.pem"), os.path.join(home, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=localhost"], check=True, capture_output=True)
    port = free_port()
    settings(home, "Port=%d\nUser=%s\nPassword=%s\nCertificateFile=%s\nKeyFile=%s\n" % (port, USER, PASSWORD, cert, key))
    answers = {}
    recording = slot_name(yesterday(), 10)
    content = os.urandom(2 * 1024 * 1024)
    with open(os.path.join(home, recording), "wb") as f:
        f.write(content)

    def served():
        context = ssl.create_default_context(cafile=cert)
        context.check_hostname = False
        try:
            conn = http.client.HTTPSConnection("127.0.0.1", port, timeout=5, context=context)
            conn.request("GET", "/status.json", headers={"Authorization": auth()})
            answers["https"] = conn.getresponse().status
            conn.close()
        except (OSError, ssl.SSLError):
            return False
        # A recording over TLS, whole then a range, on one kept-alive connection.
        conn = http.client.HTTPSConnection("127.0.0.1", port, timeout=10, context=context)
        conn.request("GET", "/audio/1/" + recording, headers={"Authorization": auth()})
        reply = conn.getresponse()
        answers["file"] = reply.status == 200 and reply.read() == content
        conn.request("GET", "/audio/1/" + recording, headers={"Authorization": auth(), "Range": "bytes=1000-1999"})
        reply = conn.getresponse()
        answers["range"] = reply.status == 206 and reply.read() == content[1000:2000]
        conn.close()
        # Plain HTTP on the same port: the TLS server answers no HTTP.
        try:
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            conn.request("GET", "/status.json", headers={"Authorization": auth()})
            answers["http"] = conn.getresponse().status
        except (OSError, http.client.HTTPException):
            answers["http"] = None
        return True

    check(run(home, served), "no HTTPS answer")
    check(answers.get("https") == 200, "HTTPS status: %s" % answers.get("https"))
    check(answers.get("file") and answers.get("range"), "recording over HTTPS: %s" % answers)
    check(answers.get("http") is None, "plain HTTP answered on the HTTPS port: %s" % answers.get("http"))
    check("https://127.0.0.1:%d/" % port in journal_text(home), "HTTPS start not journaled")
    check(PASSWORD not in journal_text(home), "the password reached the journal")

# An address other than the loopback without a login, and a certificate that cannot be read: the
# server stays stopped. (Nothing is sent to the address: the server never listens there.)
for http, why in (("Address=0.0.0.0\nUser=%s\n" % USER, "exige un utilisateur et un mot de passe"),
                  ("Address=0.0.0.0\nPassword=%s\n" % PASSWORD, "exige un utilisateur et un mot de passe"),
                  ("Address=not an address\n", "invalide"),
                  ("CertificateFile=/nonexistent/cert.pem\nKeyFile=/nonexistent/key.pem\n", "illisible")):
    with tempfile.TemporaryDirectory() as home:
        port = free_port()
        settings(home, "Port=%d\n%s" % (port, http))
        seen = {}

        def stopped():
            if "Serveur HTTP" not in journal_text(home) or why not in journal_text(home):
                return False
            seen["refused"] = refused(port)   # checked while the program runs, after its refusal
            return True

        check(run(home, stopped), "%r: refusal not journaled" % http)
        check(seen.get("refused") is True, "%r: the server listens" % http)
        check(PASSWORD not in journal_text(home), "%r: the password reached the journal" % http)

if failures:
    print("program monitoring settings: 0 passed, 1 failed")
    sys.exit(1)
print("program monitoring settings: 1 passed, 0 failed")

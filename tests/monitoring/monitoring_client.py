"""Shared steps of the tests that talk to the program's monitoring server: a free loopback port,
the settings of a home folder with the server on, requests through http.client and raw ones
through a socket, each bounded by a time-out."""
import base64, datetime, http.client, os, socket

USER = "regie"
PASSWORD = "p4ss-Mot-de-Passe-7x"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def auth(user=USER, password=PASSWORD):
    return "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()


def write_settings(home, rec, port, fmt=0):
    with open(os.path.join(home, "Korvanel.ini"), "w") as f:
        f.write("[System]\nAppStartDoStartRec=1\nAppStartDoWriteTest=0\n[Files]\nAudioFileAutoSplit=1\n"
                "[Rec1]\nDirDest=%s/\nOutputFormat=%d\n"
                "[Http]\nActive=1\nAddress=127.0.0.1\nPort=%d\nUser=%s\nPassword=%s\n"
                % (rec, fmt, port, USER, PASSWORD))


def slot_name(day, hour, ext="wav", recorder=1):
    return "Korvanel%02d_%s_%02dh-%02dh.%s" % (recorder, day.strftime("%d-%m-%Y"), hour, hour + 1, ext)


def yesterday():
    return datetime.date.today() - datetime.timedelta(days=1)


def get(port, path, headers=None, method="GET", timeout=10):
    """(status, headers as a dict of lower-case names, body)."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        conn.request(method, path, headers={"Authorization": auth(), **(headers or {})})
        reply = conn.getresponse()
        return reply.status, {k.lower(): v for k, v in reply.getheaders()}, reply.read()
    finally:
        conn.close()


def raw(port, data, timeout=10):
    """Sends `data` as it is and returns the status of the answer (0: closed without one)."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        try:
            s.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass
        answer = b""
        try:
            while b"\r\n" not in answer:
                chunk = s.recv(4096)
                if not chunk:
                    break
                answer += chunk
        except ConnectionResetError:
            pass
    line = answer.split(b"\r\n", 1)[0].split(b" ")
    return int(line[1]) if len(line) > 1 and line[0].startswith(b"HTTP/1.") else 0

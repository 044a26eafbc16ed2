#!/usr/bin/env python3
"""The program records on the private PulseAudio sink with its monitoring server on the loopback,
and real clients use every endpoint meanwhile: the login (refusals journaled without the
password), /status.json, /metrics through Prometheus' own parser, the page, the journal, the
recordings list, byte ranges of a finished file and of the hour being recorded, a table of hostile
requests (traversal in its encodings, links in the folder, oversized and malformed requests), a
slow client, a client that reads nothing and 200 connections at once. The recording goes on all
along without a lost sample. Needs a PulseAudio server (scripts/pulse-env); exits 77 without one."""
import datetime, json, os, socket, sys, tempfile, threading, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import korvanel_program  # noqa: E402
from korvanel_program import journal_text, wait_for  # noqa: E402
from monitoring_client import PASSWORD, auth, free_port, get, raw, slot_name, write_settings, yesterday  # noqa: E402

from prometheus_client.parser import text_string_to_metric_families  # noqa: E402

exe = sys.argv[1]
if not os.environ.get("PULSE_SERVER"):
    print("program monitoring: skipped, PULSE_SERVER is unset")
    sys.exit(77)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def status(port):
    code, _, body = get(port, "/status.json")
    assert code == 200, "status.json: %d" % code
    return json.loads(body)


def wav_seconds(path):
    return (os.path.getsize(path) - 44) / (44100 * 4)


# An hour change during the run would split the file that the gap check follows.
seconds_to_hour = 3600 - time.time() % 3600
if seconds_to_hour < 120:
    time.sleep(seconds_to_hour + 2)

with tempfile.TemporaryDirectory() as home:
    rec = os.path.join(home, "rec")
    os.makedirs(os.path.join(rec, "2027"))
    port = free_port()
    write_settings(home, rec, port)
    day = yesterday()
    finished = slot_name(day, 10)
    content = os.urandom(3 * 1024 * 1024)
    with open(os.path.join(rec, finished), "wb") as f:
        f.write(content)
    in_sub = slot_name(day, 11)
    with open(os.path.join(rec, "2027", in_sub), "wb") as f:
        f.write(b"RIFF in a subfolder")
    linked_file = slot_name(day, 12)
    os.symlink(os.path.join(home, "Korvanel.ini"), os.path.join(rec, linked_file))
    os.symlink(home, os.path.join(rec, "linked"))

    proc = korvanel_program.start(exe, home, "-autostart")
    try:
        def up():
            try:
                return status(port)["recorders"][0]["state"] == "recording"
            except (OSError, AssertionError, ValueError, KeyError):
                return False
        assert wait_for(up, 60), "the server did not report a recording"
        first = status(port)
        recording = first["recorders"][0]["file"]
        recording_path = os.path.join(rec, recording)

        # Login.
        code, headers, _ = get(port, "/status.json", headers={"Authorization": ""})
        check(code == 401 and headers.get("www-authenticate", "").startswith("Basic"), "no login: %d" % code)
        for user, password in (("regie", "mauvais-essai-1"), ("intrus", PASSWORD), ("regie", PASSWORD[:-1])):
            code, _, _ = get(port, "/metrics", headers={"Authorization": auth(user, password)})
            check(code == 401, "wrong login %s accepted: %d" % (user, code))
        check(wait_for(lambda: 'identification refus' in journal_text(home) and '"intrus"' in journal_text(home), 10),
              "refused login not journaled")
        check("mauvais-essai-1" not in journal_text(home), "a tried password reached the journal")

        # Status, metrics, page, journal, recordings.
        s = status(port)
        r = s["recorders"][0]
        check(s["version"] and s["startTime"] and len(s["journal"]) <= 20 and s["journal"], "program part: %s" % s)
        check(r["number"] == 1 and r["name"] == "Rec" and r["file"].endswith(".wav"), "recorder part: %s" % r)
        check(isinstance(r["fileSeconds"], int) and len(r["levelsDbfs"]) == 2, "file or levels: %s" % r)
        check(r["disk"]["freeBytes"] > 0 and "lowLimitBytes" in r["disk"], "disk: %s" % r["disk"])
        code, headers, body = get(port, "/metrics")
        check(code == 200 and headers["content-type"].startswith("text/plain; version=0.0.4"), "metrics: %d" % code)
        samples = {}
        for family in text_string_to_metric_families(body.decode()):
            for sample in family.samples:
                samples[(sample.name, tuple(sorted(sample.labels.items())))] = sample.value
        labels = (("name", "Rec"), ("recorder", "1"))
        check(samples.get(("korvanel_recorder_state", labels + (("state", "recording"),))) == 1, "state metric")
        check(samples.get(("korvanel_recorder_recording", labels)) == 1, "recording metric")
        check(samples.get(("korvanel_recorder_disk_free_bytes", labels), 0) > 0, "disk metric")
        check(("korvanel_recorder_level_dbfs", (("channel", "left"),) + labels) in samples, "level metric")
        code, headers, body = get(port, "/")
        check(code == 200 and b'lang="fr"' in body and "default-src 'self'" in headers.get("content-security-policy", ""),
              "page: %d" % code)
        code, _, body = get(port, "/journal.json")
        check(code == 200 and any("Bienvenue" in l["text"] for l in json.loads(body)["lines"]), "journal.json")
        code, _, body = get(port, "/recordings.json")
        listing = json.loads(body)
        files = {f["name"]: f for f in listing["recorders"][0]["files"]}
        check(len(listing["days"]) == 31, "31 days")
        check(set(files) == {finished, in_sub, recording}, "listed files: %s" % sorted(files))
        check(files.get(recording, {}).get("recording") is True and files.get(finished, {}).get("day") == 1,
              "recording flag or day: %s" % files)

        # Ranges of a finished file.
        url = files[finished]["url"]
        code, headers, body = get(port, url)
        check(code == 200 and body == content and headers.get("accept-ranges") == "bytes", "whole file")
        for asked, start, end in (("bytes=100-199", 100, 199), ("bytes=-10", len(content) - 10, len(content) - 1),
                                 ("bytes=3000000-", 3000000, len(content) - 1)):
            code, headers, body = get(port, url, headers={"Range": asked})
            check(code == 206 and body == content[start:end + 1]
                  and headers.get("content-range") == "bytes %d-%d/%d" % (start, end, len(content)),
                  "range %s: %d %s" % (asked, code, headers.get("content-range")))
        code, headers, _ = get(port, url, headers={"Range": "bytes=%d-" % len(content)})
        check(code == 416 and headers.get("content-range") == "bytes */%d" % len(content), "unsatisfiable: %d" % code)
        code, headers, body = get(port, url, method="HEAD")
        check(code == 200 and body == b"" and headers.get("content-length") == str(len(content)), "HEAD")
        code, _, body = get(port, files[in_sub]["url"])
        check(code == 200 and body == b"RIFF in a subfolder", "file of a subfolder: %d" % code)
        # The hour being recorded, up to its current end.
        code, headers, body = get(port, files[recording]["url"], headers={"Range": "bytes=0-43"})
        check(code == 206 and body[:4] == b"RIFF" and body[8:12] == b"WAVE", "recording's header: %d" % code)

        # Hostile requests, each refused with its status while the recording goes on.
        A = ("Authorization: %s\r\n" % auth()).encode()
        def req(target, extra=b"", method=b"GET", version=b"HTTP/1.1"):
            return method + b" " + target + b" " + version + b"\r\nHost: 127.0.0.1\r\n" + A + extra + b"\r\n"
        hostile = [
            (req(b"/audio/1/../Korvanel.ini"), 404),
            (req(b"/audio/1/..%2FKorvanel.ini"), 404),
            (req(b"/audio/1/%2e%2e/Korvanel.ini"), 404),
            (req(b"/audio/1/%2E%2E%2FKorvanel.ini"), 404),
            (req(b"/audio/1/%252e%252e%252fKorvanel.ini"), 404),
            (req(b"/audio/1/..%5cKorvanel.ini"), 404),
            (req(b"/audio/1/%c0%ae%c0%ae/Korvanel.ini"), 404),
            (req(b"/audio/1/2027/../" + finished.encode()), 404),
            (req(b"/audio/1//etc/passwd"), 404),
            (req(b"/audio/1/%2Fetc%2Fpasswd"), 404),
            (req(b"/audio/1/" + (rec + "/" + finished).encode()), 404),
            (req(b"/audio/1/" + linked_file.encode()), 404),
            (req(b"/audio/1/linked/Korvanel.ini"), 404),
            (req(b"/audio/1/" + finished.encode() + b"%00.ini"), 404),
            (req(b"/audio/0/" + finished.encode()), 404),
            (req(b"/audio/5/" + finished.encode()), 404),
            (req(b"/../../etc/passwd"), 404),
            (req(b"http://127.0.0.1/status.json"), 400),
            (req(b"/status.json", method=b"POST"), 405),
            (req(b"/status.json", method=b"DELETE"), 405),
            (req(b"/status.json", extra=b"Content-Length: 4\r\n") + b"abcd", 413),
            (req(b"/status.json", extra=b"Transfer-Encoding: chunked\r\n"), 413),
            (req(b"/status.json", extra=b"X-Huge: " + b"a" * 20000 + b"\r\n"), 431),
            (req(b"/" + b"a" * 5000), 414),
            (req(b"/status.json", version=b"HTTP/2.0"), 505),
            (b"GET /status.json HTTP/1.1\r\n\r\n", 400),
            (b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03" + os.urandom(64) + b"\r\n\r\n", 400),
        ]
        for data, expected in hostile:
            got = raw(port, data)
            check(got == expected, "hostile %r...: %d, not %d" % (data[:60], got, expected))

        # A slow client (a byte a second) is cut off with 408 and delays nobody meanwhile.
        slow_result = {}
        def slow():
            with socket.create_connection(("127.0.0.1", port), timeout=30) as sock:
                began = time.time()
                try:
                    for b in b"GET /status.json HTTP/1.1\r\nHost: x\r\n":
                        sock.sendall(bytes([b]))
                        time.sleep(1)
                        if time.time() - began > 25:
                            break
                except (BrokenPipeError, ConnectionResetError):
                    pass
                try:
                    slow_result["answer"] = sock.recv(100)
                except (ConnectionResetError, socket.timeout):
                    slow_result["answer"] = b""
        slow_thread = threading.Thread(target=slow)
        slow_thread.start()
        # A client that asks for the 3 MiB file and reads nothing.
        stuck = socket.create_connection(("127.0.0.1", port), timeout=30)
        stuck.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        stuck.sendall(req(url.encode()))
        for _ in range(5):
            check(status(port)["recorders"][0]["state"] == "recording", "status while clients stall")
            time.sleep(1)
        slow_thread.join(40)
        check(slow_result.get("answer", b"").startswith(b"HTTP/1.1 408"), "slow client: %r" % slow_result.get("answer"))
        stuck.close()

        # 200 connections at once: served or told 503, never hung; the server answers afterwards.
        socks = []
        for _ in range(200):
            sock = socket.create_connection(("127.0.0.1", port), timeout=20)
            socks.append(sock)
        for sock in socks:
            sock.sendall(req(b"/status.json"))
        codes = []
        for sock in socks:
            answer = b""
            try:
                while b"\r\n" not in answer:
                    chunk = sock.recv(4096)
                    if not chunk:
                        break
                    answer += chunk
            except (ConnectionResetError, socket.timeout):
                pass
            codes.append(answer[9:12])
            sock.close()
        check(all(c in (b"200", b"503") for c in codes) and codes.count(b"200") >= 60,
              "200 connections: %d served, %d refused, %d other" % (codes.count(b"200"), codes.count(b"503"),
                                                                    len([c for c in codes if c not in (b"200", b"503")])))
        # Once the crowd has closed its connections the server sees them go and serves again.
        def served_again():
            try:
                return status(port)["recorders"][0]["state"] == "recording"
            except AssertionError:
                return False
        check(wait_for(served_again, 10), "no status after the crowd")

        # The recording went on without a gap: no overrun journaled, and the file holds as many
        # seconds of audio as the recording has lasted.
        time.sleep(2)
        last = status(port)["recorders"][0]
        check(last["file"] == recording, "the recording changed file: %s" % last["file"])
        lasted = last["fileSeconds"]
        held = wav_seconds(recording_path)
        check(held >= lasted - 3, "the file holds %.1f s of %d s recorded" % (held, lasted))
        text = journal_text(home)
        check("bordement" not in text, "an overrun was journaled")
        check(PASSWORD not in text, "the password reached the journal")
        code = korvanel_program.terminate(proc)
        check(code == 0, "exit code %d" % code)
    finally:
        if proc.poll() is None:
            proc.kill()

if failures:
    print("program monitoring: 0 passed, 1 failed")
    sys.exit(1)
print("program monitoring: 1 passed, 0 failed")

#!/usr/bin/env python3
"""The program mails its dead-air alarm: recording a tone from the private PulseAudio sink with
silence detection on (3 s) and mail alerts on (at most 2 a day), a stretch of silence gives the
fault lines of both channels, the mail lines with their counts (1 of 2, 2 of 2, then the limit
line) and exactly two mails at the loopback SMTP server. Needs a PulseAudio server
(scripts/pulse-env); exits 77 (skipped) without one."""
import glob, json, os, re, signal, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korvanel_program import journal_text as journal, start, terminate, tone_silence_tone, wait_for  # noqa: E402

exe = sys.argv[1]
if not os.environ.get("PULSE_SERVER"):
    print("program mails: skipped, PULSE_SERVER is unset")
    sys.exit(77)

SILENCE_S = 8
HERE = os.path.dirname(os.path.abspath(__file__))


with tempfile.TemporaryDirectory() as home:
    out = os.path.join(home, "mails")
    os.mkdir(out)
    server = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "smtp_server.py")], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    server.stdin.write(json.dumps({"outdir": out}) + "\n")
    server.stdin.flush()
    port = int(server.stdout.readline().split()[1])
    rec = os.path.join(home, "rec")
    os.mkdir(rec)
    with open(os.path.join(home, "Korvanel.ini"), "w") as f:
        f.write("[System]\nFirstUse=0\nClosedOK=1\n[Rec1]\nDirDest=%s\nOutputFormat=0\n"
                "FaultDetectSilenceActive=1\nFaultDetectSilenceLinkLeftRight=1\n"
                "FaultDetectSilenceMaxDurationLeft=3\nFaultDetectSilenceThresLeft=-30\n"
                "ComNetMailsActive=1\nComNetMailsCountLimit=1\nComNetMailsCountLimitValue=2\n"
                "ComNetMailsSMTPHost=127.0.0.1:%d\nComNetMailsMsgFromAddress=logger@radio.test\n"
                "ComNetMailsMsgToAddresses=chef@radio.test\n" % (rec, port))
    signal_path = os.path.join(home, "signal.raw")
    tone_silence_tone(signal_path, SILENCE_S)
    proc = start(exe, home, "-autostart")
    try:
        assert wait_for(lambda: "Enregistrement en cours." in journal(home)), "the recorder never recorded"
        subprocess.run(["pacat", "--playback", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                        signal_path], timeout=60)
        wait_for(lambda: journal(home).count("Envoi mail annonce incident") >= 4, timeout=20)
        text = journal(home)
    finally:
        code = terminate(proc)
        os.kill(server.pid, signal.SIGKILL)
        server.wait()
    mails = sorted(glob.glob(os.path.join(out, "mail*.json")))
    failures = []
    sent = re.findall(r"Envoi mail annonce incident \((\d) mail\(s\) envoy\\'e9\(s\) / 2 autoris\\'e9\(s\)\)", text)
    limited = re.findall(r"Envoi mail annonce incident non effectu\\'e9 \(limite atteinte, 2 mail", text)
    if sent != ["1", "2"]:
        failures.append("mail lines with counts %s, not 1 then 2" % sent)
    if len(limited) != 2:
        failures.append("%d limit lines, not 2" % len(limited))
    if len(mails) != 2:
        failures.append("%d mails received, not 2" % len(mails))
    for name in mails:
        with open(name) as f:
            subject = json.load(f)["subject"]
        if not subject.endswith(" - D\u00e9but D\u00e9faut"):
            failures.append("subject %r" % subject)
    if code != 0:
        failures.append("exit code %d" % code)
    for failure in failures:
        print("FAILED: " + failure)
    print("program mails: %d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    sys.exit(1 if failures else 0)

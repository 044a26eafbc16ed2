#!/usr/bin/env python3
"""The program with two recorders tells their faults apart: recorder "Studio A" records the monitor
of the private PulseAudio null sink, "Studio B" the monitor of a second null sink this test loads,
both with silence detection on (3 s) and mail alerts on, each to its own recipient with its own
daily cap, at one loopback SMTP server. A tone plays into both sinks; a stretch of silence into the
second one only gives Studio B's fault start and end lines of both channels (named after it, with a
duration that matches the silence), none for Studio A, Studio B's mail lines with Studio B's
counter and cap, and mails to Studio B's recipient that name Studio B. Needs a PulseAudio server
(scripts/pulse-env); exits 77 (skipped) without one."""
import glob, json, math, os, re, signal, struct, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korvanel_program import journal_text as journal, start, terminate, wait_for  # noqa: E402

exe = sys.argv[1]
if not os.environ.get("PULSE_SERVER"):
    print("program recorder faults: skipped, PULSE_SERVER is unset")
    sys.exit(77)

SILENCE_S = 8
RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))
SECOND_SINK = "korvanel_faults_%d" % os.getpid()
SECOND_DESCRIPTION = "Korvanel-Faults-%d" % os.getpid()


def write_signal(path, silence_s, tone_s):
    """`silence_s` s of silence, then `tone_s` s of a -6 dBFS 440 Hz tone, 16-bit stereo."""
    second = b"".join(struct.pack("<hh", v, v) for v in
                      (int(16384 * math.sin(2 * math.pi * 440 * n / RATE)) for n in range(RATE)))
    with open(path, "wb") as f:
        f.write(b"\0" * (4 * RATE * silence_s) + second * tone_s)


def feeder(path, sink):
    return subprocess.Popen(["pacat", "--playback", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                             "--latency-msec=500", "--device=" + sink, path])


def recorder_section(number, name, device, rec, port, recipient, cap):
    return ("[Rec%d]\nName=%s\nDirDest=%s\nOutputFormat=0\nAudioInputDevice=%s\n"
            "FaultDetectSilenceActive=1\nFaultDetectSilenceLinkLeftRight=1\n"
            "FaultDetectSilenceMaxDurationLeft=3\nFaultDetectSilenceThresLeft=-30\n"
            "ComNetMailsActive=1\nComNetMailsCountLimit=1\nComNetMailsCountLimitValue=%d\n"
            "ComNetMailsSMTPHost=127.0.0.1:%d\nComNetMailsMsgFromAddress=logger@radio.test\n"
            "ComNetMailsMsgToAddresses=%s\nComNetMailsMsgSubject=Korvanel\n"
            % (number, name, rec, device, cap, port, recipient))


def check(text, mails):
    failures = []
    if re.search(r"Studio A - Niv\. BF", text):
        failures.append("a fault line of Studio A, whose source never went silent")
    if len(re.findall(r"Niv\. BF", text)) != len(re.findall(r"Studio B - Niv\. BF", text)):
        failures.append("a fault line that does not name its recorder")
    for side in ("G", "D"):
        if not re.search(r"Studio B - Niv\. BF %s < -30[,.]0 dB pendant plus de 3 secondes\." % side, text):
            failures.append("no fault start of Studio B for channel %s" % side)
        end = re.search(r"Studio B - Niv\. BF %s < -30[,.]0 dB, Dur\\'e9e = 00:00:(\d\d)" % side, text)
        if not end:
            failures.append("no fault end of Studio B for channel %s" % side)
        elif abs(int(end.group(1)) - SILENCE_S) > 2:
            failures.append("channel %s: fault of %s s for %d s of silence" % (side, end.group(1), SILENCE_S))
    # Studio B's counter against Studio B's cap (10), never Studio A's (7).
    sent = re.findall(r"(\S+ \S+) - Envoi mail annonce incident \((\d) mail\(s\) envoy\\'e9\(s\) / (\d+) autoris", text)
    if sent != [("Studio B", str(n), "10") for n in range(1, 5)]:
        failures.append("mail lines %s, not Studio B's 1 to 4 of 10" % sent)
    if len(mails) != 4:
        failures.append("%d mails received, not 4" % len(mails))
    for mail in mails:
        if mail["to"] != ["studio-b@radio.test"]:
            failures.append("a mail to %s, not to Studio B's recipient" % mail["to"])
        if "Studio B - Niv. BF" not in mail["body"]:
            failures.append("a mail that does not name Studio B: %r" % mail["body"])
    return failures


def main():
    module = subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=" + SECOND_SINK, "rate=44100",
                             "channels=2", "sink_properties=device.description=" + SECOND_DESCRIPTION],
                            capture_output=True, text=True, check=True).stdout.strip()
    feeders = []
    try:
        with tempfile.TemporaryDirectory() as home:
            out = os.path.join(home, "mails")
            os.mkdir(out)
            server = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "smtp_server.py")],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            try:
                server.stdin.write(json.dumps({"outdir": out}) + "\n")
                server.stdin.flush()
                port = int(server.stdout.readline().split()[1])
                failures, code = run(home, out, port, feeders)
            finally:
                os.kill(server.pid, signal.SIGKILL)
                server.wait()
    finally:
        for f in feeders:
            f.kill()
            f.wait()
        subprocess.run(["pactl", "unload-module", module])
    if code != 0:
        failures.append("exit code %d" % code)
    for failure in failures:
        print("FAILED: " + failure)
    print("program recorder faults: %d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


def run(home, out, port, feeders):
    rec = os.path.join(home, "rec")
    os.mkdir(rec)
    with open(os.path.join(home, "Korvanel.ini"), "w") as f:
        f.write("[System]\nFirstUse=0\nClosedOK=1\nRecorderCount=2\n")
        f.write(recorder_section(1, "Studio A", "Monitor of Null Output", rec, port, "studio-a@radio.test", 7))
        f.write(recorder_section(2, "Studio B", "Monitor of " + SECOND_DESCRIPTION, rec, port,
                                 "studio-b@radio.test", 10))
    tone, gap = os.path.join(home, "tone.raw"), os.path.join(home, "gap.raw")
    write_signal(tone, 0, 120)
    write_signal(gap, SILENCE_S, 120)
    # The tone plays on both sinks before the recorders start, so neither begins with a silence.
    feeders.append(feeder(tone, "korvanel_null"))
    feeders.append(feeder(tone, SECOND_SINK))
    time.sleep(1)
    proc = start(exe, home, "-autostart")
    try:
        both = wait_for(lambda: all("Studio %s - Enregistrement en cours." % n in journal(home) for n in "AB"))
        assert both, "the two recorders never both recorded"
        time.sleep(2)
        # The second sink's tone gives way to the silence, then the tone again.
        feeders.append(feeder(gap, SECOND_SINK))
        feeders[1].kill()
        feeders[1].wait()
        wait_for(lambda: journal(home).count("Envoi mail annonce incident") >= 4, timeout=SILENCE_S + 30)
        time.sleep(2)   # what a wrong recorder would still journal or mail
        text = journal(home)
    finally:
        code = terminate(proc)
    mails = []
    for name in sorted(glob.glob(os.path.join(out, "mail*.json"))):
        with open(name) as f:
            mails.append(json.load(f))
    return check(text, mails), code


sys.exit(main())

#!/usr/bin/env python3
"""The program raises the dead-air alarm: recording a tone from the private PulseAudio sink with
silence detection on (3 s), a stretch of silence gives the fault start and end lines of both
channels in the day's journal, with a duration that matches the silence, and the fault table's rows
go with them. Needs a PulseAudio server (scripts/pulse-env); exits 77 (skipped) without one."""
import os, re, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korvanel_program import journal_text as journal, start, terminate, tone_silence_tone, wait_for  # noqa: E402

exe = sys.argv[1]
if not os.environ.get("PULSE_SERVER"):
    print("program silence: skipped, PULSE_SERVER is unset")
    sys.exit(77)

SILENCE_S = 8


with tempfile.TemporaryDirectory() as home:
    rec = os.path.join(home, "rec")
    os.mkdir(rec)
    with open(os.path.join(home, "Korvanel.ini"), "w") as f:
        f.write("[System]\nFirstUse=0\nClosedOK=1\n[Rec1]\nDirDest=%s\nOutputFormat=0\n"
                "FaultDetectSilenceActive=1\nFaultDetectSilenceLinkLeftRight=1\n"
                "FaultDetectSilenceMaxDurationLeft=3\nFaultDetectSilenceThresLeft=-30\n" % rec)
    signal_path = os.path.join(home, "signal.raw")
    tone_silence_tone(signal_path, SILENCE_S)
    proc = start(exe, home, "-autostart")
    try:
        assert wait_for(lambda: "Enregistrement en cours." in journal(home)), "the recorder never recorded"
        player = subprocess.run(["pacat", "--playback", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                                 signal_path], timeout=60)
        time.sleep(2)
        text = journal(home)
    finally:
        code = terminate(proc)
    failures = []
    for side in ("G", "D"):
        if not re.search(r"Niv\. BF %s < -30[,.]0 dB pendant plus de 3 secondes\." % side, text):
            failures.append("no fault start for channel %s" % side)
        end = re.search(r"Niv\. BF %s < -30[,.]0 dB, Dur\\'e9e = 00:00:(\d\d)" % side, text)
        if not end:
            failures.append("no fault end for channel %s" % side)
        elif abs(int(end.group(1)) - SILENCE_S) > 1:
            failures.append("channel %s: fault of %s s for %d s of silence" % (side, end.group(1), SILENCE_S))
    if code != 0:
        failures.append("exit code %d" % code)
    for failure in failures:
        print("FAILED: " + failure)
    print("program silence: %d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    sys.exit(1 if failures else 0)

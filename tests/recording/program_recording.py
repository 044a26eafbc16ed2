#!/usr/bin/env python3
"""The program records unattended: started with -autostart it records the current hour; SIGTERM stops,
renames the file after its real times and deactivates; after SIGKILL the next start (restart setting
on) reactivates the recorder by itself and records again, moving the killed run's file aside instead
of overwriting it. Needs a PulseAudio server (scripts/pulse-env); exits 77 (skipped) without one."""
import glob, os, re, signal, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import korvanel_program  # noqa: E402
from korvanel_program import ini, wait_for  # noqa: E402

exe = sys.argv[1]
if not os.environ.get("PULSE_SERVER"):
    print("program recording: skipped, PULSE_SERVER is unset")
    sys.exit(77)

SLOT = re.compile(r"^Korvanel01_\d\d-\d\d-\d{4}_\d\dh-\d\dh\.mp3$")
STAMPED = re.compile(r"^Korvanel01_\d\d-\d\d-\d{4}_\d\dh\d\dm\d\ds-\d\dh\d\dm\d\ds\.mp3$")


def names(folder):
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "Korvanel01_*")))


def slot_files(folder):
    return [n for n in names(folder) if SLOT.match(n)]


def start(home, *args):
    return korvanel_program.start(exe, home, *args)


def record_a_while(proc, rec):
    """Waits until the slot file exists and has grown for a few seconds; returns its name and size."""
    assert wait_for(lambda: slot_files(rec) and os.path.getsize(os.path.join(rec, slot_files(rec)[0])) > 0), \
        "no recording appeared: %s" % names(rec)
    assert proc.poll() is None, "the program ended by itself"
    name = slot_files(rec)[0]
    first = os.path.getsize(os.path.join(rec, name))
    time.sleep(4)
    size = os.path.getsize(os.path.join(rec, name))
    assert size > first, "the recording does not grow (%d then %d bytes)" % (first, size)
    return name, size


def terminate(proc):
    code = korvanel_program.terminate(proc)
    assert code == 0, "exit code %d" % code


# The run follows its slot file by name; an hour change during it renames that file. Start after
# the hour rather than in its last minute.
seconds_to_hour = 3600 - time.time() % 3600
if seconds_to_hour < 60:
    time.sleep(seconds_to_hour + 2)

with tempfile.TemporaryDirectory() as home:
    rec = os.path.join(home, "rec")
    os.makedirs(rec)
    path = os.path.join(home, "Korvanel.ini")
    with open(path, "w") as f:
        f.write("[System]\nAppStartDoStartRec=1\nAppStartDoWriteTest=1\n[Files]\nAudioFileAutoSplit=1\n"
                "[Rec1]\nDirDest=%s/\nOutputFormat=1\n" % rec)
    procs = []
    try:
        # 1. -autostart records; a normal close stops, renames and deactivates.
        p = start(home, "-autostart")
        procs.append(p)
        record_a_while(p, rec)
        assert ini(path).get("Rec1", "ActiveOnAppStart") == "1"
        terminate(p)
        assert not slot_files(rec), "the closed recording kept its slot name: %s" % names(rec)
        assert len([n for n in names(rec) if STAMPED.match(n)]) == 1, names(rec)
        assert ini(path).get("Rec1", "ActiveOnAppStart") == "0", "a normal close left the restart flag on"
        assert os.path.exists(os.path.join(home, "Audio", "Enr01_Test.wav")), "no start-up write test file"

        # 2. Recording again, then killed: the slot file stays and the restart flag stays on.
        p = start(home, "-AutoStart")
        procs.append(p)
        killed_name, _ = record_a_while(p, rec)
        p.send_signal(signal.SIGKILL)
        p.wait(timeout=30)
        killed_size = os.path.getsize(os.path.join(rec, killed_name))
        assert ini(path).get("Rec1", "ActiveOnAppStart") == "1"
        before = set(names(rec))

        # 3. A plain start comes back by itself and does not overwrite the killed run's file.
        p = start(home)
        procs.append(p)
        assert wait_for(lambda: len(names(rec)) == len(before) + 1 and slot_files(rec)), \
            "the recorder did not come back: %s" % names(rec)
        moved = [n for n in set(names(rec)) - before if STAMPED.match(n)]
        assert len(moved) == 1, "the killed run's file was not moved aside: %s" % names(rec)
        assert os.path.getsize(os.path.join(rec, moved[0])) == killed_size, "the killed run's file changed"
        record_a_while(p, rec)
        terminate(p)
        assert not slot_files(rec), names(rec)
        assert len([n for n in names(rec) if STAMPED.match(n)]) == 3, names(rec)
    finally:
        for proc in procs:
            if proc.poll() is None:
                proc.kill()
print("program recording: 1 passed, 0 failed")

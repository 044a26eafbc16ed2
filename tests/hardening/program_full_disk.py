#!/usr/bin/env python3
"""The program on a disk that fills up, a small tmpfs mounted by the test. First the recordings on it
and the journal in the home (another filesystem): the disk check refuses a WAV hour with its journal
lines; an AU recording (no estimate, so the check lets it start) fills the disk and stops with a
journaled write error, its file still decodes, the program keeps running and records again once the
tmpfs is remounted bigger, and the journal keeps every line. Then the home itself on a full tmpfs: the
journal says it cannot write its day file, and once there is room again the day file holds every
line, that report included. Needs root (mount) and a PulseAudio server; exits 77 (skipped) otherwise."""
import glob, os, re, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korvanel_program import holds_home, journal_text, start, terminate, wait_for  # noqa: E402

exe = sys.argv[1]
if not os.environ.get("PULSE_SERVER"):
    print("program full disk: skipped, PULSE_SERVER is unset")
    sys.exit(77)
if os.geteuid() != 0:
    print("program full disk: skipped, mounting a tmpfs needs root")
    sys.exit(77)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, flush=True)
    return condition


def write_ini(home, rec, mount, fmt):
    """The drive's low limit is off: only the space an hour needs counts."""
    with open(os.path.join(home, "Korvanel.ini"), "w") as f:
        f.write("[System]\nFirstUse=0\nClosedOK=1\nDrive_%s_LowLimit=0\n[Rec1]\nDirDest=%s/\nOutputFormat=%d\n"
                "OutputParams=\n" % (mount, rec, fmt))


def recordings(rec):
    return sorted(glob.glob(os.path.join(rec, "Korvanel01_*")), key=os.path.getmtime)


TIME_STAMPED = re.compile(r"_\d\dh\d\dm\d\ds-")


def decoded_seconds(path):
    result = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-ac", "1", "-ar", "8000", "-f", "s16le", "-"],
                            capture_output=True, timeout=120)
    seconds = len(result.stdout) / 16000 if result.returncode == 0 else -1
    if seconds <= 1.0 and os.path.exists(path):   # what the failure will need to be understood
        with open(path, "rb") as f:
            head = f.read(32)
        print("%s: %d bytes, header %s, ffmpeg code %d, %.2f s: %s" % (
            os.path.basename(path), os.path.getsize(path), head.hex(), result.returncode, seconds,
            result.stderr.decode(errors="replace").strip()[:300]), flush=True)
    return seconds


def grow(mount, size):
    return subprocess.run(["mount", "-o", "remount,size=%s" % size, mount]).returncode == 0


def fills_and_comes_back(proc, home, rec, mount):
    """A recording that fills `mount` stops with a journaled error; its file decodes; recording
    resumes once the tmpfs is bigger. Returns the day's journal text at the end."""
    check(wait_for(lambda: "nouvelle tentative toutes les" in journal_text(home), 60),
          "the recording was not journaled as interrupted while the disk filled up")
    check("criture du fichier \"" in journal_text(home), "no write error naming the file")
    check(proc.poll() is None, "the program ended on a full disk")
    # The journal announces the interruption before the stop that closes and renames the file.
    check(wait_for(lambda: any(TIME_STAMPED.search(os.path.basename(f)) for f in recordings(rec)), 30),
          "the interrupted recording was not closed under its time-stamped name: %s" % recordings(rec))
    files = recordings(rec)
    if check(len(files) == 1, "one recording expected on the full disk: %s" % files):
        check(decoded_seconds(files[0]) > 1.0, "the file that filled the disk does not decode")
    check(grow(mount, "8m"), "the tmpfs could not be remounted bigger")
    check(wait_for(lambda: "reprise de l'enregistrement" in journal_text(home), 30),
          "recording did not resume when space came back")
    check(wait_for(lambda: len(recordings(rec)) == 2 and os.path.getsize(recordings(rec)[-1]) > 200000, 30),
          "no new recording grows after space came back: %s" % recordings(rec))
    check(proc.poll() is None, "the program ended")


def journal_lines(home):
    lines = []
    for name in sorted(glob.glob(os.path.join(home, "Log", "*.rtf"))):
        with open(name, "rb") as f:
            lines += re.findall(rb"\\cf\d+ (.*?)\\par\r?\n", f.read())
    return lines


def journal_on_another_filesystem(root):
    home, full = os.path.join(root, "home"), os.path.join(root, "full")
    os.makedirs(home)
    os.makedirs(full)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", full]).returncode != 0:
        print("program full disk: skipped, the tmpfs cannot be mounted here")
        sys.exit(77)
    try:
        # An hour of WAV needs far more than 1 MiB: the check refuses and deactivates the recorder.
        write_ini(home, full, full, 0)
        proc = start(exe, home, "-autostart")
        check(wait_for(lambda: "sactivation de l'enregistreur (pas assez d'espace" in journal_text(home)),
              "the disk check did not refuse a WAV hour")
        text = journal_text(home)
        check("Espace disque insuffisant sur le lecteur \"%s\"" % full in text, "no shortage line naming the drive")
        check("Requis = " in text, "no line with the space required")
        check(not recordings(full), "a WAV recording started on a disk too small for it")
        check(proc.poll() is None, "the program ended after the refusal")
        check(terminate(proc) == 0, "the program did not close cleanly after the refusal")

        write_ini(home, full, full, 5)
        proc = start(exe, home, "-autostart")
        try:
            fills_and_comes_back(proc, home, full, full)
            before = journal_lines(home)
        finally:
            check(terminate(proc) == 0, "the program did not close cleanly after the full disk")
        check(journal_lines(home)[:len(before)] == before, "journal lines were lost around the full disk")
        for path in recordings(full):
            check(decoded_seconds(path) > 1.0, "%s does not decode after the close" % os.path.basename(path))
    finally:
        subprocess.run(["umount", full])


def journal_on_the_full_disk(root):
    """The home on a tmpfs left without a free byte: the program starts all the same, the journal
    says that its day file cannot be written and keeps its lines; once there is room again, the
    next lines (those of the close) bring the whole day to the file."""
    home = os.path.join(root, "tmpfs-home")
    os.makedirs(home)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", home]).returncode != 0:
        return
    try:
        write_ini(home, os.path.join(home, "rec"), home, 5)
        ballast = os.path.join(home, "ballast")
        subprocess.run(["dd", "if=/dev/zero", "of=" + ballast, "bs=4k"], capture_output=True)
        proc = start(exe, home, "-autostart")
        try:
            check(wait_for(lambda: proc.poll() is not None or holds_home(home), 30)
                  and proc.poll() is None, "the program did not start with its home full")
            time.sleep(8)
            check(proc.poll() is None, "the program ended with its home full")
            check(not journal_lines(home), "a day file was written on a full disk")
            os.remove(ballast)
        finally:
            check(terminate(proc) == 0, "the program did not close cleanly with its home on the full disk")
        with open(os.path.join(home, "Korvanel.ini"), encoding="utf-8") as f:
            check("OutputFormat=5" in f.read(), "the settings file lost its content on the full disk")
        text = journal_text(home)
        check(text.count("impossible \\'e0 \\'e9crire") == 1, "the day file does not say once that it could not be written")
        check("de nouveau \\'e9crit" in text, "the day file does not say that it could be written again")
        for line in ("Bienvenue !", "Espace disque insuffisant", "Fermeture fichier"):
            check(line in text, "the day file lost the line %r" % line)
    finally:
        subprocess.run(["umount", home])


with tempfile.TemporaryDirectory() as root:
    journal_on_another_filesystem(root)
    journal_on_the_full_disk(root)
print("program full disk: %d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)

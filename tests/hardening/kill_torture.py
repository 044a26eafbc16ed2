#!/usr/bin/env python3
"""Kill torture: the real program records a 1 kHz tone from the private PulseAudio sink and is
killed with SIGKILL at random moments (start-up, recording, hour split, close), across the nine
formats, each kill followed by a plain restart. Checks, per kill: the recorder comes back by itself
(within a generous bound); every recording decodes (an MP3 killed before its first audio frame
reached the disk holds its ID3 tag alone: accepted when the kill came within 2 s of its birth, the
audio it misses counted as lost); at most 2 s of audio is lost before the kill
(the file's audio ends no earlier than 2 s before it, from its birth time); no journal line written
before the kill is missing from its day file afterwards; no earlier file is changed or replaced, but
a file the kill left without audio may be removed at the next start, with a journal line.

The hour split needs a clock near the hour: every run of the program goes through libfaketime
(Debian's faketime) with a fixed offset from the real clock, so the program's clock never goes back
across restarts; before a run that is to be killed at the split, the offset grows so that the next
hour begins a few seconds after the recorder is back. Monotonic clocks stay real.

    kill_torture.py KORVANEL [--kills N] [--seed S] [--keep DIR]
10 kills by default (the test command); 100 by hand. Prints per-format figures as a table.
Needs a PulseAudio server (scripts/pulse-env); exits 77 (skipped) without one."""
import argparse, array, datetime, glob, math, os, random, re, signal, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korvanel_program import ini  # noqa: E402

FORMATS = ["WAV", "MP3", "WMA", "OGG", "VOX", "AU", "AIFF", "MP4", "FLAC"]   # OutputFormat index
PHASES = ["start-up", "recording", "hour split", "close"]
FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
MAX_LOSS_S = 2.0
RESTART_BOUND_S = 90
DECODE_RATE = 8000

args = argparse.ArgumentParser()
args.add_argument("exe")
args.add_argument("--kills", type=int, default=10)
args.add_argument("--seed", type=int, default=int(time.time()))
args.add_argument("--keep", help="work in this folder and leave it for inspection")
opts = args.parse_args()
if not os.environ.get("PULSE_SERVER"):
    print("kill torture: skipped, PULSE_SERVER is unset")
    sys.exit(77)
if not os.path.exists(FAKETIME_LIB):
    print("kill torture: %s is missing (scripts/install-deps installs faketime)" % FAKETIME_LIB)
    sys.exit(1)

failures = []


def fail(message):
    failures.append(message)
    print("FAILED: " + message, flush=True)


def birth(path):
    """The file's birth time (real clock), or None where the filesystem keeps none; FileNotFoundError
    when the file was renamed or removed meanwhile."""
    done = subprocess.run(["stat", "-c", "%.9W", path], capture_output=True, text=True)
    if done.returncode != 0:
        raise FileNotFoundError(path)
    out = done.stdout.strip()
    try:
        return float(out) or None
    except ValueError:
        return None


def journal_lines(home):
    """Day file name -> its lines' texts (the colour of a line may be renumbered by a rewrite)."""
    days = {}
    for path in sorted(glob.glob(os.path.join(home, "Log", "*.rtf"))):
        with open(path, "rb") as f:
            days[os.path.basename(path)] = re.findall(rb"\\cf\d+ (.*?)\\par\r?\n", f.read())
    return days


def is_subsequence(old, new):
    it = iter(new)
    return all(line in it for line in old)


def decode(path, fmt):
    """(return code, decoded seconds, RMS of the middle) through sox (VOX has no header) or ffmpeg."""
    if fmt == "VOX":
        cmd = ["sox", "-t", "vox", "-r", "8000", "-c", "1", path, "-t", "s16", "-"]
    else:
        cmd = ["ffmpeg", "-v", "error", "-i", path, "-ac", "1", "-ar", str(DECODE_RATE), "-f", "s16le", "-"]
    result = subprocess.run(cmd, capture_output=True, timeout=300)
    if result.returncode != 0 and fmt == "OGG":
        # Killed before its first audio page: the Vorbis headers alone, which ffmpeg refuses and
        # libvorbis reads as an empty stream. The loss check still counts the missing audio.
        result = subprocess.run(["sox", path, "-t", "s16", "-r", str(DECODE_RATE), "-c", "1", "-"],
                                capture_output=True, timeout=300)
    samples = array.array("h", result.stdout[:len(result.stdout) // 2 * 2])
    middle = samples[len(samples) // 10: len(samples) * 9 // 10: 5]
    rms = math.sqrt(sum(v * v for v in middle) / len(middle)) if middle else 0.0
    return result.returncode, len(samples) / DECODE_RATE, rms


def header_only(path, fmt):
    """An MP3 killed before its first audio frame reached the disk: its ID3 tag alone (or nothing)."""
    size = os.path.getsize(path)
    if fmt != "MP3" or size == 0:
        return size == 0
    with open(path, "rb") as f:
        head = f.read(10)
    if len(head) < 10 or head[:3] != b"ID3":
        return False
    tag = 10 + ((head[6] & 0x7f) << 21 | (head[7] & 0x7f) << 14 | (head[8] & 0x7f) << 7 | (head[9] & 0x7f))
    return size <= tag


class Torture:
    def __init__(self, exe, home, rng):
        self.exe, self.home, self.rng = exe, home, rng
        self.rec = os.path.join(home, "rec")
        self.ini = os.path.join(home, "Korvanel.ini")
        os.makedirs(self.rec)
        with open(self.ini, "w") as f:
            f.write("[System]\nAppStartDoStartRec=1\n[Files]\nAudioFileAutoSplit=1\n"
                    "[Rec1]\nDirDest=%s/\nOutputFormat=0\n" % self.rec)
        now = time.time()
        # The day files keep their month by their birth time: the program's month must stay the real one.
        span = datetime.timedelta(hours=opts.kills // 3 + 3)
        moved = datetime.datetime.fromtimestamp(now) + span
        self.offset = 0 if moved.month == datetime.datetime.fromtimestamp(now).month else -4 * 86400
        # A recording is known by its inode and its birth: a file removed at a start-up (a header
        # without audio) frees an inode the next recording may be given.
        self.files = {}      # (inode, birth) -> {"start", "format", "run"}
        self.identities = {}   # (inode, name) -> (status change time, (inode, birth))
        self.runs = []       # per run: its format and the inodes born in it
        self.kills = []
        self.no_audio = set()   # identities of small files that held no audio right after a kill
        self.proc = None
        self.startup_s = 8.0
        self.close_s = 0.8   # how long a close takes, so that most close kills land inside it

    def set_format(self, fmt):
        with open(self.ini, encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r"(?m)^OutputFormat=.*$", "OutputFormat=%d" % FORMATS.index(fmt), text)
        text = re.sub(r"(?m)^OutputParams=.*$", "OutputParams=", text)
        with open(self.ini, "w", encoding="utf-8") as f:
            f.write(text)

    def spawn(self, fmt, *extra):
        env = dict(os.environ, LD_PRELOAD=FAKETIME_LIB, FAKETIME="%+d" % self.offset,
                   FAKETIME_DONT_FAKE_MONOTONIC="1", QT_QPA_PLATFORM="offscreen")
        # The sanitizer runtime of a sanitized build need not come first once libfaketime is preloaded.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        self.proc = subprocess.Popen([self.exe, "--home", self.home, *extra], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.runs.append({"format": fmt, "inodes": [], "spawned": time.time()})

    def identity(self, path, st):
        """(inode, birth): the birth is read again only when the file's status changed."""
        key = (st.st_ino, os.path.basename(path))
        known = self.identities.get(key)
        if known is None or known[0] != st.st_ctime_ns:
            known = (st.st_ctime_ns, (st.st_ino, birth(path)))
            self.identities[key] = known
        return known[1]

    def scan(self):
        """Notes the recordings born since the last scan; returns inode -> (name, size, mtime)."""
        seen = {}
        for path in glob.glob(os.path.join(self.rec, "Korvanel01_*")):
            try:
                st = os.stat(path)
                ident = self.identity(path, st)
            except FileNotFoundError:
                continue   # renamed meanwhile: the next scan finds it
            seen[ident] = (os.path.basename(path), st.st_size, st.st_mtime_ns)
            if ident not in self.files:
                self.files[ident] = {"start": ident[1] or time.time(), "format": self.runs[-1]["format"],
                                         "run": len(self.runs) - 1}
                self.runs[-1]["inodes"].append(ident)
        return seen

    def wait_recording(self, timeout=RESTART_BOUND_S):
        """The start of the run's first recording, or None when none came within `timeout`."""
        end = time.time() + timeout
        while time.time() < end and self.proc.poll() is None:
            self.scan()
            if self.runs[-1]["inodes"]:
                return self.files[self.runs[-1]["inodes"][0]]["start"]
            time.sleep(0.05)
        return None

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        t = time.time()
        self.proc.wait(timeout=30)
        return t

    def note_no_audio(self, seen, before):
        """Decodes the small files born since `before`: those without audio may go at the next start."""
        for inode, (name, size, _) in seen.items():
            if inode not in before["files"] and size <= 65536:
                code, seconds, _ = decode(os.path.join(self.rec, name), self.files[inode]["format"])
                if code != 0 or seconds == 0:
                    self.no_audio.add(inode)

    def removed_as_empty(self, name, days):
        return any(name.encode() in line and b"sans audio" in line for lines in days.values() for line in lines)

    def check_after_kill(self, before):
        """Nothing earlier changed or vanished (but a file without audio removed and journaled);
        every earlier journal line still in its day file."""
        seen = self.scan()
        days = journal_lines(self.home)
        for inode, (name, size, mtime) in before["files"].items():
            now = seen.get(inode)
            if now is None and inode in self.no_audio and self.removed_as_empty(name, days):
                continue
            if now is None:
                fail("%s vanished" % name)
            elif now[1:] != (size, mtime):
                fail("%s was changed (%d -> %d bytes)" % (name, size, now[1]))
        self.note_no_audio(seen, before)
        for day, lines in before["journal"].items():
            if day not in days:
                fail("day file %s vanished" % day)
            elif not is_subsequence(lines, days[day]):
                lost = [line for line in lines if line not in days[day]]
                fail("%d journal line(s) of %s lost, first: %r" % (len(lost), day, lost[:1]))
        return {"files": seen, "journal": days}

    def one_kill(self, number, phase, fmt, state):
        """Restarts the program in `fmt` and kills it in `phase`; returns the state after the kill."""
        self.set_format(fmt)
        extra = []
        if number == 0 or ini(self.ini).get("Rec1", "ActiveOnAppStart", fallback="0") != "1":
            extra = ["-autostart"]   # first run, or a close that had already deactivated the recorder
        split_at = None
        if phase == "hour split":
            lead = self.startup_s + 4
            now = time.time()
            hour = (math.floor((now + self.offset + lead) / 3600) + 1) * 3600
            self.offset = int(hour - lead - now) + 1
            split_at = hour - self.offset
        spawned = time.time()
        self.spawn(fmt, *extra)
        record = {"number": number, "phase": phase, "format": fmt, "run": len(self.runs) - 1, "restart": None,
                  "autostart": bool(extra)}
        if phase == "start-up":
            time.sleep(self.rng.uniform(0.05, self.startup_s))
            record["back"] = None
        else:
            back = self.wait_recording()
            if back is None:
                fail("kill %d: the recorder did not come back within %d s" % (number, RESTART_BOUND_S))
                self.kill()
                return self.check_after_kill(state), record
            self.startup_s = max(self.startup_s * 0.8, back - spawned)
            if phase == "recording":
                time.sleep(self.rng.uniform(0.5, 6.0))
            elif phase == "hour split":
                time.sleep(max(0.0, split_at + self.rng.uniform(-1.0, 2.0) - time.time()))
            else:
                time.sleep(self.rng.uniform(1.0, 4.0))
                self.proc.send_signal(signal.SIGTERM)
                record["term"] = time.time()
                time.sleep(self.rng.uniform(0.0, self.close_s))
        record["alive"] = self.proc.poll() is None
        if not record["alive"] and "term" in record:
            self.close_s = 0.8 * self.close_s
        record["kill"] = self.kill()
        self.kills.append(record)
        return self.check_after_kill(state), record


def run(exe, home, rng):
    t = Torture(exe, home, rng)
    state = {"files": {}, "journal": {}}
    plan = [(PHASES[i % 4], FORMATS[(i * 4) % 9]) for i in range(opts.kills)]
    rng.shuffle(plan)
    started = time.time()
    for number, (phase, fmt) in enumerate(plan):
        state, record = t.one_kill(number, phase, fmt, state)
        print("kill %3d: %-10s %-4s" % (number, phase, fmt), flush=True)
    # The recorder comes back after the last kill too; a normal close ends the torture.
    t.set_format(FORMATS[0])
    t.spawn(FORMATS[0], *([] if ini(t.ini).get("Rec1", "ActiveOnAppStart", fallback="0") == "1" else ["-autostart"]))
    if t.wait_recording() is None:
        fail("the recorder did not come back after the last kill")
    time.sleep(2)
    t.proc.send_signal(signal.SIGTERM)
    if t.proc.wait(timeout=60) != 0:
        fail("the last run did not close cleanly")
    t.check_after_kill(state)
    return t, time.time() - started


def report(t, elapsed):
    decoded = {}
    names = {}
    for path in glob.glob(os.path.join(t.rec, "Korvanel01_*")):
        names[t.identity(path, os.stat(path))] = path
    figures = {fmt: {"kills": 0, "files": 0, "bad": 0, "loss": [], "restart": []} for fmt in FORMATS}
    ended = {}   # inode -> when the run that wrote it was killed or closed
    for k in t.kills:
        for inode in t.runs[k["run"]]["inodes"]:
            ended[inode] = k.get("term", k["kill"])
    for inode, info in t.files.items():
        path = names.get(inode)
        if path is None:
            continue
        code, seconds, rms = decode(path, info["format"])
        decoded[inode] = seconds
        figures[info["format"]]["files"] += 1
        silent = seconds > 2.0 and rms < 1000
        # A kill before the file's first audio reached the disk leaves its header alone; what is
        # missing is counted as lost audio below, within the same 2 s.
        early = header_only(path, info["format"]) and ended.get(inode, 0) - info["start"] <= MAX_LOSS_S
        if (code != 0 and not early) or silent:
            figures[info["format"]]["bad"] += 1
            fail("%s does not decode (code %d, %.2f s, rms %.0f)" % (os.path.basename(path), code, seconds, rms))
    for k in t.kills:
        f = figures[k["format"]]
        f["kills"] += 1
        following = t.runs[k["run"] + 1]["inodes"] if k["run"] + 1 < len(t.runs) else []
        if following:
            k["restart"] = t.files[following[0]]["start"] - k["kill"]
            f["restart"].append(k["restart"])
        inodes = [i for i in t.runs[k["run"]]["inodes"] if i in decoded]
        if not inodes:
            continue
        # A file that joins the previous one at an hour split begins where that one ended.
        start = t.files[inodes[-1]]["start"]
        if len(inodes) > 1:
            start = min(start, t.files[inodes[-2]]["start"] + decoded[inodes[-2]])
        k["loss"] = k.get("term", k["kill"]) - start - decoded[inodes[-1]]
        loss = max(0.0, k["loss"])
        f["loss"].append(loss)
        if loss > MAX_LOSS_S:
            fail("kill %d (%s, %s): %.2f s of audio lost" % (k["number"], k["phase"], k["format"], loss))
    for k in t.kills:
        print("kill %3d: %-10s %-4s loss %s restart %s%s" % (
            k["number"], k["phase"], k["format"], "%+.2f s" % k["loss"] if "loss" in k else "-",
            "%.1f s" % k["restart"] if k["restart"] is not None else "-", "" if k["alive"] else " (not a kill: ended)"))
    phases = {p: sum(1 for k in t.kills if k["phase"] == p) for p in PHASES}
    print("\n%d kills in %.0f s (%s); seed %d; %d restarts took -autostart (restart flag off: a close had deactivated the recorder)"
          % (len(t.kills), elapsed, ", ".join("%s %d" % kv for kv in phases.items()), opts.seed,
             sum(1 for k in t.kills if k["autostart"]) - 1))
    print("| Format | Kills | Files | Decode failures | Worst loss (s) | Restart median / max (s) |")
    print("|---|---|---|---|---|---|")
    for fmt in FORMATS:
        f = figures[fmt]
        restart = sorted(f["restart"])
        print("| %s | %d | %d | %d | %s | %s |" % (
            fmt, f["kills"], f["files"], f["bad"], "%.2f" % max(f["loss"]) if f["loss"] else "-",
            "%.1f / %.1f" % (restart[len(restart) // 2], restart[-1]) if restart else "-"))


def with_tone():
    """A 1 kHz tone at -6 dBFS into the null sink for the whole torture, fed with a short latency as
    a sound card delivers its periods: with pacat's default (2 s) the null sink renders in blocks of
    about 1.5 s, a freshly opened capture waits for the next one, and that wait, which a real input
    never makes, would count as audio lost after every restart."""
    sox = subprocess.Popen(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-t", "raw", "-",
                            "synth", "7200", "sine", "1000", "vol", "0.5"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
    pacat = subprocess.Popen(["pacat", "--playback", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                              "--latency-msec=50"],
                             stdin=sox.stdout, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    sox.stdout.close()
    return sox, pacat


rng = random.Random(opts.seed)
tone = with_tone()
torture = None
try:
    if opts.keep:
        os.makedirs(opts.keep, exist_ok=True)
        home = tempfile.mkdtemp(dir=opts.keep)
        torture, elapsed = run(opts.exe, home, rng)
        report(torture, elapsed)
    else:
        with tempfile.TemporaryDirectory() as home:
            torture, elapsed = run(opts.exe, home, rng)
            report(torture, elapsed)
finally:
    if torture and torture.proc and torture.proc.poll() is None:
        torture.proc.kill()
    for p in tone:
        p.kill()
        p.wait()
print("kill torture: %d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)

"""Shared steps of the tests that run the real program: reading its settings file, waiting for a
condition, starting it on a home folder and closing it as the desktop would (SIGTERM)."""
import configparser, fcntl, glob, math, os, signal, struct, subprocess, time


def ini(path, keep_case=False):
    parser = configparser.ConfigParser(strict=False, interpolation=None)
    parser.optionxform = str if keep_case else str.lower
    parser.read(path, encoding="utf-8")
    return parser


def wait_for(predicate, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        if predicate():
            return True
        time.sleep(0.2)
    return False


def holds_home(home):
    """True while a program holds the lock on its home folder."""
    fd = os.open(home, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(fd)


def start(exe, home, *args, output=subprocess.DEVNULL):
    return subprocess.Popen([exe, "--home", home, *args], stdout=output, stderr=subprocess.STDOUT)


def terminate(proc, timeout=60):
    """SIGTERM, then the exit code; a program that does not end is killed and the test fails."""
    proc.send_signal(signal.SIGTERM)
    try:
        return proc.wait(timeout=timeout)
    finally:
        if proc.poll() is None:
            proc.kill()


def journal_text(home):
    """The day files of the journal as text (accents stay RTF escapes)."""
    text = ""
    for name in glob.glob(os.path.join(home, "Log", "*.rtf")):
        with open(name, "rb") as f:
            text += f.read().decode("cp1252", errors="replace")
    return text


def tone_silence_tone(path, silence_s, rate=44100):
    """5 s of a -6 dBFS tone, `silence_s` s of silence, then 6 s of the tone, 16-bit stereo."""
    tone = [int(16384 * math.sin(2 * math.pi * 440 * n / rate)) for n in range(rate)]
    second_of_tone = b"".join(struct.pack("<hh", v, v) for v in tone)
    with open(path, "wb") as f:
        f.write(second_of_tone * 5 + b"\0" * (4 * rate * silence_s) + second_of_tone * 6)

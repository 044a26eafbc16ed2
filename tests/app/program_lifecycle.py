#!/usr/bin/env python3
"""The program itself: started with --home under the offscreen platform, it creates its settings file
owner-only with the running markers and a trace between banners; SIGTERM closes it through the close
sequence with exit code 0 and the normal-close marker."""
import configparser, os, signal, subprocess, sys, tempfile, time

exe = sys.argv[1]


def ini(path):
    parser = configparser.ConfigParser(strict=False, interpolation=None)
    parser.optionxform = str.lower
    parser.read(path, encoding="utf-8")
    return parser


def wait_for(predicate, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        if predicate():
            return True
        time.sleep(0.2)
    return False


def run_once(home):
    path = os.path.join(home, "Korvanel.ini")
    proc = subprocess.Popen([exe, "--home", home], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        running = wait_for(lambda: os.path.exists(path) and ini(path).get("System", "ClosedOK", fallback="") == "0")
        assert running, "ClosedOK=0 never appeared: " + (proc.stdout.read1().decode(errors="replace") if proc.poll() is not None else "")
        assert proc.poll() is None, "the program ended by itself"
        mode = os.stat(path).st_mode & 0o777
        assert mode == 0o600, "settings file mode %o" % mode
        assert ini(path).get("System", "IniWriteTest") == "OK"
        time.sleep(1)
        proc.send_signal(signal.SIGTERM)
        code = proc.wait(timeout=60)
    finally:
        if proc.poll() is None:
            proc.kill()
    assert code == 0, "exit code %d" % code
    assert ini(path).get("System", "ClosedOK") == "1", "ClosedOK not set by the close"


with tempfile.TemporaryDirectory() as home:
    with open(os.path.join(home, "Korvanel.ini"), "w") as f:
        f.write("[System]\nAppDebug=1\n")
    run_once(home)
    run_once(home)
    with open(os.path.join(home, "debug.txt"), encoding="utf-8", newline="") as f:
        lines = f.read().split("\r\n")
    assert lines.count("Open Debug file...") == 2, lines
    assert lines.count("Close Debug file.") == 2, lines
    assert lines[0] == "-" * 42 and lines[-2] == "-" * 42, lines
print("program lifecycle: 1 passed, 0 failed")

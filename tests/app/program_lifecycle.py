#!/usr/bin/env python3
"""The program itself: started with --home under the offscreen platform, it creates its settings file
owner-only with the running markers and a trace between banners; SIGTERM closes it through the close
sequence with exit code 0 and the normal-close marker."""
import os, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korvanel_program import ini, start, terminate, wait_for  # noqa: E402

exe = sys.argv[1]


def run_once(home):
    path = os.path.join(home, "Korvanel.ini")
    proc = start(exe, home, output=subprocess.PIPE)
    try:
        running = wait_for(lambda: os.path.exists(path) and ini(path).get("System", "ClosedOK", fallback="") == "0")
        assert running, "ClosedOK=0 never appeared: " + (proc.stdout.read1().decode(errors="replace") if proc.poll() is not None else "")
        assert proc.poll() is None, "the program ended by itself"
        mode = os.stat(path).st_mode & 0o777
        assert mode == 0o600, "settings file mode %o" % mode
        assert ini(path).get("System", "IniWriteTest") == "OK"
        time.sleep(1)
    finally:
        code = terminate(proc)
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

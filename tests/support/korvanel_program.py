"""Shared steps of the tests that run the real program: reading its settings file, waiting for a
condition, starting it on a home folder and closing it as the desktop would (SIGTERM)."""
import configparser, signal, subprocess, time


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

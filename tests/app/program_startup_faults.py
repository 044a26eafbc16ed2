#!/usr/bin/env python3
"""The program itself on an operator's bad day: a close asked for at any moment of start-up, a
second program on the same home, and command-line mistakes."""
import glob, os, re, shutil, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korvanel_program import holds_home, ini, start, terminate, wait_for  # noqa: E402

exe = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def running(path):
    return os.path.exists(path) and ini(path).get("System", "ClosedOK", fallback="") == "0"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def journal_text(home):
    text = ""
    for name in glob.glob(os.path.join(home, "Log", "*.rtf")):
        with open(name, "rb") as f:
            text += f.read().decode("cp1252", errors="replace")
    return text


def close_during_start_up(home):
    """Catches a close that runs before the settings are loaded (and saves zeros over them) or that
    leaves a program nobody can close: at every moment the settings file stays byte-identical and
    the program ends within 5 s of the signal."""
    path = os.path.join(home, "Korvanel.ini")
    proc = start(exe, home)
    check(wait_for(lambda: running(path)), "the reference run never started")
    time.sleep(1)
    check(terminate(proc) == 0, "the reference run did not close cleanly")
    reference = read(path)
    for delay in (0.05, 0.1, 0.2, 0.3, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0):
        proc = start(exe, home)
        time.sleep(delay)
        asked = time.time()
        try:
            code = terminate(proc, timeout=5)
        except subprocess.TimeoutExpired:
            code = None
        check(code is not None, "still running 5 s after SIGTERM at %.2f s" % delay)
        check(time.time() - asked < 5.5, "closed %.1f s after SIGTERM at %.2f s" % (time.time() - asked, delay))
        check(read(path) == reference, "settings changed by SIGTERM at %.2f s" % delay)


def second_program(home):
    """Catches a second program on the same home that touches the first one's files, also once
    every file of the home that could serve as a lock has been deleted."""
    path = os.path.join(home, "Korvanel.ini")
    first = start(exe, home)
    check(wait_for(lambda: running(path)), "the first program never started")
    check(holds_home(home), "the first program does not hold its home")
    time.sleep(1)
    for remove_lock_files in (False, True):
        if remove_lock_files:
            for name in glob.glob(os.path.join(home, "*.lock")):
                os.remove(name)
        settings, journal = read(path), journal_text(home)
        second = subprocess.run([exe, "--home", home], capture_output=True, timeout=60)
        check(second.returncode != 0, "the second program exited with 0")
        check("fonctionne déjà" in second.stderr.decode(errors="replace"), "no message on stderr: %r" % second.stderr)
        check(read(path) == settings, "the second program changed the settings file")
        check(journal_text(home) == journal, "the second program changed the journal")
    check(terminate(first) == 0, "the first program did not close cleanly")


def command_line(root):
    """Catches a home that cannot be used, or a missing value, taken silently; an unknown argument
    ignored without a word; --autostart refused; --help or --version that need a display, touch a
    folder or end with an error."""
    bare = {k: v for k, v in os.environ.items() if k not in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY")}
    beside = set(os.listdir(os.path.dirname(os.path.abspath(exe))))
    for arg, expected in (("--help", "Utilisation : korvanel [OPTION]..."), ("--version", "korvanel (Korvanel) ")):
        result = subprocess.run([exe, "-autostart", arg], capture_output=True, env=bare, timeout=60)
        check(result.returncode == 0, "%s exited with %d: %r" % (arg, result.returncode, result.stderr))
        check(result.stdout.decode().startswith(expected), "%s printed %r" % (arg, result.stdout))
    check(set(os.listdir(os.path.dirname(os.path.abspath(exe)))) == beside, "--help or --version wrote beside the program")
    # The build puts the read-me beside the program: --help names it there, and names nothing that is not there.
    help_text = subprocess.run([exe, "--help"], capture_output=True, env=bare, timeout=60).stdout.decode()
    named = re.findall(r"^(?:Lisez-moi|Guide de l'utilisateur) : (.*)$", help_text, re.M)
    check(os.path.join(os.path.dirname(os.path.abspath(exe)), "A_Lire.txt") in [os.path.abspath(p) for p in named],
          "--help does not name the read-me beside the program: %r" % help_text)
    check(all(os.path.isfile(p) for p in named), "--help names a document that is not there: %r" % named)
    a_file = os.path.join(root, "a-file")
    open(a_file, "w").close()
    for args, expected in ((["--home"], "L'option --home demande un dossier"),
                           (["--home", a_file], "n'est pas un dossier"),
                           (["--home", os.path.join(a_file, "sub")], "ne peut pas être créé")):
        result = subprocess.run([exe, *args], capture_output=True, timeout=60)
        check(result.returncode != 0, "%s exited with 0" % args)
        check(expected in result.stderr.decode(errors="replace"), "%s: stderr %r" % (args, result.stderr))
    home = os.path.join(root, "home")
    os.mkdir(home)
    path = os.path.join(home, "Korvanel.ini")
    proc = subprocess.Popen([exe, "--home", home, "--bogus", "--autostart"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    check(wait_for(lambda: running(path) and "Bienvenue" in journal_text(home)), "did not start with --bogus")
    text = journal_text(home)
    check("Argument inconnu ignor" in text and "--bogus" in text, "the unknown argument is not journaled")
    check("activation automatique de l'enregistrement" in text, "--autostart was not taken")
    check(terminate(proc) == 0, "did not close cleanly")
    check("--bogus" in proc.stderr.read().decode(errors="replace"), "the unknown argument is not on stderr")


with tempfile.TemporaryDirectory() as root:
    for step in (close_during_start_up, second_program):
        home = os.path.join(root, step.__name__)
        os.mkdir(home)
        step(home)
    command_line(root)
print("program start-up faults: %d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)

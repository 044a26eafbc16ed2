#!/usr/bin/env python3
"""The installed package (scripts/package-check installs it first): the program finds its libraries,
answers --help and --version without a display, names a read-me and a guide that are installed;
the desktop entry is valid, the man page renders without a warning, the guide has every chapter of
its source with every screenshot that exists, the icons have their sizes, the units name the
installed program; started offscreen with a private home it runs and closes on SIGTERM with exit
code 0, and without --home it keeps its files in the user's data folder, never beside itself."""
import glob, os, re, subprocess, sys, tempfile, unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korvanel_program import ini, start, terminate, wait_for  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EXE = "/usr/bin/korvanel"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def run(*args, env=None):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=120, env=env)


def program_answers():
    """Catches a missing library, --help or --version that need a display or exit non-zero, and
    documents named by --help that the package does not install."""
    missing = [line for line in run("ldd", EXE).stdout.splitlines() if "not found" in line]
    check(not missing, "libraries not found: %s" % missing)
    bare = {k: v for k, v in os.environ.items() if k not in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY")}
    version = run(EXE, "--version", env=bare)
    package_version = run("dpkg-query", "-W", "-f=${Version}", "korvanel").stdout
    check(version.returncode == 0 and version.stdout.splitlines()[:1] == ["korvanel (Korvanel) " + package_version],
          "--version: %d %r" % (version.returncode, version.stdout))
    help_ = run(EXE, "--help", env=bare)
    check(help_.returncode == 0 and help_.stdout.startswith("Utilisation : korvanel"), "--help: %r" % help_.stdout)
    for label in ("Lisez-moi", "Guide de l'utilisateur"):
        found = re.search(r"^%s : (\S+)$" % label, help_.stdout, re.M)
        check(found and os.path.isfile(found.group(1)), "--help names no installed %s: %r" % (label, help_.stdout))
    for name in ("A_Lire.txt", "Korvanel.pdf"):
        check(os.path.isfile("/usr/share/doc/korvanel/" + name), "/usr/share/doc/korvanel/%s leads nowhere" % name)


def desktop_files():
    """Catches an invalid desktop entry, a man page that does not render cleanly, icons of the
    wrong size and units that name a program or page that is not there."""
    entry = "/usr/share/applications/korvanel.desktop"
    result = run("desktop-file-validate", entry)
    check(result.returncode == 0 and not result.stdout.strip(), "desktop entry: %s" % result.stdout)
    man = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", "/usr/share/man/man1/korvanel.1.gz"],
                         capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ=""), timeout=60)
    check(man.returncode == 0 and not man.stderr, "man page warnings: %r" % man.stderr)
    text = run("man", "-P", "cat", "korvanel").stdout
    check("NOM" in text and "--home" in text and "SIGTERM" in text, "man korvanel: %r" % text[:200])
    for size in (16, 22, 24, 32, 48, 64, 128, 256):
        kind = run("file", "/usr/share/icons/hicolor/%dx%d/apps/korvanel.png" % (size, size)).stdout
        check("PNG image data, %d x %d" % (size, size) in kind, "icon %d: %s" % (size, kind))
    for unit in glob.glob("/usr/lib/systemd/user/korvanel*.service"):
        result = run("systemd-analyze", "verify", unit)
        check(result.returncode == 0, "%s: %s" % (unit, result.stderr))
    check(len(glob.glob("/usr/lib/systemd/user/korvanel*.service")) == 2, "the two user units are not installed")


def guide():
    """Catches a guide that lost a chapter or a screenshot, or that is not A4."""
    with open(os.path.join(SOURCE, "docs", "Korvanel.md"), encoding="utf-8") as f:
        source = f.read()
    chapters = re.findall(r"^# (.+)$", source, re.M)
    images = [name for name in re.findall(r"!\[[^\]]*\]\(([^)\s]+)\)", source)
              if os.path.exists(os.path.join(SOURCE, "docs", name))]
    pdf = "/usr/share/korvanel/Korvanel.pdf"
    info = run("pdfinfo", pdf).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    check(pages >= len(chapters), "%d pages for %d chapters" % (pages, len(chapters)))
    check("(A4)" in info, "not A4: %s" % info)
    text = re.sub(r"\s+", " ", unicodedata.normalize("NFKC", run("pdftotext", pdf, "-").stdout))   # "fi" ligatures
    for title in chapters:
        check(re.sub(r"\s+", " ", title) in text, "chapter missing from the guide: %s" % title)
    rows = run("pdfimages", "-list", pdf).stdout.splitlines()[2:]
    embedded = sum(1 for row in rows if row.split()[2] == "image")   # not the alpha masks
    check(embedded == len(images), "%d images in the guide, %d screenshots named that exist" % (embedded, len(images)))


def runs_with_private_home(root):
    """Catches an installed program that does not start offscreen or does not close on SIGTERM."""
    home = os.path.join(root, "home")
    os.mkdir(home)
    path = os.path.join(home, "Korvanel.ini")
    proc = start(EXE, home)
    try:
        check(wait_for(lambda: os.path.exists(path) and ini(path).get("System", "ClosedOK", fallback="") == "0"),
              "the installed program never started")
    finally:
        code = terminate(proc)
    check(code == 0, "SIGTERM: exit code %d" % code)
    check(ini(path).get("System", "ClosedOK", fallback="") == "1", "the close did not mark a normal close")


def keeps_its_files_in_the_data_folder(root):
    """Catches an installed program run by root that writes beside itself in /usr/bin, or a default
    recordings folder outside the user's documents."""
    user = os.path.join(root, "user")
    os.mkdir(user)
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env["HOME"] = user
    data = os.path.join(user, ".local", "share", "korvanel")
    path = os.path.join(data, "Korvanel.ini")
    beside = set(os.listdir(os.path.dirname(EXE)))
    proc = subprocess.Popen([EXE], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    try:
        check(wait_for(lambda: os.path.exists(path) and ini(path).get("System", "ClosedOK", fallback="") == "0"),
              "no settings in %s" % data)
    finally:
        code = terminate(proc)
    check(code == 0, "SIGTERM without --home: exit code %d" % code)
    check(set(os.listdir(os.path.dirname(EXE))) == beside, "files written beside the program in /usr/bin")
    check(os.path.isdir(os.path.join(data, "Log")), "no journal folder in %s" % data)
    dest = ini(path).get("Rec1", "DirDest", fallback="")
    check(dest.rstrip("/") == os.path.join(user, "Documents", "Audio"), "default recordings folder %r" % dest)


program_answers()
desktop_files()
guide()
with tempfile.TemporaryDirectory() as root:
    runs_with_private_home(root)
    keeps_its_files_in_the_data_folder(root)
print("installed package: %d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)

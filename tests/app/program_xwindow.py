#!/usr/bin/env python3
"""The real window under a real X server (Xvfb): at the first start, under a real window manager
(twm, which frames each window with a title bar), the journal window placed under the main
window's frame; then, driven with the mouse and the keyboard as an operator would (xdotool), every
menu opened, the options dialog opened and closed with OK, the
drives window, the journal and the about box, the format changed, the recorder activated (it
records) and deactivated, then the program closed from its tool bar. No crash, exit code 0, and
not one Qt warning on the error output. Screenshots go to the folder given as second argument.
Needs Xvfb, twm and xdotool (scripts/install-deps) and a PulseAudio server (scripts/pulse-env); exits 77
(skipped) without them."""
import glob, os, re, shutil, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korvanel_program import ini, journal_text, wait_for  # noqa: E402

exe = sys.argv[1]
shots = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="korvanel-x-")
os.makedirs(shots, exist_ok=True)
if not (shutil.which("Xvfb") and shutil.which("twm") and shutil.which("xdotool") and shutil.which("import")):
    print("program xwindow: skipped, Xvfb, twm, xdotool or ImageMagick is missing")
    sys.exit(77)
if not os.environ.get("PULSE_SERVER"):
    print("program xwindow: skipped, PULSE_SERVER is unset")
    sys.exit(77)

# Where the main window's controls sit, from its top-left corner (fixed font and style: Fusion with
# DejaVu). The tool bar's buttons are about 28 pixels wide, so a click lands well inside each one.
MENUS = {"Fichier": (30, 8), "Enregistreur": (101, 8), "Défauts": (175, 8), "Outils": (231, 8), "Aide": (273, 8)}
TOOLS = {"log": (86, 34), "drives": (122, 34), "player": (152, 34), "start": (184, 34), "stop": (213, 34), "options": (286, 34),
         "close": (321, 34)}
FORMAT_BOX = (150, 233)
PLAYER_PLAY = (24, 680)   # from the player window's top-left corner
# Lines Qt writes when something is wrong with a widget, a painter, a layout or a connection.
QT_WARNING = re.compile(r"^(QWidget|QObject|QPainter|QLayout|QPixmap|QFont|QAction|QMenu|QXcb|qt\.|Qt:|QMetaObject|"
                        r"QBackingStore|QAccessible|QSocketNotifier|QTimer)|Warning|warning")


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=False, capture_output=True, text=True).stdout.strip()


def window(title):
    ids = xdo("search", "--onlyvisible", "--name", title).split()
    return ids[0] if ids else None


def origin(wid):
    out = xdo("getwindowgeometry", wid)
    x, y = re.search(r"Position: (\d+),(\d+)", out).groups()
    return int(x), int(y)


def click(main, point, button=1):
    ox, oy = origin(main)
    xdo("mousemove", ox + point[0], oy + point[1])
    time.sleep(0.2)
    xdo("mousedown", button)   # a press and a release at once would open a menu and close it again
    time.sleep(0.15)
    xdo("mouseup", button)
    time.sleep(0.6)


def key(*keys):
    for k in keys:
        xdo("key", k)
        time.sleep(0.3)


def shot(name):
    subprocess.run(["import", "-window", "root", os.path.join(shots, name + ".png")], check=True)


def visible_windows():
    return len(xdo("search", "--onlyvisible", "--class", "korvanel").split())


def open_and_close(main, tool, title, name, closing_keys=("Escape",)):
    click(main, TOOLS[tool])
    assert wait_for(lambda: window(title), 20), "the window \"%s\" did not open" % title
    shot(name)
    key(*closing_keys)
    assert wait_for(lambda: not window(title), 20), "the window \"%s\" did not close" % title


def frame_of(wid):
    """The window's frame (the window manager's parent window) as (left, top, right, bottom)."""
    parent = re.search(r"Parent window id: (0x[0-9a-f]+)", subprocess.run(
        ["xwininfo", "-children", "-id", wid], capture_output=True, text=True).stdout).group(1)
    info = subprocess.run(["xwininfo", "-id", parent], capture_output=True, text=True).stdout
    x, y, w, h = (int(re.search(label + r":\s+(-?\d+)", info).group(1))
                  for label in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    return x, y, x + w, y + h


def start_twm(home):
    """twm that places each window where the program asks, without waiting for a click."""
    rc = os.path.join(home, "twmrc")
    with open(rc, "w") as f:
        f.write('UsePPosition "on"\nRandomPlacement\nNoGrabServer\n')
        # Xvfb has no font files: the fonts it builds in.
        for item in ("TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"):
            f.write('%s "fixed"\n' % item)
    return subprocess.Popen(["twm", "-f", rc], env=dict(os.environ, LANG="C", LC_ALL="C"), stderr=subprocess.DEVNULL)


def start_xvfb():
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = f.readline().strip()
    return proc, ":" + display


xvfb, display = start_xvfb()
os.environ["DISPLAY"] = display
os.environ["QT_QPA_PLATFORM"] = "xcb"
proc = None
failures = []
with tempfile.TemporaryDirectory() as home:
    wm = start_twm(home)
    rec = os.path.join(home, "rec")
    os.makedirs(rec)
    path = os.path.join(home, "Korvanel.ini")
    with open(path, "w") as f:
        f.write("[System]\nAppStartDoWriteTest=0\n[Files]\nAudioFileAutoSplit=1\n[Rec1]\nDirDest=%s/\nOutputFormat=1\n" % rec)
    errors = open(os.path.join(home, "stderr.txt"), "w+")
    try:
        proc = subprocess.Popen([exe, "--home", home], stdout=subprocess.DEVNULL, stderr=errors)
        assert wait_for(lambda: window("^Korvanel - "), 60), "the main window did not appear"
        main = window("^Korvanel - ")
        assert wait_for(lambda: "Bienvenue" in journal_text(home), 60), "the start-up did not end"
        time.sleep(1)
        shot("main")
        assert wait_for(lambda: window("^Journal"), 20), "the journal window is not shown at the first start"
        main_frame, log_frame = frame_of(main), frame_of(window("^Journal"))
        assert log_frame[1] >= main_frame[3], \
            "the journal window (frame %s) covers the main window (frame %s)" % (log_frame, main_frame)
        # The rest is driven without the window manager, whose focus follows the pointer.
        wm.terminate()
        wm.wait(timeout=30)
        time.sleep(0.5)

        for name, point in MENUS.items():
            before = visible_windows()
            click(main, point)
            assert visible_windows() == before + 1, "the menu %s did not open (%d then %d windows)" % (name, before, visible_windows())
            shot("menu-" + name)
            key("Escape")

        ini_time = os.path.getmtime(path)
        open_and_close(main, "options", "Options / Préférences utilisateur", "options", ("Return",))
        # The settings are saved once the dialog has gone: on a loaded machine a moment after it.
        assert wait_for(lambda: os.path.getmtime(path) > ini_time, 10), "OK in the options dialog did not save the settings"
        open_and_close(main, "drives", "Lecteurs / Espaces de stockage", "drives")
        click(main, TOOLS["log"])
        assert window("Journal"), "the journal window is not shown"

        click(main, MENUS["Aide"])
        key("Up", "Return")   # the last item: "A propos..."
        assert wait_for(lambda: window("^A propos"), 20), "the about box did not open"
        shot("about")
        key("Escape")
        assert wait_for(lambda: not window("^A propos"), 20)

        click(main, FORMAT_BOX)   # the format list: the next format down
        key("Down", "Return")
        click(main, TOOLS["start"])
        assert wait_for(lambda: glob.glob(os.path.join(rec, "Korvanel01_*")), 30), "the recorder does not record"
        time.sleep(3)
        shot("recording")
        click(main, TOOLS["player"])   # the hour being recorded, played
        assert wait_for(lambda: window("^Enregistrements audio"), 20), "the player did not open"
        player = window("^Enregistrements audio")
        time.sleep(2)
        click(player, PLAYER_PLAY)
        time.sleep(3)
        shot("player")
        xdo("windowmove", player, 0, 340)   # off the main window's tool bar
        time.sleep(0.5)
        click(main, TOOLS["stop"])
        assert wait_for(lambda: not [n for n in os.listdir(rec) if re.search(r"_\d\dh-\d\dh\.", n)], 30), \
            "the recording did not stop: %s" % os.listdir(rec)
        click(main, TOOLS["close"])
        code = proc.wait(timeout=60)
        assert code == 0, "exit code %d" % code
        assert ini(path).get("Rec1", "OutputFormat") != "1", "the format chosen in the list was not kept"
    except (AssertionError, subprocess.SubprocessError) as e:
        failures.append(str(e))
    finally:
        if proc and proc.poll() is None:
            subprocess.run(["import", "-window", "root", os.path.join(shots, "failure.png")], check=False)
            proc.kill()
        wm.terminate()
        wm.wait(timeout=30)
        xvfb.terminate()
        xvfb.wait(timeout=30)
    errors.seek(0)
    error_lines = errors.read().splitlines()
    warnings = [line for line in error_lines if QT_WARNING.search(line)]
    if warnings:
        failures.append("Qt warnings on the error output:\n" + "\n".join(warnings))
    if failures:
        failures.append("the program's error output ends with:\n" + "\n".join(error_lines[-40:]))
        journal = [line for line in journal_text(home).splitlines() if re.search(r"\d\d:\d\d:\d\d", line)]
        failures.append("the journal ends with:\n" + "\n".join(journal[-30:]))

if failures:
    print("program xwindow: FAILED\n" + "\n".join(failures) + "\nscreenshots in " + shots)
    sys.exit(1)
print("program xwindow: 1 passed, 0 failed (screenshots in %s)" % shots)

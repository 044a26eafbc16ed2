#!/usr/bin/env python3
"""The monitoring page in a real headless browser (Debian's chromium through chromium-driver and
selenium): the recorder's state appears and refreshes by itself, the journal and the 31-day grid
are shown, and a click on a cell then on a file plays that recording in the page's audio element,
whose time advances; without a login the server answers only requests whose Host names the
loopback. With PULSE_SERVER set the program records meanwhile. Usage:
program_monitoring_page.py KORVANEL [SCREENSHOT.png]. Exits 77 only where chromium, its driver or
selenium is not installed."""
import json, math, os, shutil, struct, sys, tempfile, time, wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import korvanel_program  # noqa: E402
from korvanel_program import wait_for  # noqa: E402
from monitoring_client import free_port, get, raw, slot_name, write_settings, yesterday  # noqa: E402

exe = sys.argv[1]
screenshot = sys.argv[2] if len(sys.argv) > 2 else None
chromium = shutil.which("chromium")
driver_path = shutil.which("chromedriver")
try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    webdriver = None
if not chromium or not driver_path or webdriver is None:
    print("program monitoring page: skipped, chromium, chromedriver or selenium is missing")
    sys.exit(77)


def tone(path, seconds, rate=44100):
    frames = b"".join(struct.pack("<hh", v, v) for v in
                      (int(8000 * math.sin(2 * math.pi * 440 * n / rate)) for n in range(rate)))
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames * seconds)


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


recording_run = bool(os.environ.get("PULSE_SERVER"))
with tempfile.TemporaryDirectory() as home:
    rec = os.path.join(home, "rec")
    os.makedirs(rec)
    port = free_port()
    write_settings(home, rec, port)
    # The page is opened on the loopback, where the server asks no login when no user is set.
    path = os.path.join(home, "Korvanel.ini")
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write("\n".join(l for l in text.splitlines() if not l.startswith(("User=", "Password="))) + "\n")
    day = yesterday()
    finished = slot_name(day, 10)
    tone(os.path.join(rec, finished), 30)
    proc = korvanel_program.start(exe, home, *(["-autostart"] if recording_run else []))
    browser = None
    try:
        def up():
            try:
                return get(port, "/status.json")[0] == 200
            except OSError:
                return False
        assert wait_for(up, 60), "the server did not answer"
        # Without a login only requests naming the loopback are answered: a page of another site
        # whose name points at 127.0.0.1 reads nothing.
        for host, expected in (("evil.example", 403), ("evil.example:%d" % port, 403), ("10.0.0.1", 403),
                               ("127.0.0.1:%d" % port, 200), ("localhost", 200), ("[::1]:%d" % port, 200)):
            got = raw(port, ("GET /status.json HTTP/1.1\r\nHost: %s\r\n\r\n" % host).encode())
            check(got == expected, "Host %s: %d, not %d" % (host, got, expected))
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    "--autoplay-policy=no-user-gesture-required", "--window-size=1400,1300",
                    "--user-data-dir=" + os.path.join(home, "browser")):
            options.add_argument(arg)
        browser = webdriver.Chrome(service=Service(executable_path=driver_path), options=options)
        browser.set_page_load_timeout(30)
        browser.get("http://127.0.0.1:%d/" % port)
        expected = "recording" if recording_run else "inactive"
        panel_state = lambda: browser.execute_script(
            "const s = document.querySelector('#recorders .status'); return s ? s.dataset.state : null;")
        check(wait_for(lambda: panel_state() == expected, 30), "state shown: %s" % panel_state())
        check(browser.find_element(By.ID, "mainStatus").text != "Connexion au programme...", "banner not filled")
        stamp = browser.find_element(By.ID, "updated").text
        check(wait_for(lambda: browser.find_element(By.ID, "updated").text != stamp, 10), "no refresh by itself")
        check(wait_for(lambda: "Bienvenue" in browser.find_element(By.ID, "journal").text, 20), "journal not shown")
        rows = browser.find_elements(By.CSS_SELECTOR, "#grid tr")
        check(len(rows) == 32, "grid rows: %d" % len(rows))
        cell = browser.find_element(By.CSS_SELECTOR, '#grid td[data-day="1"][data-hour="10"]')
        check(cell.text == "1", "the finished file's cell: %r" % cell.text)
        cell.click()
        items = browser.find_elements(By.CSS_SELECTOR, "#files li")
        check([i.text for i in items] == [finished], "files of the slot: %s" % [i.text for i in items])
        if items:
            items[0].click()
            current = lambda: browser.execute_script("return document.getElementById('audio').currentTime;")
            check(wait_for(lambda: current() > 1.0, 20), "the audio element does not play: %s" % current())
            # Seeking asks the server for a byte range.
            browser.execute_script("document.getElementById('audio').currentTime = 20;")
            check(wait_for(lambda: current() > 20.5, 20), "seeking failed: %s" % current())
        if recording_run:
            now_cell = browser.find_elements(By.CSS_SELECTOR, "#grid td.recording")
            check(len(now_cell) == 1, "the hour being recorded is not marked")
            if now_cell:
                now_cell[0].click()
                items = browser.find_elements(By.CSS_SELECTOR, "#files li")
                if items:
                    items[0].click()
                    check(wait_for(lambda: current() > 0.5, 20), "the hour being recorded does not play")
            time.sleep(1)
        if screenshot:
            browser.save_screenshot(screenshot)
        code = korvanel_program.terminate(proc)
        check(code == 0, "exit code %d" % code)
    finally:
        if browser:
            browser.quit()
        if proc.poll() is None:
            proc.kill()

if failures:
    print("program monitoring page: 0 passed, 1 failed")
    sys.exit(1)
print("program monitoring page: 1 passed, 0 failed")

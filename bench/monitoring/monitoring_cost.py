#!/usr/bin/env python3
"""Cost of the monitoring server: the program records WAV from a private PulseAudio null sink
(started here) for SECONDS in each of three runs, one after the other: server off, server on and
idle, server on with ten clients each polling /status.json once a second (plus /metrics every
tenth poll). For each run: the program's CPU-seconds (utime + stime of /proc/PID/stat, after a
warm-up) scaled to one audio hour, and the requests answered. Every client stops by itself at the
end of its run; all traffic is on 127.0.0.1.
    bench/monitoring/monitoring_cost.py <path to korvanel> [seconds per run, default 120]"""
import http.client, os, subprocess, sys, tempfile, threading, time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "support"))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "monitoring"))
import korvanel_program  # noqa: E402
from monitoring_client import auth, free_port, write_settings  # noqa: E402

exe = os.path.realpath(sys.argv[1])
seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 120
WARMUP = 10
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def poller(port, until, counts):
    n = 0
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    while time.time() < until:
        began = time.time()
        path = "/metrics" if n % 10 == 9 else "/status.json"
        try:
            conn.request("GET", path, headers={"Authorization": auth()})
            reply = conn.getresponse()
            reply.read()
            counts.append(reply.status)
        except OSError:
            conn.close()
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
        n += 1
        time.sleep(max(0.0, 1.0 - (time.time() - began)))
    conn.close()


def run(case):
    with tempfile.TemporaryDirectory() as home:
        rec = os.path.join(home, "rec")
        os.makedirs(rec)
        port = free_port()
        write_settings(home, rec, port)
        if case == "off":
            path = os.path.join(home, "Korvanel.ini")
            with open(path) as f:
                text = f.read().replace("[Http]\nActive=1", "[Http]\nActive=0")
            with open(path, "w") as f:
                f.write(text)
        proc = korvanel_program.start(exe, home, "-autostart")
        try:
            time.sleep(WARMUP)
            counts = []
            threads = []
            until = time.time() + seconds
            if case == "polled":
                threads = [threading.Thread(target=poller, args=(port, until, counts)) for _ in range(10)]
                for t in threads:
                    t.start()
            before, t0 = cpu_seconds(proc.pid), time.time()
            time.sleep(max(0.0, until - time.time()))
            after, t1 = cpu_seconds(proc.pid), time.time()
            for t in threads:
                t.join(10)
            korvanel_program.terminate(proc)
            return (after - before) * 3600 / (t1 - t0), len(counts), sum(1 for c in counts if c != 200)
        finally:
            if proc.poll() is None:
                proc.kill()


pulse = tempfile.mkdtemp(prefix="korvanel-monitoring-bench.")
scripts = os.path.join(here, "..", "..", "scripts")
subprocess.run([os.path.join(scripts, "pulse-env"), "start", pulse], check=True)
try:
    with open(os.path.join(pulse, "env")) as f:
        for line in f:
            if "=" in line:
                key, value = line.strip().replace("export ", "").split("=", 1)
                os.environ[key] = value.strip("'\"")
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    results = {case: run(case) for case in ("off", "idle", "polled")}
finally:
    subprocess.run([os.path.join(scripts, "pulse-env"), "stop", pulse])
print("| run | CPU-s per audio hour | requests answered | not 200 |")
print("|---|---|---|---|")
for case, (cost, answered, bad) in results.items():
    print("| %s | %.1f | %d | %d |" % (case, cost, answered, bad))
print("server idle minus off: %.1f CPU-s per audio hour; ten clients polling minus idle: %.1f"
      % (results["idle"][0] - results["off"][0], results["polled"][0] - results["idle"][0]))

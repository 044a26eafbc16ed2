#!/usr/bin/env python3
"""The program itself, started with --home and closed by SIGTERM twice under the offscreen platform:
its settings file then holds every settings key with its default, owner-only."""
import os, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korvanel_program import ini as read_ini, start, terminate  # noqa: E402

exe = sys.argv[1]

DEFAULTS = {
    "System": {
        "FirstUse": "0", "AppShowCpuUsage": "1", "CpuOverloadLogInsertMsg": "0", "CpuOverloadPauseRec": "0",
        "SystemErrShowUserMsg": "0", "sAppCloseForbiden": "0", "AppStartDoWriteTest": "1",
        "AppStartDoStartRec": "0", "KorvanelNameShowIndex": "1", "KorvanelNameShowName": "0",
        "KorvanelPanelColorRec": "1", "AppDebug": "0", "LogFilePurgeAuto": "1", "LogFaultsViewTable": "1",
        "LogInsertEventsToLogTable": "1", "LogFaultsFontSize": "7", "ClosedOK": "1", "IniWriteTest": "OK",
    },
    "Files": {
        "BackupDurationInDays": "31", "AudioFileRename": "1", "AudioFilePurgeAuto": "1",
        "AudioFileAutoSplit": "1", "RefreshAudioPlayerGridOnRecStop": "0",
    },
    "Rec1": {
        "Name": "Rec", "Visible": "1", "Active": "0", "Stereo": "1", "OutputFormat": "1", "ProgType": "0",
        **{"ProgListDay%d" % r: "1" * 24 for r in range(8)},
        "FaultDetectSilenceActive": "0", "FaultDetectSilenceLinkLeftRight": "1",
        "FaultDetectSilenceAlwaysAnalyse": "0", "FaultDetectSilenceThresLeft": "-30",
        "FaultDetectSilenceThresRight": "-30", "FaultDetectSilenceMaxDurationLeft": "30",
        "FaultDetectSilenceMaxDurationRight": "30", "ComNetMailsActive": "0", "ComNetMailsCountLimit": "1",
        "ComNetMailsCountLimitValue": "30", "ComNetMailsSMTPHost": "", "ComNetMailsSMTPUsername": "Username",
        "ComNetMailsSMTPPassword": "Tirelune", "ComNetMailsMsgFromAddress": "", "ComNetMailsMsgToAddresses": "",
        "ComNetMailsMsgSubject": '"Korvanel - Info incident "', "OffsetHourChangeDetect": "0", "VuGraphEnabled": "1",
    },
}
# The machine decides these: the first input device and line found, the first parameter set of MP3.
PRESENT = {"Rec1": ["AudioInputDevice", "AudioInputDeviceLine", "OutputParams"]}


def ini(path):
    return read_ini(path, keep_case=True)


def mount_of(path):
    path = os.path.realpath(path)
    while not os.path.ismount(path):
        path = os.path.dirname(path)
    return path


def run_once(home):
    path = os.path.join(home, "Korvanel.ini")
    proc = start(exe, home, output=subprocess.PIPE)
    try:
        end = time.time() + 60
        while not (os.path.exists(path) and ini(path).get("System", "ClosedOK", fallback="") == "0"):
            assert time.time() < end and proc.poll() is None, "the program did not start"
            time.sleep(0.2)
        time.sleep(1)
    finally:
        code = terminate(proc)
    assert code == 0, "exit code %d" % code


with tempfile.TemporaryDirectory() as home:
    run_once(home)
    run_once(home)
    path = os.path.join(home, "Korvanel.ini")
    assert os.stat(path).st_mode & 0o777 == 0o600, "settings file mode %o" % (os.stat(path).st_mode & 0o777)
    got = ini(path)
    failures = []
    for section, keys in DEFAULTS.items():
        for key, value in keys.items():
            if got.get(section, key, fallback=None) != value:
                failures.append("%s/%s=%r, expected %r" % (section, key, got.get(section, key, fallback=None), value))
    for section, keys in PRESENT.items():
        failures += ["%s/%s missing" % (section, k) for k in keys if not got.has_option(section, k)]
    audio = os.path.join(os.path.abspath(home), "Audio") + "/"
    if got.get("Rec1", "DirDest", fallback=None) != audio:
        failures.append("Rec1/DirDest=%r, expected %r" % (got.get("Rec1", "DirDest", fallback=None), audio))
    drive = mount_of(home)
    for key, value in (("Drive_%s_LowLimit" % drive, "1"), ("Drive_%s_LowLimitValue" % drive, "100")):
        if got.get("System", key, fallback=None) != value:
            failures.append("System/%s=%r, expected %r" % (key, got.get("System", key, fallback=None), value))
    assert not failures, "\n".join(failures)
print("program settings: 1 passed, 0 failed")

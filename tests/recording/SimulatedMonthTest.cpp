// Simulated days of the whole program in process: the real capture engine on the private
// PulseAudio null sink (scripts/pulse-env), a clock that runs an hour every two real seconds, the
// supervision tick on its own timer, the automatic purge, silence detection fed by a tone that the
// test stops and starts, and alert mails to the loopback SMTP server (smtp_server.py) through the
// real SMTP client. KORVANEL_SIM_DAYS sets the length: 2 days by default, 31 for the month by hand.
// Skipped without PULSE_SERVER.
//
// The purge judges a file's age by its birth time, which only real time writes: every file of the
// run is born within minutes of the start. The simulated clock is placed so that those births come
// of age three quarters into the run; from there on every finished recording is old enough and goes
// at the next hour change, and the one being recorded must stay.
#include "RealAudioKit.h"
#include "RealEngineApp.h"
#include "SmtpTestServer.h"

#include "alerts/ComNetMails.h"
#include "app/AppLifecycle.h"
#include "journal/Journal.h"
#include "journal/RtfReader.h"
#include "recording/RecorderControl.h"
#include "supervision/SupervisionTick.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

using namespace RealAudioKit;

namespace {
constexpr int kSpeed = 1800;      // simulated seconds per real second
constexpr int kMailCap = 5;       // per day; a silence makes four alerts (two channels, start and end)
const QList<int> kSilenceHours{3, 15};   // two hours of silence from each

qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

QByteArray tone(int seconds)
{
    QByteArray bytes(kRate * seconds * 4, Qt::Uninitialized);
    for (int n = 0; n < kRate * seconds; ++n) {
        const qint16 v = qint16(16000 * std::sin(2 * M_PI * 1000.0 * n / kRate));
        qToLittleEndian<qint16>(v, bytes.data() + n * 4);
        qToLittleEndian<qint16>(v, bytes.data() + n * 4 + 2);
    }
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// "dd/MM/yyyy, HH:mm:ss" at the head of a journal line.
QDateTime stampOf(const QString &line)
{
    return QDateTime::fromString(line.left(20), QStringLiteral("dd/MM/yyyy, HH:mm:ss"));
}

QString slotKey(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd-MM-yyyy_HH"));
}

double meanMiB(const std::vector<qint64> &kib, size_t from, size_t to)
{
    return std::accumulate(kib.begin() + from, kib.begin() + to, 0.0) / double(to - from) / 1024.0;
}
} // namespace

// Catches, over days of hour changes: a missed or doubled hour, a midnight that loses or mixes the
// journal's day files, a purge that takes a file too young, of another recorder, under test or being
// recorded (or one it does not journal), a daily mail cap not reset at midnight, silence faults
// not counted, and resident memory that grows with the hours.
TEST(SimulatedMonth, HoursMidnightsPurgeSilencesAndMailsOverDays)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is unset: start a daemon with scripts/pulse-env start DIR and source DIR/env";
    const int days = qEnvironmentVariableIsEmpty("KORVANEL_SIM_DAYS") ? 2 : qMax(1, qEnvironmentVariableIntValue("KORVANEL_SIM_DAYS"));
    const int backupDays = qMax(1, days / 4);
    SmtpTestServer server;
    ASSERT_TRUE(server.start(QJsonObject{}));

    QTemporaryDir dir;
    const QString recDir = dir.path() + "/rec/", toneFile = dir.path() + "/tone.raw";
    QDir().mkpath(recDir);
    writeFile(toneFile, tone(30));
    // Files the purge must leave (another recorder's, a test file, a stranger, a link and its
    // target) and one it must take once old enough; all written long ago.
    const QStringList kept{"Korvanel02_01-01-2020_00h-01h.wav", "Korvanel01_TEST_01-01-2020.wav", "notes.txt"};
    const QString oldOne = recDir + "Korvanel01_01-01-2020_00h-01h.wav";
    for (const QString &name : kept + QStringList{"../outside.wav"})
        writeFile(recDir + name, "x");
    writeFile(oldOne, "x");
    QFile::link(dir.path() + "/outside.wav", recDir + "Korvanel01_01-01-2020_02h-03h.wav");
    for (const QString &name : QDir(recDir).entryList(QDir::Files)) {
        QFile f(recDir + name);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(1, 0)), QFileDevice::FileModificationTime);
    }
    const QDateTime born = QDateTime::currentDateTime();

    // Three quarters into the run, the births above are backupDays + 1 days old.
    const int comeOfAgeHour = days * 24 * 3 / 4;
    const QDateTime hourStart(born.date(), QTime(born.time().hour(), 0));
    const QDateTime start = hourStart.addSecs(qint64((backupDays + 1) * 24 - comeOfAgeHour) * 3600);
    // Ticks come every half simulated hour or so: the change into the last hour is taken by then,
    // and the step's lag still ends the run within it.
    const QDateTime end = start.addDays(days).addSecs(45 * 60);

    FastClock clock(start, kSpeed);
    RealEngineApp real(clock, dir.path());
    KorvanelApp &app = real.app;
    ASSERT_EQ(app.lifecycle().start(), 0);
    AppSettings &prefs = app.userPrefs();
    prefs.AudioFilePurgeAuto = true;
    prefs.LogFilePurgeAuto = false;   // the journal's day files are written in real time: always of age here
    prefs.BackupDurationInDays = backupDays;
    Recorder &k = firstRecorder(app);
    SilenceWatch &silence = k.run.Faults.DetectSilence;
    silence.Active = true;
    silence.LinkLeftRight = true;
    silence.ThresLeft = -30.0;
    silence.MaxDurationLeft = 2;   // ticks
    MailAlertState &mails = k.settings.ComNet.Mails;
    mails.Active = true;
    mails.CountLimit = true;
    mails.CountLimitValue = kMailCap;
    mails.SMTPHost = server.host();
    mails.MsgFromAddress = QStringLiteral("logger@radio.test");
    mails.MsgToAddresses = QStringLiteral("chef@radio.test");
    mails.MsgSubject = QStringLiteral("Studio");

    QProcess zeros, toneFeeder;   // zeros keep the null sink running through the silences
    zeros.start("pacat", {"--playback", "--raw", "/dev/zero"});
    ASSERT_TRUE(zeros.waitForStarted(5000));
    ASSERT_TRUE(real.activateHourlyWav(recDir)) << k.settings.InputDevice.toStdString();

    QMap<QDate, int> silencesOn;   // by the day each silence began
    bool silent = false;
    QDateTime oldOneGone;
    std::vector<qint64> rss;
    QElapsedTimer realTime;
    realTime.start();
    QEventLoop loop;
    QTimer step;
    int steps = 0;
    QObject::connect(&step, &QTimer::timeout, [&] {
        const QDateTime now = clock.now();
        if (now >= end) {
            loop.quit();
            return;
        }
        const int hour = now.time().hour();
        const bool silenceHour = std::any_of(kSilenceHours.begin(), kSilenceHours.end(),
                                             [&](int h) { return hour == h || hour == h + 1; });
        if (!silent && kSilenceHours.contains(hour) && now.secsTo(end) > 3 * 3600) {
            silent = true;
            ++silencesOn[now.date()];
            toneFeeder.kill();
            toneFeeder.waitForFinished(2000);
        } else if (silent && !silenceHour) {
            silent = false;
        }
        if (!silent && toneFeeder.state() == QProcess::NotRunning)
            toneFeeder.start("pacat", {"--playback", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                                       "--latency-msec=40", toneFile});
        if (!oldOneGone.isValid() && !QFileInfo::exists(oldOne))
            oldOneGone = now;
        if (steps++ % 10 == 0)
            rss.push_back(residentKiB());
    });
    clock.run();
    step.start(100);
    app.tick().start();
    loop.exec();
    step.stop();
    app.tick().stop();
    QElapsedTimer wait;
    wait.start();
    while (!app.mails().idle() && wait.elapsed() < 30000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    app.recorder().requestStop(firstRecorder(app));
    const double seconds = realTime.elapsed() / 1000.0;
    toneFeeder.kill();
    zeros.kill();
    toneFeeder.waitForFinished(5000);
    zeros.waitForFinished(5000);

    // The journal, day by day.
    QMap<QString, QStringList> journal;   // by file name
    for (const QString &name : QDir(app.journal().journalPath()).entryList({"Log_*.rtf"}, QDir::Files)) {
        QList<RichLine> lines;
        EXPECT_TRUE(RtfReader::readFile(app.journal().journalPath() + name, lines)) << name.toStdString();
        for (const RichLine &line : lines)
            journal[name] << line.text;
    }
    QStringList dayFiles, all;
    for (QDate d = start.date(); d <= end.date(); d = d.addDays(1))
        dayFiles << "Log_" + d.toString(QStringLiteral("dd-MM-yyyy")) + ".rtf";
    QStringList sortedDayFiles = dayFiles;
    sortedDayFiles.sort();
    EXPECT_EQ(journal.keys(), sortedDayFiles);
    for (const QString &name : dayFiles) {
        const QStringList &lines = journal.value(name);
        all += lines;
        EXPECT_EQ(lines.filter("Création fichier (minuit).").size(), name == dayFiles.first() ? 0 : 1) << name.toStdString();
        EXPECT_EQ(lines.filter("Sauvegarde fichier (minuit).").size(), name == dayFiles.last() ? 0 : 1) << name.toStdString();
        // Each day file holds its own day's lines (the change into midnight closes the day before).
        const QDate date = QDate::fromString(name.mid(4, 10), QStringLiteral("dd-MM-yyyy"));
        for (const QString &line : lines) {
            const QDateTime at = stampOf(line);
            if (at.isValid() && at.date() != date) {
                EXPECT_TRUE(at.date() == date.addDays(1) && at.time() < QTime(1, 0))
                    << name.toStdString() << ": " << line.toStdString();
            }
        }
    }
    EXPECT_EQ(all.filter("Détection changement d'heure").size(), days * 24);

    // One file per hour, either still there or taken by the purge with its journal line.
    const QRegularExpression deletion("(Korvanel\\d\\d_\\S+) : fichier âgé de (\\d+) jours, supprimé\\.");
    QStringList deleted;
    QDateTime firstDeletion;
    for (const QString &line : all) {
        const QRegularExpressionMatch m = deletion.match(line);
        if (!m.hasMatch())
            continue;
        deleted << m.captured(1);
        if (!firstDeletion.isValid())
            firstDeletion = stampOf(line);
        EXPECT_GT(m.captured(2).toInt(), backupDays) << line.toStdString();
    }
    EXPECT_EQ(deleted.removeAll(QFileInfo(oldOne).fileName()), 1);
    const QStringList present = QDir(recDir).entryList({"Korvanel01_[0-9][0-9]-*"}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    QMap<QString, int> hours;
    for (const QString &name : present + deleted)
        ++hours[name.mid(11, 13)];
    QMap<QString, int> expected;
    for (QDateTime t = start; t < end; t = t.addSecs(3600))
        expected[slotKey(t)] = 1;
    EXPECT_EQ(hours, expected) << "recorded: " << QStringList(hours.keys()).join(' ').toStdString();
    for (const QString &name : deleted)
        EXPECT_FALSE(QFileInfo::exists(recDir + name)) << name.toStdString();
    for (const QString &name : kept + QStringList{"Korvanel01_01-01-2020_02h-03h.wav"})
        EXPECT_TRUE(QFileInfo::exists(recDir + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/outside.wav"));
    // Nothing goes before the births are backupDays + 1 days old; then the old file goes within the
    // hour (and the tick's lag), and from there every finished hour; the last one stays.
    const QDateTime ofAge = born.addDays(backupDays + 1);
    ASSERT_TRUE(firstDeletion.isValid() && oldOneGone.isValid());
    EXPECT_GE(firstDeletion, ofAge.addSecs(-1));
    EXPECT_LE(oldOneGone, ofAge.addSecs(2 * 3600));
    EXPECT_EQ(present.size(), 1) << present.join(", ").toStdString();
    EXPECT_TRUE(present.isEmpty() || present.last().startsWith("Korvanel01_" + slotKey(end))) << present.join(", ").toStdString();

    // Counters: every silence counted on both channels, mails within each day's cap.
    int silences = 0, sent = 0, refused = 0;
    for (auto it = silencesOn.begin(); it != silencesOn.end(); ++it) {
        silences += it.value();
        sent += qMin(4 * it.value(), kMailCap);
        refused += qMax(0, 4 * it.value() - kMailCap);
    }
    EXPECT_EQ(silence.FaultCountLeft, silences);
    EXPECT_EQ(silence.FaultCountRight, silences);
    EXPECT_EQ(all.filter("[Début Défaut]").size(), 2 * silences);
    EXPECT_EQ(all.filter("[Fin Défaut]").size(), 2 * silences);
    EXPECT_EQ(server.mails().size(), sent);
    EXPECT_EQ(all.filter("Envoi mail annonce incident (").size(), sent);
    EXPECT_EQ(all.filter("limite atteinte").size(), refused);

    // Resident memory: after the first quarter, the last quarter's mean within a few MiB of the
    // second quarter's, and under the program's budget.
    ASSERT_GE(rss.size(), size_t(8));
    const size_t q = rss.size() / 4;
    const double early = meanMiB(rss, q, 2 * q), late = meanMiB(rss, rss.size() - q, rss.size());
    const double peak = *std::max_element(rss.begin(), rss.end()) / 1024.0;
#ifndef __SANITIZE_ADDRESS__   // the address sanitizer's quarantine and shadow memory grow by design
    EXPECT_LT(late - early, 8.0) << "resident memory grows: " << early << " MiB then " << late << " MiB";
    EXPECT_LT(peak, 150.0);
#endif
    std::printf("simulated %d days (%d hour changes, %d midnights) in %.0f s: %lld files recorded, %lld purged, "
                "%d silences, %d mails sent, %d refused; resident memory %.1f MiB at start, %.1f MiB after warm-up, "
                "peak %.1f MiB, %.1f MiB in the last quarter, %.1f MiB at the end\n",
                days, days * 24, days, seconds, qint64(deleted.size() + present.size()), qint64(deleted.size()),
                silences, sent, refused, rss.front() / 1024.0, early, peak, late, rss.back() / 1024.0);
}

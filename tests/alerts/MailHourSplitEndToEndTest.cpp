// A mail that never leaves does not hold the recorder: with the real capture engine on the private
// PulseAudio null sink (scripts/pulse-env) fed with a ramp whose every frame is unique, a fault line
// journaled just before the hour starts a mail to a server that accepts the connection and never
// answers; the tick still splits the file at the hour without a gap. Skipped without PULSE_SERVER.
#include "RealAudioKit.h"
#include "RealEngineApp.h"
#include "SmtpTestServer.h"

#include "alerts/ComNetMails.h"
#include "alerts/CurlMailTransport.h"
#include "app/AppLifecycle.h"
#include "app/KorvanelApp.h"
#include "common/Clock.h"
#include "recording/Multimedia.h"
#include "recording/engine/EngineFactory.h"
#include "journal/Journal.h"
#include "recording/RecorderControl.h"
#include "supervision/SupervisionTick.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace RealAudioKit;

// Catches a mail send that runs on the UI thread: the silent server would hold the tick for the
// client's time-out, the hour split would come late and the files would not meet frame to frame.
TEST(MailHourSplitEndToEnd, SilentMailServerLeavesTheSplitOnTimeAndGapless)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is unset: start a daemon with scripts/pulse-env start DIR and source DIR/env";
    SmtpTestServer server;
    ASSERT_TRUE(server.start(QJsonObject{{"mode", "silent"}}));

    QTemporaryDir dir;
    const QString rampFile = dir.path() + "/ramp.raw";
    {
        QFile f(rampFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ramp(kRate * 40));
    }
    ShiftedClock clock;
    // A client that waits up to 20 s for the server's greeting (the program's own waits 5 s), so the
    // send outlasts the hour change.
    CurlMailTransport transport(CurlMailTransport::Options{20000, 30000, {}});
    RealEngineApp real(clock, dir.path(), &transport);
    KorvanelApp &app = real.app;
    ASSERT_EQ(app.lifecycle().start(), 0);
    MailAlertState &mails = firstRecorder(app).settings.ComNet.Mails;
    mails.Active = true;
    mails.SMTPHost = server.host();
    mails.MsgToAddresses = QStringLiteral("chef@radio.test");

    const QString recDir = dir.path() + "/rec/";
    ASSERT_TRUE(real.activateHourlyWav(recDir)) << firstRecorder(app).settings.InputDevice.toStdString();

    QProcess feeder;
    feeder.start("pacat", feederArguments(rampFile));
    ASSERT_TRUE(feeder.waitForStarted(5000));
    QThread::msleep(1000);

    clock.startAt(QDateTime(QDate(2024, 3, 5), QTime(13, 59, 52)));
    app.tick().start();
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    app.journal().addFaultStart(toDayNumberTime(clock.now()), QStringLiteral("Absence audio"));
    QTimer::singleShot(12000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(app.mails().idle()) << "the mail was still waiting for the server across the hour";
    app.tick().stop();
    app.recorder().requestStop(firstRecorder(app));
    feeder.kill();
    feeder.waitForFinished(5000);

    const QStringList files = QDir(recDir).entryList({"Korvanel01_*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
    const QRegularExpression first("^Korvanel01_05-03-2024_13h59m5[2-4]s-14h00m0[0-1]s\\.wav$");
    EXPECT_TRUE(first.match(files[0]).hasMatch()) << files[0].toStdString();
    const auto a = readRampWav(recDir + files[0]);
    const auto b = readRampWav(recDir + files[1]);
    ASSERT_TRUE(a && b);
    ASSERT_GT(a->size(), size_t(kRate * 4));
    ASSERT_GT(b->size(), size_t(kRate * 4));
    const std::vector<quint32> around = rampAround(*a, *b, kRate);
    ASSERT_NE(around.front(), 0u) << "the ramp did not reach the recording";
    const std::optional<size_t> broken = firstBreak(around);
    ASSERT_FALSE(broken) << describeBreak(around, broken) << " in the two seconds around the split";
}

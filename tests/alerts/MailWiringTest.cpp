// The mail alerts inside the whole application: the journal's fault lines reach them, and the
// supervision tick resets the mail counter at midnight and re-arms the reset at the other hours.
#include "AppFixture.h"
#include "SmtpTestServer.h"

#include "alerts/ComNetMails.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

namespace {
QDateTime at(int h, int m, int s, int day) { return QDateTime(QDate(2024, 3, day), QTime(h, m, s)); }
} // namespace

// Catches the journal's mail hook left unset by the application, an alert that sends with settings
// other than recorder 1's, and a sent mail that does not enable the mail counter's reset action.
TEST(MailWiring, FaultLinesOfTheJournalLeaveAsMails)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(QJsonObject{}));
    AppFixture f;
    MailAlertState &c = f.firstRecorder().settings.ComNet.Mails;
    c.Active = true;
    c.CountLimitValue = 30;
    c.SMTPHost = server.host();
    c.MsgFromAddress = QStringLiteral("logger@radio.test");
    c.MsgToAddresses = QStringLiteral("chef@radio.test");
    c.MsgSubject = QStringLiteral("Studio");
    f.app->journal().addFaultStart(toDayNumberTime(f.clock.now()), QStringLiteral("Absence audio"));
    QElapsedTimer t;
    t.start();
    while (!f.app->mails().idle() && t.elapsed() < 30000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    ASSERT_EQ(server.mails().size(), 1);
    EXPECT_EQ(server.mails()[0].subject, QStringLiteral("Studio - Début Défaut"));
    EXPECT_TRUE(f.journalContains(QStringLiteral("Envoi mail annonce incident (1 mail(s) envoyé(s) / 30 autorisé(s)).")));
    EXPECT_TRUE(f.app->view().get().actionEnabled.value(QStringLiteral("ActComNetMailsCounterReset")));
    f.app->mails().resetAllCounters();
    EXPECT_FALSE(f.app->view().get().actionEnabled.value(QStringLiteral("ActComNetMailsCounterReset")));
}

// Catches a counter not reset at midnight, reset twice in the same night hour, or never re-armed
// at the next hours (so the next midnight would keep yesterday's count).
TEST(MailWiring, TickResetsTheCounterOnceAtMidnightAndReArmsAfter)
{
    AppFixture f;
    f.clock.set(at(0, 10, 0, 5));
    f.app->lifecycle().start();
    f.app->recorder().activate(f.firstRecorder());
    MailAlertState &c = f.firstRecorder().settings.ComNet.Mails;
    EXPECT_TRUE(c.counterReset);   // the start-up reset
    f.clock.set(at(0, 10, 1, 5));
    f.app->tick().superviseAll();   // the first tick comes into hour 0
    c.Count = 4;
    f.clock.set(at(0, 30, 0, 5));
    f.app->tick().superviseAll();
    EXPECT_EQ(c.Count, 4) << "the start-up reset stands for this night";

    f.clock.set(at(1, 0, 1, 5));
    f.app->tick().superviseAll();
    EXPECT_FALSE(c.counterReset);
    EXPECT_EQ(c.Count, 4);

    f.clock.set(at(0, 0, 1, 6));
    f.app->tick().superviseAll();
    EXPECT_EQ(c.Count, 0);
    EXPECT_TRUE(c.counterReset);
    c.Count = 1;
    f.clock.set(at(0, 30, 0, 6));
    f.app->tick().superviseAll();
    EXPECT_EQ(c.Count, 1);
}

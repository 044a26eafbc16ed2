// The options dialog under the offscreen platform: what it renders from the dialog logic, the
// planner driven with the mouse and the keyboard, and OK.
#include "AppFixture.h"
#include "app/OptionsDialog.h"
#include "ui/DayPlannerWidget.h"
#include "ui/OptionsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
struct OptionsWindowFixture {
    OptionsWindowFixture()
    {
        f.app->paths().setPaths();
        f.app->lifecycle().createRecorders();
        f.app->prefs().testIniWrite(f.iniPath());
        f.app->prefs().loadSettings(f.iniPath());
        f.firstRecorder().settings.Name = QStringLiteral("Studio A");
        f.app->options().loadView();
        dialog = std::make_unique<OptionsWindow>(f.app->options(), f.app->mails(), nullptr);
        dialog->show();
    }
    template <typename T>
    T *child(const char *name) const
    {
        return dialog->findChild<T *>(QString::fromLatin1(name));
    }
    QString file(bool tmp) const
    {
        QFile file(f.app->programmes().datedSlotsFileName(f.firstRecorder(), tmp));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    void drag(const QPoint &from, const QPoint &to) const
    {
        DayPlannerWidget *p = dialog->planner();
        QTest::mousePress(p, Qt::LeftButton, {}, from);
        QTest::mouseMove(p, to);
        QTest::mouseRelease(p, Qt::LeftButton, {}, to);
    }

    AppFixture f;   // clock: 05/03/2024 14:07:09
    std::unique_ptr<OptionsWindow> dialog;
};

// Into the build folder, and into docs/ when the pictures are being renewed.
void saveShot(const QImage &shot, const QString &file)
{
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(qEnvironmentVariable("KORVANEL_BINARY_DIR", QDir::tempPath()) + file));
    if (qEnvironmentVariableIsSet("KORVANEL_UPDATE_SCREENSHOT")) {
        EXPECT_TRUE(shot.save(qEnvironmentVariable("KORVANEL_SOURCE_DIR") + QStringLiteral("/docs") + file));
    }
}
}

// Catches a planner whose mouse and key gestures reach the wrong day or hours, or an OK that does
// not put the drawn programme into force.
TEST(OptionsWindow, PlannerDrawnWithMouseAndKeysThenOk)
{
    OptionsWindowFixture w;
    QTest::mouseClick(w.dialog->findChildren<QRadioButton *>().at(2), Qt::LeftButton);
    DayPlannerWidget *p = w.dialog->planner();
    ASSERT_TRUE(p->isVisible());
    EXPECT_FALSE(w.child<QPushButton>("btnKorvanelProgSelectAll")->isVisible());

    w.drag(p->cellRect(2, 9).center(), p->cellRect(2, 11).center());   // draw 09h-12h on 07/03
    ASSERT_EQ(p->items().size(), 1);
    EXPECT_EQ(w.file(true), QStringLiteral("Date=07/03/2024;Start=09:00:00;End=12:00:00;\r\n"));
    w.drag(p->cellRect(2, 10).center(), p->cellRect(4, 12).center());   // moved two days, two hours on
    EXPECT_EQ(w.file(true), QStringLiteral("Date=09/03/2024;Start=11:00:00;End=14:00:00;\r\n"));
    const QRect bottom = p->cellRect(4, 13);
    w.drag(QPoint(bottom.center().x(), bottom.bottom() - 1), p->cellRect(4, 16).bottomLeft() + QPoint(5, 0));
    EXPECT_EQ(w.file(true), QStringLiteral("Date=09/03/2024;Start=11:00:00;End=17:00:00;\r\n"));

    p->setFocus();
    QTest::keyClick(p, Qt::Key_Right);                                   // from the cell last pressed, 09/03 13h
    QTest::keyClick(p, Qt::Key_Right);
    QTest::keyClick(p, Qt::Key_Space);
    EXPECT_TRUE(w.file(true).endsWith(QStringLiteral("Date=11/03/2024;Start=13:00:00;End=14:00:00;\r\n")));
    QTest::keyClick(p, Qt::Key_Space);                                   // the same key takes it away
    QTest::mouseClick(p, Qt::RightButton, {}, p->cellRect(4, 12).center());
    EXPECT_TRUE(p->items().isEmpty());
    w.drag(p->cellRect(0, 22).center(), p->cellRect(1, 2).center());    // over midnight: stops at 24h
    EXPECT_EQ(w.file(false), QString());                                 // nothing in force before OK
    w.drag(p->cellRect(3, 6).center(), p->cellRect(3, 9).center());
    w.drag(p->cellRect(8, 14).center(), p->cellRect(8, 15).center());
    saveShot(w.dialog->grab().toImage(), QStringLiteral("/options-planificateur.png"));
    QTest::mouseClick(w.dialog->findChild<QPushButton *>(QStringLiteral("btnProgAdvancedClearLast")), Qt::LeftButton);
    QTest::mouseClick(w.dialog->findChild<QPushButton *>(QStringLiteral("btnProgAdvancedClearLast")), Qt::LeftButton);

    QTest::mouseClick(w.child<QPushButton>("btnOK"), Qt::LeftButton);
    EXPECT_EQ(w.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(w.file(false), QStringLiteral("Date=05/03/2024;Start=22:00:00;End=00:00:00;\r\n"));
    EXPECT_EQ(w.f.firstRecorder().settings.ProgType, 2);
    EXPECT_NE(w.f.firstRecorder().settings.ProgListAdvanced[0].dtDate, 0);
}

// Catches a drag over midnight drawn as the other hours of the day it started on, an edge dragged
// into the next day that shrinks its slot, and a planner that does not mark "now".
TEST(OptionsWindow, PlannerDragsOverMidnightStayInTheirDay)
{
    OptionsWindowFixture w;
    QTest::mouseClick(w.dialog->findChildren<QRadioButton *>().at(2), Qt::LeftButton);
    DayPlannerWidget *p = w.dialog->planner();
    ASSERT_TRUE(p->isVisible());

    const QImage shot = p->grab().toImage();   // the clock: 05/03/2024 14:07
    const int nowY = DayPlannerWidget::HeaderHeight + (14 * 60 + 7) * DayPlannerWidget::RowHeight / 60;
    const auto marked = [&](int column) {
        const int x = p->cellRect(column, 0).center().x();
        return shot.pixelColor(x, nowY - 1) == DayPlannerWidget::nowColor()
               || shot.pixelColor(x, nowY) == DayPlannerWidget::nowColor();
    };
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));

    const QRect lowerEdge = p->cellRect(4, 21);
    const struct {
        const char *what;
        QPoint from, to;
        const char *line;
    } drags[] = {
        {"22h today to 02h tomorrow", p->cellRect(0, 22).center(), p->cellRect(1, 2).center(),
         "Date=05/03/2024;Start=22:00:00;End=00:00:00;\r\n"},
        {"02h on 07/03 back to 22h the day before", p->cellRect(2, 2).center(), p->cellRect(1, 22).center(),
         "Date=07/03/2024;Start=00:00:00;End=03:00:00;\r\n"},
        {"20h-22h drawn on 09/03", p->cellRect(4, 20).center(), p->cellRect(4, 21).center(),
         "Date=09/03/2024;Start=20:00:00;End=22:00:00;\r\n"},
        {"its lower edge dragged to 02h the next day", QPoint(lowerEdge.center().x(), lowerEdge.bottom() - 1),
         p->cellRect(5, 2).center(), "Date=09/03/2024;Start=20:00:00;End=00:00:00;\r\n"},
    };
    for (const auto &d : drags) {
        w.drag(d.from, d.to);
        EXPECT_TRUE(w.file(true).endsWith(QLatin1String(d.line))) << d.what << "\n" << w.file(true).toStdString();
    }
}

// Catches controls that do not follow the logic's enabled states (the certificate check without
// encryption included), a mail security control not reaching the logic, or a caption click that
// misses its box. Also takes the pictures of the pages (docs/options-*.png).
TEST(OptionsWindow, PagesRenderTheirStates)
{
    OptionsWindowFixture w;
    QCheckBox *active = w.child<QCheckBox>("cbFaultDetectSilenceActive");
    active->click();
    EXPECT_TRUE(w.f.app->options().view().silence.values.Active);
    EXPECT_FALSE(w.child<QDoubleSpinBox>("edFaultDetectSilenceThresRight")->isEnabled());   // linked by default
    w.child<QCheckBox>("cbFaultDetectSilenceLinkLeftRight")->click();
    EXPECT_TRUE(w.child<QDoubleSpinBox>("edFaultDetectSilenceThresRight")->isEnabled());
    w.child<QDoubleSpinBox>("edFaultDetectSilenceThresLeft")->setValue(-45);
    EXPECT_EQ(w.f.app->options().view().silence.values.ThresLeft, -45);

    w.child<QCheckBox>("cbComNetMailsActive")->click();
    EXPECT_TRUE(w.child<QWidget>("edComNetMailsSMTPHost")->isEnabled());
    EXPECT_EQ(w.child<QLineEdit>("edComNetMailsSMTPPassword")->echoMode(), QLineEdit::Password);
    QCheckBox *verify = w.child<QCheckBox>("cbComNetMailsSMTPVerifyCertificate");
    EXPECT_TRUE(verify->isEnabled() && verify->isChecked());
    emit w.child<QComboBox>("cbComNetMailsSMTPEncryption")->activated(2);   // "Aucun"
    EXPECT_EQ(w.f.app->options().view().mails.values.SMTPEncryption, 2);
    EXPECT_FALSE(verify->isEnabled());
    w.child<QCheckBox>("cbComNetMailsSMTPAllowPlainLogin")->click();
    EXPECT_TRUE(w.f.app->options().view().mails.values.SMTPAllowPlainLogin);

    QLabel *preview = w.child<QLabel>("lblKorvanelNamePreview");
    w.dialog->checkBox(&AppSettings::KorvanelNameShowName)->click();
    EXPECT_EQ(preview->text(), QStringLiteral("12/10/2006 - 14:00:00 : Studio A - Démarrage enregistrement..."));
    EXPECT_FALSE(w.child<QWidget>("BtnDrives")->isEnabled());   // no drives action given

    const QStringList names = {"programme", "demarrage", "stockage", "silences", "journal", "systeme", "mails", "divers"};
    QTabWidget *pages = w.dialog->pages();
    ASSERT_EQ(pages->count(), names.size());
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        const QImage shot = w.dialog->grab().toImage();
        saveShot(shot, QStringLiteral("/options-%1.png").arg(names[i]));
    }

    QTest::mouseClick(w.child<QPushButton>("btnCancel"), Qt::LeftButton);
    EXPECT_EQ(w.dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(w.f.firstRecorder().run.Faults.DetectSilence.Active);
}

// Catches a check box whose title is drawn plain: every title is bold, with or without an
// explanation under it (the hour boxes of the programme page are no titles).
TEST(OptionsWindow, CheckBoxTitlesAreBold)
{
    OptionsWindowFixture w;
    QWidget *programmePage = w.dialog->pages()->widget(0);
    for (QCheckBox *box : w.dialog->findChildren<QCheckBox *>()) {
        if (programmePage->isAncestorOf(box))
            continue;
        if (QLabel *caption = w.dialog->captionOf(box)) {
            EXPECT_TRUE(caption->text().startsWith(QStringLiteral("<B>"))) << caption->text().toStdString();
        } else {
            EXPECT_TRUE(box->font().bold()) << box->text().toStdString();
        }
    }
}

namespace {
// Catches a server group whose fields stay editable while the server is off, shows its password
// in clear, loses what the operator types, or hides the warning of a login-less outside address.
TEST(OptionsWindow, TheServerGroupFollowsItsSettings)
{
    OptionsWindowFixture w;
    auto *active = w.child<QCheckBox>("cbHttpActive");
    auto *address = w.child<QLineEdit>("edHttpAddress");
    auto *password = w.child<QLineEdit>("edHttpPassword");
    auto *warning = w.child<QLabel>("lblHttpWarning");
    ASSERT_TRUE(active && address && password && warning);
    EXPECT_EQ(address->text(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(address->isEnabled());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    active->click();
    EXPECT_TRUE(address->isEnabled());
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(warning->isHidden());
    QTest::keyClicks(w.child<QLineEdit>("edHttpUser"), QStringLiteral("regie"));
    QTest::keyClicks(password, QStringLiteral("secret"));
    EXPECT_TRUE(warning->isHidden());
    // What OK would put into force (not applied here: the server would listen beyond the loopback).
    const HttpSettings &http = w.f.app->options().view().http.values;
    EXPECT_TRUE(http.Active);
    EXPECT_EQ(http.Address, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(http.User, QStringLiteral("regie"));
    EXPECT_EQ(http.Password, QStringLiteral("secret"));
}
} // namespace

// The hourly estimate, the check before a recording starts and the disk gauge's data.
#include "AppFixture.h"
#include "storage/DiskSpace.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
constexpr qint64 MiB = qint64(1) << 20;

struct LocaleGuard {
    explicit LocaleGuard(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

// A journal line, after its time stamp.
void expectLine(const QString &line, const QString &text)
{
    EXPECT_TRUE(line.endsWith(" : " + text)) << line.toStdString() << "\n  expected: " << text.toStdString();
}

// A recorder writing to its own drive: a folder of the temporary home mounted as "the drive".
class DiskCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(f.home()).mkpath("rec"));
        folder = QDir(f.home() + "rec").canonicalPath();
        Recorder &k = f.firstRecorder();
        k.settings.OutputDir = folder;
        k.run.OutputDirCanBeUsed = true;
        k.run.CanRecord = true;
        k.run.activate();
        setFormat("MP3", "128 Kbps");
        setDrive(1000 * MiB, 500 * MiB);
    }
    void setDrive(qint64 total, qint64 free, bool ready = true)
    {
        f.volumes.entries = {{folder, "ext4", "/dev/sdb1", 3, "Hard Disk", ready, total, free}};
    }
    void setFormat(const QString &format, const QString &params)
    {
        AudioChoice &audio = f.firstRecorder().run.Audio;
        audio.FormatIndex = int(Multimedia::formatNames().indexOf(format));
        audio.Params = {params};
        audio.ParamsBytesPerSecond = {DiskSpace::bytesPerSecond(format, params)};
        audio.ParamsIndex = 0;
    }
    void setLimit(bool on, qint64 mib)
    {
        f.firstRecorder().run.FreeDiskSpaceLowLimit = on;
        f.firstRecorder().run.FreeDiskSpaceLowLimitValue = mib;
    }
    const RecorderPanelView &gauge() { return f.app->view().get().recorders[0]; }

    AppFixture f;
    QString folder;
};
}

// Catches a rate read from the wrong part of the parameter text, a case-sensitive format, or a
// parameter text without its unit taken as a figure.
TEST(DiskEstimate, BytesPerSecondFromTheListTexts)
{
    struct Case { const char *format, *params; qint64 rate; };
    const Case cases[] = {
        {"WAV", "44100 Hz, 16 bits, stéréo", 176400}, {"wav", "8000 hz", 32000}, {"MP3", "128 Kbps", 16384},
        {"WMA", "Windows Media Audio 9 - 64 Kbps, 44 kHz", 8192}, {"WMA", "48.5 Kbps", 6208},
        {"OGG", "Qualité 5", 0}, {"FLAC", "44100 Hz", 0}, {"MP3", "128", 0}, {"MP3", "abc Kbps", 0}, {"WAV", "", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(DiskSpace::bytesPerSecond(c.format, QString::fromUtf8(c.params)), c.rate) << c.format << " " << c.params;
    EXPECT_EQ(DiskSpace::bytesPerHour("MP3", "128 Kbps"), 16384LL * 3600);
    LocaleGuard comma("fr_FR");
    EXPECT_EQ(DiskSpace::bytesPerSecond("WMA", "48.5 Kbps"), 6208);
}

// Catches a limit applied when off, ignored when on, a required space that blocks formats whose
// size is unknown, and a drive with less than an hour of room refused (nothing recorded rather than
// 40 minutes) or one with less than a minute above its limit accepted. The check only gives its
// verdict: the recorder stays as it was.
TEST_F(DiskCheck, LimitAndRequiredSpaceDecide)
{
    struct Case { bool limitOn; qint64 limitMiB, freeMiB; const char *format; bool enough; };
    const Case cases[] = {
        {true, 100, 50, "MP3", false}, {false, 100, 60, "MP3", true}, {false, 0, 37, "MP3", true},
        {true, 100, 137, "MP3", true}, {true, 100, 100, "MP3", false}, {false, 0, 0, "MP3", false},
        {true, 100, 101, "OGG", true}, {true, 100, 100, "FLAC", false}, {false, 100, 1, "FLAC", true},
        {true, 100, 0, "OGG", false}};
    for (const Case &c : cases) {
        setLimit(c.limitOn, c.limitMiB);
        setDrive(1000 * MiB, c.freeMiB * MiB);
        setFormat(c.format, "128 Kbps");
        f.firstRecorder().run.activate();
        EXPECT_EQ(f.app->diskSpace().checkDiskSpace(f.firstRecorder()) == DiskVerdict::Enough, c.enough) << c.freeMiB << " " << c.format;
        EXPECT_TRUE(f.firstRecorder().run.active());
    }
}

// Catches figures written with a fixed separator, a limit left out of the line, or lines out of order.
TEST_F(DiskCheck, ShortageLinesFollowTheLocale)
{
    const std::pair<const char *, const char *> locales[] = {
        {"C", "Actuel = 50.00 MO, Limite basse = 100.00 MO, Requis = 56.25 MO"},
        {"fr_FR", "Actuel = 50,00 MO, Limite basse = 100,00 MO, Requis = 56,25 MO"}};
    setLimit(true, 100);
    setDrive(1000 * MiB, 50 * MiB);
    for (const auto &[locale, figures] : locales) {
        LocaleGuard guard(locale);
        f.firstRecorder().run.activate();
        const qsizetype before = f.journalTexts().size();
        EXPECT_EQ(f.app->diskSpace().checkDiskSpace(f.firstRecorder()), DiskVerdict::Short);
        const QStringList lines = f.journalTexts().mid(before);
        ASSERT_EQ(lines.size(), 3);
        const QString drive = "\"" + folder + "\"";
        expectLine(lines[0], "[Erreur] Espace disque insuffisant sur le lecteur " + drive + " !");
        expectLine(lines[1], "[-] Espace disque sur le lecteur " + drive + " : " + figures);
        expectLine(lines[2], "[Erreur] Désactivation de l'enregistreur (pas assez d'espace libre sur le disque, ou limite basse atteinte) !");
    }
}

// Catches a drive with less than an hour of room above its limit passed without a word, or
// journaled as a shortage.
TEST_F(DiskCheck, LessThanAnHourIsRecordedWithAWarning)
{
    LocaleGuard guard("C");
    setLimit(true, 100);
    setDrive(1000 * MiB, 137 * MiB);
    const qsizetype before = f.journalTexts().size();
    EXPECT_EQ(f.app->diskSpace().checkDiskSpace(f.firstRecorder()), DiskVerdict::Enough);
    const QStringList lines = f.journalTexts().mid(before);
    ASSERT_EQ(lines.size(), 1);
    expectLine(lines[0], "[Avertissement] Espace disque sur le lecteur \"" + folder + "\" : moins d'une heure d'enregistrement "
                         "possible (Actuel = 137.00 MO, Limite basse = 100.00 MO, Requis = 56.25 MO).");
}

// Catches a check that measures or journals while recording is not allowed, and a missing OK line.
TEST_F(DiskCheck, CanRecordFalseIsSilentAndOkIsJournaled)
{
    f.firstRecorder().run.CanRecord = false;
    const qsizetype before = f.journalTexts().size();
    EXPECT_EQ(f.app->diskSpace().checkDiskSpace(f.firstRecorder()), DiskVerdict::CannotRecord);
    EXPECT_EQ(f.journalTexts().size(), before);
    EXPECT_TRUE(f.firstRecorder().run.active());
    f.firstRecorder().run.CanRecord = true;
    EXPECT_EQ(f.app->diskSpace().checkDiskSpace(f.firstRecorder()), DiskVerdict::Enough);
    expectLine(f.journalTexts().last(), "[-] Vérification espace disque libre sur le lecteur \"" + folder + "\" : OK.");
}

// Catches a threshold computed with rounding (89.9 % shown red) or an off-by-one at 90 %.
TEST_F(DiskCheck, GaugeTurnsRedAtNinetyPercent)
{
    setLimit(true, 2048);
    setDrive(1000 * MiB, 100 * MiB);
    f.app->diskSpace().refreshGauge(f.firstRecorder(), f.firstRecorder().settings.OutputDir);
    EXPECT_EQ(gauge().diskPosition, 90);
    EXPECT_EQ(gauge().diskBar, Colors::Red);
    EXPECT_EQ(gauge().diskHint,
              "<b><FONT color=\"#FFFF00\">Espace disque lecteur " + folder + "</FONT></b><br><FONT color=\"#C0C0C0\">"
              "<FONT color=\"#C0C0C0\">Total = </FONT><FONT color=\"#00FF00\">1.0 GO</FONT><br>"
              "<FONT color=\"#C0C0C0\">Occupé = </FONT><FONT color=\"#00FF00\">0.9 GO</FONT><br>"
              "<FONT color=\"#C0C0C0\">Libre = </FONT><FONT color=\"#FF0000\">0.1 GO</FONT><br>"
              "<FONT color=\"#C0C0C0\">Limite basse - Statut = </FONT><FONT color=\"#00FF00\">activée</FONT><br>"
              "<FONT color=\"#C0C0C0\">Limite basse - Valeur = </FONT><FONT color=\"#00FF00\">2.0 GO</FONT><br>"
              "<FONT color=\"#C0C0C0\">Taux occupation = </FONT><FONT color=\"#FF0000\">90%</FONT>");
    setDrive(1000 * MiB, 101 * MiB);   // 89.9 %
    f.app->diskSpace().refreshGauge(f.firstRecorder(), folder);
    EXPECT_EQ(gauge().diskPosition, 89);
    EXPECT_EQ(gauge().diskBar, Colors::Lime);
    EXPECT_TRUE(gauge().diskHint.endsWith("<FONT color=\"#00FF00\">89%</FONT>"));
}

// Catches a gauge that divides by an unmeasured size, or shows a missing folder as an empty drive.
TEST_F(DiskCheck, GaugeOnUnusableOrUnmeasuredDrives)
{
    f.firstRecorder().settings.OutputDir = folder + "/missing";
    f.app->diskSpace().refreshGauge(f.firstRecorder(), f.firstRecorder().settings.OutputDir);
    EXPECT_EQ(gauge().diskPosition, 100);
    EXPECT_EQ(gauge().diskBar, MainPresenter::GaugeGrey);
    EXPECT_TRUE(gauge().diskHint.endsWith("<FONT color=\"#FF0000\">Type de lecteur non supporté\rou répertoire spécifié inexistant</FONT>"));

    f.firstRecorder().settings.OutputDir = folder;
    setDrive(0, 0, false);
    f.app->diskSpace().refreshGauge(f.firstRecorder(), f.firstRecorder().settings.OutputDir);
    EXPECT_TRUE(gauge().diskHint.isEmpty());
    EXPECT_TRUE(f.journalContains("Erreur détectée durant la mesure d'espace disque libre."));
    EXPECT_EQ(f.app->diskSpace().checkDiskSpace(f.firstRecorder()), DiskVerdict::Short);   // unmeasured: free space 0
}

// The start-up trace: switched by the settings file, banners around each run, one line per device.
#include "AppFixture.h"
#include "app/AppLifecycle.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
void writeIni(const AppFixture &f, const QByteArray &text)
{
    QFile file(f.iniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QStringList traceLines(const AppFixture &f)
{
    QFile file(f.home() + "debug.txt");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
}

// Catches a trace created although the switch is off.
TEST(DebugTrace, OffByDefault)
{
    AppFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_FALSE(QFile::exists(f.home() + "debug.txt"));
}

// Catches missing banners, a second run that overwrites the first, and device lines that do not
// tell a usable device from a refused one.
TEST(DebugTrace, BannersAroundEachRunAndOneLinePerDevice)
{
    AppFixture f;
    writeIni(f, "[System]\nAppDebug=1\n");
    f.restart();
    for (int run = 0; run < 2; ++run) {
        f.restart();
        ASSERT_EQ(f.app->lifecycle().start(), 0);
        ASSERT_TRUE(f.app->lifecycle().requestClose());
    }
    const QStringList lines = traceLines(f);
    const QString hyphens(42, '-');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], hyphens);
    EXPECT_EQ(lines[2], "Open Debug file...");
    EXPECT_EQ(lines.count(hyphens), 4);
    EXPECT_EQ(lines.count("Open Debug file..."), 2);
    EXPECT_EQ(lines.last(), hyphens);
    EXPECT_EQ(lines[lines.size() - 3], "Close Debug file.");
    EXPECT_TRUE(lines.contains("Create TScriptedAudioCtl..."));
    EXPECT_TRUE(lines.contains("Create TScriptedAudioCtl : OK."));
    EXPECT_TRUE(lines.contains("Multimedia_GetDevices..."));
    EXPECT_TRUE(lines.contains("- Device \"Entrée ligne\" : OK."));
    EXPECT_TRUE(lines.contains("Connect PPM meter : OK."));
}

// Catches an unusable device traced as usable.
TEST(DebugTrace, RefusedDeviceEndsInErr)
{
    AppFixture f;
    writeIni(f, "[System]\nAppDebug=1\n");
    AudioCtlFactory base = scriptedFactory(&f.engine);
    f.app.reset();
    AppSeams seams{&f.clock, &f.splashPauses, &f.dialogs, &f.shell,
                   {base.className, [&]() -> std::unique_ptr<AudioCtl> {
                        auto engine = std::make_unique<ScriptedAudioCtl>();
                        engine->devices.append({"Carte USB", false, {}});
                        return engine;
                    }},
                   &f.volumes};
    f.app = std::make_unique<KorvanelApp>(f.dir.path(), QStringList{}, seams);
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    const QStringList lines = traceLines(f);
    const qsizetype start = lines.indexOf("Multimedia_GetDevices...");
    ASSERT_GE(start, 0);
    EXPECT_EQ(lines.value(start + 1), "- Device \"Entrée ligne\" : OK.");
    EXPECT_EQ(lines.value(start + 2), "- Device \"Carte USB\" : Err!");
    EXPECT_TRUE(f.journalContains("- Interface \"Carte USB\" : Non utilisable."));
    EXPECT_EQ(f.app->view().get().recorders[0].devices, QStringList{"Entrée ligne"});
}

// Catches a level meter traced as connected although no capture stream can run for it to read,
// and a connected one traced as failed.
TEST(DebugTrace, MeterConnectionFollowsTheCaptureStream)
{
    for (const bool streamFails : {false, true}) {
        SCOPED_TRACE(streamFails);
        AppFixture f;
        writeIni(f, "[System]\nAppDebug=1\n");
        f.app.reset();
        AppSeams seams{&f.clock, &f.splashPauses, &f.dialogs, &f.shell,
                       {QStringLiteral("TScriptedAudioCtl"), [streamFails]() -> std::unique_ptr<AudioCtl> {
                            auto engine = std::make_unique<ScriptedAudioCtl>();
                            if (streamFails)
                                engine->failing.insert(QStringLiteral("SetStreamEnabled"));
                            return engine;
                        }},
                       &f.volumes};
        f.app = std::make_unique<KorvanelApp>(f.dir.path(), QStringList{}, seams);
        ASSERT_EQ(f.app->lifecycle().start(), 0);
        const QStringList lines = traceLines(f);
        const qsizetype connecting = lines.indexOf("Connect PPM meter...");
        ASSERT_GE(connecting, 0);
        EXPECT_EQ(lines.value(connecting + 1), streamFails ? "Connect PPM meter : Err!" : "Connect PPM meter : OK.");
        EXPECT_EQ(f.journalContains("échec simulé de SetStreamEnabled"), streamFails);
    }
}

// Catches a start-up stopped by a trace file it cannot open, or one message box per line.
TEST(DebugTrace, ReadOnlyTraceShowsOneMessageAndStartupGoesOn)
{
    AppFixture f;
    writeIni(f, "[System]\nAppDebug=1\n");
    {
        QFile file(f.home() + "debug.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder in place of the file cannot be opened even by root.
    QFile::remove(f.home() + "debug.txt");
    QDir(f.home()).mkdir("debug.txt");
    f.restart();
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_EQ(f.dialogs.messages, QStringList{"Impossible de crééer ou d'ouvrir le fichier de débogage !"});
    EXPECT_TRUE(f.journalContains("Bienvenue !"));
}

// Catches banner dates that follow the process locale ("13 Dec 2026 17:39:54" under C) instead of
// the French short date and long time.
TEST(DebugTrace, BannerDatesAreFrench)
{
    AppFixture f;
    writeIni(f, "[System]\nAppDebug=1\n");
    for (const char *locale : {"C", "en_US", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        QFile::remove(f.home() + "debug.txt");
        f.restart();
        f.clock.set(QDateTime(QDate(2026, 12, 13), QTime(17, 39, 54)));
        ASSERT_EQ(f.app->lifecycle().start(), 0);
        f.clock.set(QDateTime(QDate(2026, 12, 14), QTime(8, 5, 7)));
        ASSERT_TRUE(f.app->lifecycle().requestClose());
        const QStringList lines = traceLines(f);
        ASSERT_GE(lines.size(), 6) << locale;
        EXPECT_EQ(lines[1], "13/12/2026 17:39:54") << locale;
        EXPECT_EQ(lines[lines.size() - 2], "14/12/2026 08:05:07") << locale;
    }
    QLocale::setDefault(QLocale::c());
}

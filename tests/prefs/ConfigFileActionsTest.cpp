// The configuration-file actions of the main window: open, save, save as and save now, with the
// file dialogs scripted.
#include "PrefsTestSupport.h"
#include "app/ConfigFileActions.h"
#include "common/IniFile.h"
#include "prefs/UserPrefsStore.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace prefs_test;

namespace {
const QString kFilter = "Fichier de configuration Korvanels (*.dat)|*.dat";

class ConfigFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        preparePaths(f);
        f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    }
    AppFixture f;
    ConfigFileActions &actions = f.app->configFiles();
};
}

// Catches "Sauver sous..." writing without the dialog's answer, with another filter, or without
// owner-only permissions; and the file not becoming the current configuration file.
TEST_F(ConfigFiles, SaveAsWritesTheChosenFile)
{
    f.firstRecorder().settings.Name = "Matinale";
    f.dialogs.saveAnswer = f.home() + "matinale.dat";
    actions.saveConfigFileAs();
    EXPECT_EQ(f.dialogs.filters, QStringList{kFilter});
    EXPECT_EQ(IniFile(f.dialogs.saveAnswer).readString("Rec1", "Name", ""), "Matinale");
    EXPECT_EQ(modeOf(f.dialogs.saveAnswer), 0600u);
    EXPECT_EQ(f.app->paths().ConfigFileName, f.dialogs.saveAnswer);

    f.dialogs.saveAnswer.clear();   // cancelled: nothing written, nothing changes
    actions.saveConfigFileAs();
    EXPECT_EQ(f.app->paths().ConfigFileName, f.home() + "matinale.dat");
}

// Catches "Sauver sous..." replacing an existing file without a question when the operator typed
// the name without ".dat" (the extension is added after the dialog, which cannot ask), or writing
// although the operator declined.
TEST_F(ConfigFiles, SaveAsAsksBeforeReplacingAFile)
{
    const QString dat = f.home() + "matinale.dat";
    writeFile(dat, "[Rec1]\nName=Ancienne\n");
    f.firstRecorder().settings.Name = "Nouvelle";
    f.dialogs.saveAnswer = dat;
    f.dialogs.confirmAnswer = Dialogs::Answer::Cancel;
    actions.saveConfigFileAs();
    EXPECT_EQ(f.dialogs.questions, QStringList{"matinale.dat existe déjà.\rVoulez-vous le remplacer ?"});
    EXPECT_EQ(IniFile(dat).readString("Rec1", "Name", ""), "Ancienne");
    EXPECT_NE(f.app->paths().ConfigFileName, dat);

    f.dialogs.confirmAnswer = Dialogs::Answer::Yes;
    actions.saveConfigFileAs();
    EXPECT_EQ(IniFile(dat).readString("Rec1", "Name", ""), "Nouvelle");
    EXPECT_EQ(f.app->paths().ConfigFileName, dat);
}

// Catches "Sauver" that skips the dialog without a ".dat" counterpart, or asks when one exists.
TEST_F(ConfigFiles, SaveUsesTheDatCounterpartWhenItExists)
{
    f.dialogs.saveAnswer = f.home() + "choisi.dat";
    actions.saveConfigFile();   // current file Korvanel.ini, no Korvanel.dat: the dialog
    EXPECT_EQ(f.dialogs.filters.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(f.home() + "choisi.dat"));
    EXPECT_FALSE(QFileInfo::exists(f.home() + "Korvanel.dat"));

    f.firstRecorder().settings.Name = "Soirée";
    actions.saveConfigFile();   // choisi.dat exists: overwritten without a dialog
    EXPECT_EQ(f.dialogs.filters.size(), 1);
    EXPECT_EQ(IniFile(f.home() + "choisi.dat").readString("Rec1", "Name", ""), "Soirée");
}

// Catches "Ouvrir" that does not replace the settings or keep the file as the current one.
TEST_F(ConfigFiles, OpenLoadsTheChosenFile)
{
    const QString dat = f.home() + "nuit.dat";
    writeFile(dat, "[Rec1]\nName=Nuit\nProgListDay0=000000000000000000000011\n[Files]\nBackupDurationInDays=7\n");
    f.dialogs.openAnswer = dat;
    actions.openConfigFile();
    EXPECT_EQ(f.dialogs.filters, QStringList{kFilter});
    EXPECT_EQ(f.firstRecorder().settings.Name, "Nuit");
    EXPECT_EQ(f.app->userPrefs().BackupDurationInDays, 7);
    EXPECT_FALSE(f.firstRecorder().settings.ProgList[0][0]);
    EXPECT_EQ(f.app->paths().ConfigFileName, dat);

    actions.savePreferencesNow();   // the loaded settings go to the preferences file
    EXPECT_EQ(IniFile(f.iniPath()).readString("Rec1", "Name", ""), "Nuit");
    EXPECT_EQ(f.app->paths().ConfigFileName, f.iniPath());
}

// Catches "Ouvrir" of a file it cannot read (a pipe, one over 1 MiB, one gone since the dialog)
// that resets the live settings to their defaults, which the next save then writes over the
// preferences, or that makes it the current configuration file; the refusal is journaled.
TEST_F(ConfigFiles, OpenOfAnUnreadableFileChangesNothing)
{
    Recorder &k = f.firstRecorder();
    k.settings.Name = "Matinale";
    k.settings.ComNet.Mails.Active = true;
    k.run.Faults.DetectSilence.Active = true;
    actions.savePreferencesNow();
    const QByteArray savedPrefs = readFile(f.iniPath());
    const QString pipe = f.home() + "tube.dat", huge = f.home() + "enorme.dat", gone = f.home() + "parti.dat";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray hugeBytes = "[Rec1]\nName=Enorme\n" + QByteArray(2 * 1024 * 1024, ' ');
    writeFile(huge, hugeBytes);
    for (const QString &dat : {pipe, huge, gone}) {
        f.dialogs.openAnswer = dat;
        actions.openConfigFile();
        EXPECT_EQ(k.settings.Name, "Matinale") << dat.toStdString();
        EXPECT_TRUE(k.settings.ComNet.Mails.Active) << dat.toStdString();
        EXPECT_TRUE(k.run.Faults.DetectSilence.Active) << dat.toStdString();
        EXPECT_EQ(f.app->paths().ConfigFileName, f.iniPath()) << dat.toStdString();
        EXPECT_TRUE(f.journalContains("Fichier de configuration \"" + dat + "\" non lu")) << dat.toStdString();
        actions.savePreferencesNow();
        EXPECT_EQ(readFile(f.iniPath()), savedPrefs) << dat.toStdString();
    }
    EXPECT_EQ(QFileInfo(huge).size(), hugeBytes.size());
    EXPECT_FALSE(QFileInfo::exists(gone));
}

// Catches a counterpart that keeps the old extension, cuts a dotted folder name, or misses ".dat".
TEST(ConfigFileNames, DatCounterpartReplacesTheLastExtension)
{
    EXPECT_EQ(ConfigFileActions::datCounterpart("/k/Korvanel.ini"), "/k/Korvanel.dat");
    EXPECT_EQ(ConfigFileActions::datCounterpart("/k/studio.b.ini"), "/k/studio.b.dat");
    EXPECT_EQ(ConfigFileActions::datCounterpart("/k.d/config"), "/k.d/config.dat");
    EXPECT_EQ(ConfigFileActions::datCounterpart("/k/x.dat"), "/k/x.dat");
}

// Output formats, parameter sets and the rate tables of the disk-space estimate.
#include "InputsFixture.h"

#include <gtest/gtest.h>

// Catches a start-up that leaves the engine on another format or the list without set 0.
TEST(Formats, StartupPutsTheEngineOnWavSetZero)
{
    InputsFixture f;
    f.mm().outputFormats(f.rec());
    EXPECT_EQ(f.engine->format, afWAV);
    EXPECT_EQ(f.engine->paramIndex, 0);
    EXPECT_EQ(f.panel().params, f.engine->paramSets[afWAV]);
    EXPECT_EQ(f.panel().paramsIndex, 0);
}

// Catches a format change that keeps the old sets, or one that overwrites the stored choice.
TEST(Formats, ChangingTheFormatRefillsTheSetsAndKeepsTheChoice)
{
    InputsFixture f;
    f.mm().outputFormats(f.rec());
    f.mm().selectFormat(f.rec(), afWAV);
    f.mm().selectParams(f.rec(), 1);
    EXPECT_EQ(f.rec().settings.OutputParamsStr, "22050 Hz, 16 bits, Mono");
    f.mm().selectFormat(f.rec(), afMP3);
    EXPECT_EQ(f.rec().settings.OutputFormatIdx, afMP3);
    EXPECT_EQ(f.panel().params, f.engine->paramSets[afMP3]);
    EXPECT_EQ(f.panel().paramsIndex, 0);
    EXPECT_EQ(f.engine->paramIndex, 0);
    EXPECT_EQ(f.rec().settings.OutputParamsStr, "22050 Hz, 16 bits, Mono");
    EXPECT_EQ(f.panel().paramsHint, "Paramètres pour format de sortie MP3");
}

// Catches a saved set that is not found again, and a missing set that selects something anyway.
TEST(Formats, RestoreOfTheSavedChoice)
{
    InputsFixture f;
    f.mm().outputFormats(f.rec());
    f.rec().settings.OutputFormatIdx = afMP3;
    f.rec().settings.OutputParamsStr = "64 Kbps, 44100 Hz, Stéréo";
    f.mm().restoreOutputChoice(f.rec());
    EXPECT_EQ(f.engine->format, afMP3);
    EXPECT_EQ(f.engine->paramIndex, 1);
    EXPECT_EQ(f.panel().paramsIndex, 1);

    f.rec().settings.OutputFormatIdx = afWAV;
    f.mm().restoreOutputChoice(f.rec());
    EXPECT_EQ(f.panel().paramsIndex, -1);
    EXPECT_EQ(f.engine->paramIndex, 0);
    EXPECT_EQ(f.rec().settings.OutputParamsStr, "64 Kbps, 44100 Hz, Stéréo");
}

// Catches refusals that are not journaled with the right names.
TEST(Formats, RefusalsAreJournaled)
{
    InputsFixture f;
    f.mm().outputFormats(f.rec());
    f.newLines();
    f.engine->failing.insert("SetWaveFormatIdx");
    f.mm().selectParams(f.rec(), 1);
    EXPECT_EQ(f.rec().settings.OutputParamsStr, "22050 Hz, 16 bits, Mono");
    f.mm().setOutputParams(f.rec(), 9);
    f.engine->failing = {"SetFILEFORMAT"};
    f.mm().selectFormat(f.rec(), afOGG);
    EXPECT_EQ(f.rec().settings.OutputFormatIdx, afOGG);
    EXPECT_EQ(f.newLines(), (QStringList{
        "[Erreur] Paramètres de format d'enregistrement \"22050 Hz, 16 bits, Mono\" non acceptés.",
        "[Erreur] Paramètres de format d'enregistrement non définis.",
        "[Erreur] Format d'enregistrement \"OGG\" non acceptée."}));
}

// Catches a rate table with a missing or extra rate.
TEST(Formats, RateTables)
{
    const QStringList mp3 = Multimedia::mp3BitRates();
    EXPECT_EQ(mp3.size(), 18);
    EXPECT_EQ(mp3.first(), "8 Kbps");
    EXPECT_EQ(mp3.last(), "320 Kbps");
    EXPECT_TRUE(mp3.contains("144 Kbps"));
    EXPECT_EQ(Multimedia::bitRates(afWAV), (QStringList{"8000 Hz", "11025 Hz", "22050 Hz", "44100 Hz"}));
    for (int format = afWMA; format < afCount; ++format)
        EXPECT_TRUE(Multimedia::bitRates(format).isEmpty()) << format;
    EXPECT_TRUE(Multimedia::wmaBitRates().isEmpty());
}

// Input devices and lines: the search, the selections and the restore of the saved choice.
#include "InputsFixture.h"

#include <gtest/gtest.h>

namespace {
const QList<ScriptedAudioCtl::Device> kTwoCards = {
    {"Carte A", true, {"Ligne", "Micro"}},
    {"Carte B", false, {"Ligne"}},
    {"Carte C", true, {"Entrée 1", "Entrée 2"}},
};
}

// Catches a refused device that still appears in the list, or a search that leaves nothing selected.
TEST(Inputs, SearchKeepsOnlyUsableDevicesAndSelectsTheFirst)
{
    InputsFixture f(kTwoCards);
    f.app->state().AppStarting = true;
    f.mm().captureDevices(f.rec());
    EXPECT_EQ(f.panel().devices, (QStringList{"Carte A", "Carte C"}));
    EXPECT_EQ(f.panel().deviceIndex, 0);
    EXPECT_EQ(f.panel().lines, (QStringList{"Ligne", "Micro"}));
    EXPECT_EQ(f.panel().lineIndex, 0);
    EXPECT_TRUE(f.rec().run.InputDeviceOK);
    EXPECT_EQ(f.rec().settings.InputDevice, "Carte A");
    EXPECT_EQ(f.rec().settings.InputDeviceLine, "Ligne");
    const QStringList lines = f.newLines();
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"[-] Recherche des interfaces audio disponibles...",
                                             "[-] - Interface \"Carte A\" : Initialisation OK.",
                                             "[-] - Interface \"Carte B\" : Non utilisable.",
                                             "[-] - Interface \"Carte C\" : Initialisation OK."}));
    EXPECT_TRUE(lines.contains("[-] . SetAudioDevice / AAR : OK."));
    EXPECT_TRUE(f.shell.calls.contains("splash:Détectée : Carte B"));
}

// Catches a reselection of the device in use that rewires the meter, and a start-up selection
// that does not select afresh.
TEST(Inputs, ChoosingTheDeviceInUseChangesNothingAfterStartup)
{
    InputsFixture f(kTwoCards);
    f.app->state().AppStarting = true;
    f.mm().captureDevices(f.rec());
    f.mm().setAudioDevice(f.rec(), "Carte A");   // during start-up: afresh
    EXPECT_TRUE(f.newLines().contains("[-] . SetAudioDevice / AAR : OK."));
    f.app->state().AppStarting = false;
    f.engine->calls.clear();
    f.mm().selectDevice(f.rec(), 0);
    EXPECT_EQ(f.newLines(), (QStringList{"[-] SetAudioDevice :Carte A", "[-] . SetAudioDevice / AAR : Error !"}));
    EXPECT_FALSE(f.engine->calls.contains("SetStreamEnabled(0)"));
    f.mm().selectDevice(f.rec(), 1);
    EXPECT_EQ(f.rec().settings.InputDevice, "Carte C");
    EXPECT_EQ(f.panel().lines, (QStringList{"Entrée 1", "Entrée 2"}));
    EXPECT_EQ(f.engine->deviceIndex, 2);
}

// The restore of the saved choice, case by case.
TEST(Inputs, RestoreOfTheSavedChoice)
{
    struct Case {
        const char *device, *line;
        QString expectedDevice, expectedLine, expectedField;
        int engineLine;
        bool error;
    };
    const Case cases[] = {
        {"Carte C", "Entrée 2", "Carte C", "Entrée 2", "Carte C", 1, false},
        {"Carte C", "Disparue", "Carte C", "Entrée 1", "Carte C", 0, false},
        {"Carte Z", "Micro", "Carte A", "Micro", "Carte Z", 1, true},
        {"", "", "Carte A", "Ligne", "", 0, true},
    };
    for (const Case &c : cases) {
        InputsFixture f(kTwoCards);
        f.app->state().AppStarting = true;
        f.mm().captureDevices(f.rec());
        f.newLines();
        f.rec().settings.InputDevice = c.device;
        f.rec().settings.InputDeviceLine = c.line;
        f.mm().setAudioDevice(f.rec(), f.rec().settings.InputDevice);
        const int i = int(f.panel().lines.indexOf(f.rec().settings.InputDeviceLine));
        if (i >= 0)
            f.mm().setAudioDeviceLine(f.rec(), i, f.rec().settings.InputDeviceLine);
        else if (!f.panel().lines.isEmpty())
            f.mm().setAudioDeviceLine(f.rec(), 0, f.rec().settings.InputDeviceLine);
        const RecorderPanelView p = f.panel();
        EXPECT_EQ(p.devices.value(p.deviceIndex), c.expectedDevice) << c.device;
        EXPECT_EQ(p.lines.value(p.lineIndex), c.expectedLine) << c.device;
        EXPECT_EQ(f.rec().settings.InputDevice, c.expectedField) << c.device;
        EXPECT_EQ(f.rec().settings.InputDeviceLine, c.expectedLine) << c.device;
        EXPECT_EQ(f.engine->lineIndex, c.engineLine) << c.device;
        EXPECT_EQ(f.newLines().contains("[-] . SetAudioDevice / AAR : Error !"), c.error) << c.device;
        EXPECT_TRUE(f.rec().run.InputDeviceOK);
    }
}

// Catches activation allowed without any device, and lists left with stale entries.
TEST(Inputs, NoDeviceAtAll)
{
    InputsFixture f;
    f.engine->devices.clear();
    f.app->state().AppStarting = true;
    f.mm().captureDevices(f.rec());
    EXPECT_TRUE(f.panel().devices.isEmpty());
    EXPECT_TRUE(f.panel().lines.isEmpty());
    EXPECT_FALSE(f.rec().run.InputDeviceOK);
}

// Catches a device refused by the engine reported as selected, a line index outside the list, and
// the lines of one of several recorders that do not name it.
TEST(Inputs, RefusalsAreJournaled)
{
    InputsFixture f(kTwoCards);
    f.app->state().AppStarting = true;
    f.mm().captureDevices(f.rec());
    f.newLines();
    f.engine->devices[2].usable = false;
    f.mm().setAudioDevice(f.rec(), "Carte C");
    EXPECT_EQ(f.newLines(), (QStringList{"[-] SetAudioDevice :Carte C",
                                          "[Erreur] Interface audio sélectionnée \"Carte C\" non acceptée.",
                                          "[-] . SetAudioDevice / AAR : Error !"}));
    EXPECT_FALSE(f.rec().run.InputDeviceOK);
    EXPECT_EQ(f.rec().settings.InputDevice, "Carte A");
    f.mm().setAudioDeviceLine(f.rec(), 7, "X");
    EXPECT_EQ(f.newLines(), QStringList{"[Erreur] Entrée audio #7 non définie."});

    f.rec().settings.Name = "Studio B";
    f.rec().oneOfSeveral = true;   // beside other recorders, its lines say whose they are
    f.mm().setAudioDevice(f.rec(), "Carte C");
    EXPECT_EQ(f.newLines(), (QStringList{"[-] Studio B - SetAudioDevice :Carte C",
                                          "[Erreur] Studio B - Interface audio sélectionnée \"Carte C\" non acceptée.",
                                          "[-] Studio B - . SetAudioDevice / AAR : Error !"}));
}

// Catches a slider that sets a volume with no line selected, or forgets to name the line.
TEST(Inputs, LevelSliderSetsTheSelectedLine)
{
    InputsFixture f(kTwoCards);
    f.mm().setLineLevel(f.rec(), 40);
    EXPECT_FALSE(f.engine->calls.contains("SetDeviceLineVolume(40)"));
    f.app->state().AppStarting = true;
    f.mm().captureDevices(f.rec());
    f.mm().setLineLevel(f.rec(), 140);
    EXPECT_EQ(f.engine->volume, 100);
    EXPECT_EQ(f.panel().lineLevelHint, "Niveau d'entrée pour \"Ligne\"");
}

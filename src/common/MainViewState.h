#pragma once
// What the main window shows, as core data: title, status strip and each recorder panel's texts,
// looks and enabled states. The refresh operations compute it; the window only renders it when
// `changed` is emitted (once per actual change). UI thread.

#include "common/Types.h"

#include <QObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <climits>
#include <functional>
#include <vector>

// A colour as 0xRRGGBB (the core does not depend on the GUI module).
using Rgb = quint32;
namespace Colors {
constexpr Rgb Black = 0x000000, White = 0xFFFFFF, Red = 0xFF0000, Yellow = 0xFFFF00, Lime = 0x00FF00,
              Green = 0x008000, Maroon = 0x800000, Navy = 0x000080, Silver = 0xC0C0C0, Aqua = 0x00FFFF,
              LightBlue = 0xD6E7FF, MediumBlue = 0x527BC6, Gray = 0x808080;
}

// The look of the recorder's status line.
struct StatusLook {
    QString text;
    Rgb background = Colors::Navy;
    Rgb foreground = Colors::Silver;
    bool bold = false;
    bool operator==(const StatusLook &) const = default;
};

struct RecorderPanelView {
    QString caption;              // the recorder's name
    StatusLook status{QStringLiteral("Enregistrement arrêté")};
    QString elapsed = QStringLiteral("--:--:--");
    QString startCaption = QStringLiteral("Démarrer enregistrement");
    QString stopCaption = QStringLiteral("Arrêter enregistrement");
    bool startEnabled = true;
    bool stopEnabled = false;
    bool inputsEnabled = true;    // device, line, format, parameters and folder
    Rgb inputsBackground = Colors::LightBlue;
    Rgb gradientFrom = Colors::LightBlue;
    Rgb gradientTo = Colors::MediumBlue;
    QString progHtml;
    bool activeButtonOn = false;
    bool powerEnabled = true;     // the power button: a usable device and destination folder
    QString outputDir;            // the destination folder
    // Why the destination folder cannot be used yet; until the folder is first checked, the hidden
    // label's design text.
    QString outputDirHint = QStringLiteral("Répertoire inexistant, appuyez sur ENTREE pour le créer ");
    bool outputDirHintVisible = false;
    QStringList devices;          // input devices the engine accepted
    int deviceIndex = -1;
    QStringList lines;            // input lines of the selected device
    int lineIndex = -1;
    int lineLevel = 75;           // 0..100
    QString lineLevelHint = QStringLiteral("Niveau d'entrée");
    QStringList formats{"WAV", "MP3", "WMA", "OGG", "VOX", "AU", "AIFF", "MP4", "FLAC"};
    int formatIndex = 0;
    QStringList params;           // parameter sets of the selected format
    int paramsIndex = -1;
    QString paramsHint = QStringLiteral("Débit (bitrate)");
    // Level area: the bar meter (0..100 per channel) and the history chart's two series, the
    // left channel in the lower half (0..50), the right one in the upper half (50..100).
    int meterLeft = 0;
    int meterRight = 0;
    QString loudness;             // the short-term loudness beside the meter; empty: not shown
    QList<double> seriesLeft;
    QList<double> seriesRight;
    // Disk gauge of the destination drive.
    int diskPosition = 0;         // 0..100
    Rgb diskBar = Colors::Lime;
    QString diskHint;             // HTML
    bool operator==(const RecorderPanelView &) const = default;

    // This view without the parts that move while recording (the level area, the elapsed time):
    // what the window compares to tell a change of everything else.
    RecorderPanelView steadyPart() const;
};

struct MainView {
    QString caption;
    QString appTitle;
    QString mainStatus = QStringLiteral("Système prêt");
    std::vector<RecorderPanelView> recorders = std::vector<RecorderPanelView>(1);   // by number, from 1
    int chosenRecorder = 1;       // the panel the operator chose: listening and the folder action follow it
    // Status strip: listening, fault label, CPU gauge.
    QString monitorText = QStringLiteral("Ecoute : Désactivée");
    bool monitorOn = false;
    bool routingBusy = false;     // the listening output is being rewired: hourglass cursor
    QString faultsText = QStringLiteral("Merci de patienter...");
    QString faultsHint;           // HTML
    bool faultsVisible = false;
    int cpuLoad = 0;              // 0..100
    bool cpuUsageChecked = false;
    // The gauge lights the part up to the load and leaves the rest dim; both grey when switched off.
    Rgb cpuLit = Colors::Gray;
    Rgb cpuUnlit = Colors::Gray;
    // Enabled state of actions by name; an action absent from the map keeps its design state.
    QMap<QString, bool> actionEnabled;
    bool operator==(const MainView &) const = default;
};

// What the level area of a recorder's panel shows: the bar meter and the history chart. The level
// meter writes it about ten times a second; the presenter turns it into the panel's series.
struct RecorderLevels {
    int meterLeft = 0;            // 0..100
    int meterRight = 0;
    int shortTermTenths = INT_MIN;   // the file's short-term loudness, tenths of LUFS (INT_MIN: none)
    bool chartShown = false;      // the chart shows the history; emptied at deactivation
    std::array<int, VuHistoryLength> historyLeft{};
    std::array<int, VuHistoryLength> historyRight{};
    bool operator==(const RecorderLevels &) const = default;
};

class MainViewState : public QObject {
    Q_OBJECT

public:
    const MainView &get() const { return m_view; }
    // Applies `edit` to a copy; stores it and emits `changed` only when something differs.
    void update(const std::function<void(MainView &)> &edit);

    // One panel and one level area per recorder; set once, before anything is shown.
    void setRecorderCount(int count);
    // The level area of the recorder with that number (1, 2, ...).
    RecorderLevels &levels(int recorderNumber) { return m_levels.at(size_t(recorderNumber - 1)); }

signals:
    void changed();

private:
    MainView m_view;
    std::vector<RecorderLevels> m_levels = std::vector<RecorderLevels>(1);
};

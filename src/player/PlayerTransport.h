#pragma once
// The browser's media side: loading the chosen recording into the media player, the transport
// (play, pause, stop, seek), the position slider with its hold rule and the window's 500 ms timer
// that follows the position. What the window shows of it is `view()`, announced by `changed`.
// UI thread.

#include "common/MainViewState.h"
#include "storage/RecordingNames.h"

#include <QObject>
#include <QTimer>

class MediaPlayback;
struct RecorderData;
struct AppSettings;
struct AppState;

struct PlayerMediaView {
    static inline const QString kNoTime = QStringLiteral("--:--:--");
    QString fileName = QStringLiteral("<aucun fichier sélectionné>");
    QString start = kNoTime;
    QString end = kNoTime;
    QString duration = kNoTime;
    QString position = kNoTime;
    Rgb positionColor = Colors::Aqua;
    int sliderMax = 0;            // 0: no file loaded, slider and timer idle
    int sliderPosition = 0;
    bool playEnabled = false, pauseEnabled = false, stopEnabled = false;
    bool previousEnabled = true, nextEnabled = true;
    bool backEnabled = false, stepEnabled = false;
    bool operator==(const PlayerMediaView &) const = default;
};

class PlayerTransport : public QObject {
    Q_OBJECT

public:
    static constexpr int kTimerMs = 500;
    static constexpr int kHeldTimerMs = 100;
    static inline const QString kNotPlayable = QStringLiteral("<Fichier sélectionné non écoutable>");
    static inline const QString kOpening = QStringLiteral("<Ouverture du fichier sélectionné...>");

    // Without a media player (`playback` null) no file opens.
    PlayerTransport(const AppSettings &prefs, const AppState &state, MediaPlayback *playback);
    ~PlayerTransport() override;

    const PlayerMediaView &view() const { return m_view; }
    const RecordingFileInfo &PlayerFileInfo() const { return m_info; }
    const QTimer &timer() const { return m_timer; }
    // An opening is under way: the media player has not answered yet.
    bool loading() const { return m_loading; }

    // Starts opening the file; `rec` is the recorder whose name prefixes the file label.
    void loadFile(const QString &file, const RecorderData &rec);
    // The file loaded took another name (the player goes on reading it).
    void fileRenamed(const QString &file);
    // No file chosen: the player is emptied and its labels cleared.
    void unload();
    void play();
    void pause();
    void resume();
    void stop();
    void seek(int ms);

    // One beat of the position timer.
    void timerTick();
    // The operator holds, drags, releases or moves the position slider.
    void holdPosition();
    void dragPosition(int ms);
    void releasePosition();
    void setPosition(int ms);

signals:
    void changed();

private:
    void openMedia(const QString &file);
    void opened(bool playable);
    void lengthChanged(qint64 ms);
    void ended();
    void showLoaded();
    void showNotPlayable();
    void setTransportEnabled(bool opened);
    QString timeAfterStart(qint64 ms) const;
    void publish();

    const AppSettings &m_prefs;
    const AppState &m_state;
    MediaPlayback *m_playback;
    RecordingFileInfo m_info;
    PlayerMediaView m_view;
    PlayerMediaView m_published;
    QTimer m_timer;
    QString m_file;
    QString m_namePrefix;
    qint64 m_openedSize = 0;   // the file's size when it was opened
    qint64 m_resumeAtMs = -1;  // where playing goes on once the grown file is open again
    bool m_held = false;
    bool m_loading = false;
};

#pragma once
// What the drives window shows and the operations behind its editors: the drives grid with the
// per-drive low limits the operator switches and sets, and the disk space one recording needs per
// hour, day, month and for the hours its programme records over the next 31 days, in a chosen
// format. The limits are edited in the shared limit table; closing hands each recorder the limit
// of its destination drive. The window renders `view()` on `changed` and calls these operations.
// UI thread.

#include "common/Types.h"
#include "storage/DrivesGrid.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Recorder;
class Recorders;
class Programmes;
class UserPrefsStore;
class ViewRefresh;
class VolumeTable;
struct AppPaths;
struct WindowPlacement;

// One recorder's row of the required-space grid.
struct ReqDiskSpaceRowView {
    QString recorder;             // the recorder's number
    QString format;
    QString params;
    QString hour, day, month, programme;
    int number = 0;               // the recorder of the row
    bool operator==(const ReqDiskSpaceRowView &) const = default;
};

struct DrivesView {
    QList<DriveRowView> drives;
    QList<ReqDiskSpaceRowView> required;   // in the recorders' order
    bool operator==(const DrivesView &) const = default;
};

class DrivesWindowState : public QObject {
    Q_OBJECT

public:
    struct Parts {
        Recorders &recorders;
        DriveLowLimits &driveLimits;
        VolumeTable &volumes;
        UserPrefsStore &prefsStore;
        const AppPaths &paths;
        ViewRefresh &view;
        const Programmes &programmes;
    };

    static const QString kHeader;          // the colour legend above the drives grid (HTML)
    static const QString kReqCaption;      // the caption above the required-space grid
    static const QString kNotComputed;
    static QStringList reqHeader();
    static QStringList limitChoices() { return {DrivesGrid::kNo, DrivesGrid::kYes}; }
    static QStringList formatChoices();
    // The parameter texts offered for a format (sample rates for WAV, bit rates for MP3).
    static QStringList paramChoices(const QString &format);

    explicit DrivesWindowState(const Parts &parts) : m(parts) {}
    const DrivesView &view() const { return m_view; }

    // The window opens: drives read afresh, each recorder's row on MP3 at 128 Kbps.
    void open();
    void refreshDrives();
    // "Limiter" of drive row `row` set to `choice` ("Oui" in any case turns the limit on).
    void setLowLimit(int row, const QString &choice);
    // "Limite (MO)" of drive row `row` typed as `text`; a text that is not a whole number changes nothing.
    void setLowLimitValue(int row, const QString &text);

    void initRequiredSpace();
    // The recorder of row `row` of the required-space grid (nullptr: none).
    Recorder *recorderOfRow(int row) const;
    // The operator's choice of format for the recorder: its first parameter text goes with it.
    void chooseFormat(const Recorder &rec, const QString &format);
    void chooseParams(const Recorder &rec, const QString &params);
    void computeRequiredSpace(const Recorder &rec, const QString &format, const QString &params);

    // Where the window was left (section "fmDrives" of the settings file).
    WindowPlacement placement() const;
    // The window closes: each recorder takes the limit of its destination drive; the placement is kept.
    void close(const WindowPlacement &placement);

signals:
    void changed();

private:
    void update(const std::function<void(DrivesView &)> &edit);
    bool isDriveRow(int row) const { return row >= 0 && row < m_view.drives.size(); }
    // The recorder's row of the required-space grid, -1 when it has none.
    int rowOf(const Recorder &rec) const;

    Parts m;
    DrivesView m_view;
};

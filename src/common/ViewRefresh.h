#pragma once
// The refresh operations: a subsystem that changed a record asks for the part of the main window's
// view state that shows it to be computed again. The presenter implements them and is the only
// writer of the view state. UI thread.

#include <QString>

struct RecorderData;

class ViewRefresh {
public:
    virtual ~ViewRefresh() = default;
    // The recorder's panel: name, status, elapsed time, inputs, programme, disk gauge, levels.
    virtual void refreshRecorder(const RecorderData &rec) = 0;
    // The title and the enabled states of the start and stop actions.
    virtual void refreshActions() = 0;
    // The main status line from the recorders' state, or a text of the moment.
    virtual void refreshMainStatus() = 0;
    virtual void setMainStatus(const QString &s) = 0;
    // The bar meter and the history chart only (about 10 times a second).
    virtual void refreshLevels(const RecorderData &rec) = 0;
    // The history chart of a recorder that stops being active is emptied.
    virtual void clearLevelHistory(const RecorderData &rec) = 0;
    // The status strip: listening, the rewiring hourglass, the CPU gauge.
    virtual void refreshStatusStrip() = 0;
    // The fault label, its hint and the reset actions' enabled states.
    virtual void refreshFaultLabel() = 0;
};

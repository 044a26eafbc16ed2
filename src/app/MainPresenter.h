#pragma once
// Computes the main window's view state (texts, looks, colours, HTML hints, lists and enabled
// states) from the records; the only writer of MainViewState. Subsystems ask for a refresh through
// ViewRefresh after they changed a record. While no window shows the view, the refreshes that come
// every second are only noted and made when one shows it again. UI thread.

#include "common/MainViewState.h"
#include "common/Types.h"
#include "common/ViewRefresh.h"
#include "recording/Recorders.h"

class Clock;
class Programmes;
struct ListeningState;
struct AppSettings;

class MainPresenter : public ViewRefresh {
public:
    MainPresenter(MainViewState &view, const Recorders &recorders, const AppSettings &prefs, const FaultStates &faults,
                  const ListeningState &listening, const Clock &clock)
        : m_view(view), m_recorders(recorders), m_prefs(prefs), m_faults(faults), m_listening(listening), m_clock(clock)
    {
    }
    // The advanced programme's text comes from the programmes, built after the presenter.
    void setProgrammes(const Programmes *programmes) { m_programmes = programmes; }
    // Whether a window shows the view now; without a window layer it counts as shown. While it is
    // not, the panels (their elapsed time changes every second while recording), their levels and
    // the status strip (the CPU gauge) are computed again only once it is shown.
    void setDisplayed(bool displayed);

    void refreshRecorder(const RecorderData &rec) override;
    void refreshActions() override;
    void refreshMainStatus() override;
    void setMainStatus(const QString &s) override;
    void refreshLevels(const RecorderData &rec) override;
    void clearLevelHistory(const RecorderData &rec) override;
    void refreshStatusStrip() override;
    void refreshFaultLabel() override;

    static StatusLook statusLook(RecordingStatus status);
    static constexpr Rgb GaugeGrey = 0x808080;

private:
    void composeInputs(const RecorderData &rec, RecorderPanelView &r) const;
    void composeDiskGauge(const RecorderData &rec, RecorderPanelView &r) const;
    void composeLevels(const RecorderData &rec, RecorderPanelView &r) const;
    QString progHtml(const RecorderData &rec) const;
    QString elapsedText(const RecorderData &rec) const;
    QString faultsHint() const;
    bool anyMailCounted() const;

    MainViewState &m_view;
    const Recorders &m_recorders;
    const AppSettings &m_prefs;
    const FaultStates &m_faults;
    const ListeningState &m_listening;
    const Clock &m_clock;
    const Programmes *m_programmes = nullptr;
    bool m_displayed = true;
    bool m_panelStale = false;   // a refresh of a panel came while nothing showed it
    bool m_stripStale = false;   // a refresh of the status strip came while nothing showed it
};

#pragma once
// The options dialog's programme page: the kind of programme, the day tabs and the 24 hour boxes
// over the working rows, and the 31-day planner of dated slots. Every change of the planner is
// saved at once to the recorder's working file "AdvProg<n>.tmp"; only OK moves it into force.
// UI thread.

#include "app/OptionsView.h"
#include "common/Types.h"
#include "scheduling/AdvProgPlanner.h"
#include "scheduling/PlannerGrid.h"

#include "common/RecorderSettings.h"

#include <array>
#include <vector>

class Clock;
class Programmes;
class Recorder;

// The dialog's working copy of one recorder: the settings its pages edit (name, programme, mail
// alarms) and its silence thresholds, put into force on OK.
struct OptRecorder {
    Recorder &rec;
    RecorderSettings settings;
    SilenceWatch silence;
};
using OptRecorders = std::vector<OptRecorder>;

class OptionsProgrammePage {
public:
    static constexpr int PlannerDays = 31;

    // `work` holds one working copy per recorder, made once with the dialog.
    OptionsProgrammePage(Programmes &programmes, const Clock &clock, OptRecorders &work, OptionsProgrammeView &view)
        : m_programmes(programmes), m_clock(clock), m_work(work), m_view(view),
          m_shown(work.empty() ? nullptr : &work.front())
    {
    }

    // Opening: the working rows of every recorder and fresh working files.
    void getParams();
    // The recorder of the dialog changes from `previous` (none while the dialog opens) to `shown`.
    void recorderChanged(OptRecorder *previous, OptRecorder &shown);
    // OK: the working rows and the working files come into force.
    void setParams();

    void setProgType(int progType);
    void selectDay(int tag);
    // One hour box, or all 24, of the row shown.
    void setHour(int hour, bool checked);
    void setAllHours(bool checked);

    // The planner's items are numbered in the planner's order; columns count days from today.
    void addSlot(int column, const QTime &start, const QTime &end);
    void resizeSlot(int item, const QTime &start, const QTime &end);
    void moveSlot(int item, int column, const QTime &start, const QTime &end);
    void removeSlot(int item);
    void removeLastSlot();
    // Where the clock's "now" falls on the planner's days.
    PlannerMark nowMark() const;

private:
    void layOut();
    void showRow();
    int shownRow() const;
    void loadPlanner(OptRecorder &work);
    void savePlanner();
    QString captionOf(int column) const;
    bool validItem(int item) const { return item >= 0 && item < m_planner.list.size(); }

    Programmes &m_programmes;
    const Clock &m_clock;
    OptRecorders &m_work;
    OptionsProgrammeView &m_view;
    AdvPlannerList m_planner;
    OptRecorder *m_shown;                    // the recorder shown
    OptRecorder *m_plannerOwner = nullptr;   // the recorder whose working file filled the planner (none yet)
};

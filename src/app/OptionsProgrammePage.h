#pragma once
// The options dialog's programme page: the kind of programme, the day tabs and the 24 hour boxes
// over the working rows, and the 31-day planner of dated slots. Every change of the planner is
// saved at once to the recorder's working file "AdvProg<n>.tmp"; only OK moves it into force.
// UI thread.

#include "app/OptionsView.h"
#include "common/Types.h"
#include "scheduling/AdvProgPlanner.h"

#include <array>

class Clock;
class Programmes;
class Recorders;

using OptRecorders = std::array<TKorvanel, KorvanelCount + 1>;

class OptionsProgrammePage {
public:
    static constexpr int PlannerDays = 31;

    OptionsProgrammePage(Programmes &programmes, const Clock &clock, OptRecorders &work, OptionsProgrammeView &view)
        : m_programmes(programmes), m_clock(clock), m_work(work), m_view(view)
    {
    }

    // Opening: the working rows of every recorder and fresh working files.
    void getParams(const Recorders &recorders);
    // The recorder of the dialog changes from `oldIdx` (0 while the dialog opens) to `newIdx`.
    void recorderChanged(int oldIdx, int newIdx);
    // OK: the working rows and the working files come into force.
    void setParams(Recorders &recorders);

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

private:
    void layOut();
    void showRow();
    int shownRow() const;
    void loadPlanner(int idx);
    void savePlanner();
    QString captionOf(int column) const;
    bool validItem(int item) const { return item >= 0 && item < m_planner.list.size(); }

    Programmes &m_programmes;
    const Clock &m_clock;
    OptRecorders &m_work;
    OptionsProgrammeView &m_view;
    AdvPlannerList m_planner;
    int m_idx = 1;                // the recorder shown
    int m_plannerOwner = 0;       // the recorder whose working file filled the planner (0: none yet)
};

/*
 * Edits the programme of one recorder at a time on working copies, which setParams carries into
 * the live settings. getParams must run first, then recorderChanged names the recorder whose row
 * or planner is shown. Hour boxes write straight into the working row, whereas planner edits
 * change the item list and are saved to the owner's working file at once. The planner is shared by
 * the recorders, so m_plannerOwner records whose slots it holds, and edits are ignored while that
 * is not the recorder shown.
 */
#include "app/OptionsProgrammePage.h"

#include "common/Clock.h"
#include "recording/Recorder.h"
#include "scheduling/Programmes.h"

#include <QDate>

namespace {
constexpr int DatedTag = 8;

// A slot runs forward within its day; one that ends at midnight ends at 00:00:00.
bool validTimes(const QTime &start, const QTime &end)
{
    // Midnight is the one end allowed to be earlier than its start: 22:00 to 00:00 passes, 22:00
    // to 01:00 is refused.
    return start.isValid() && end.isValid() && (start < end || end == QTime(0, 0));
}
}

void OptionsProgrammePage::getParams()
{
    m_planner.clearItems();
    // With no owner, neither recorderChanged nor setParams can save the emptied planner over a
    // working file made below.
    m_plannerOwner = nullptr;
    m_view = OptionsProgrammeView{};
    for (OptRecorder &work : m_work) {
        work.settings.ProgType = work.rec.settings.ProgType;
        work.settings.ProgList = work.rec.settings.ProgList;
        work.settings.ProgListAdvanced = DatedSlots{};
        m_programmes.copyDatedSlotsToScratch(work.rec);
    }
    const QDate today = m_clock.now().date();
    m_view.plannerCaptions.clear();
    for (int day = 0; day < PlannerDays; ++day)
        m_view.plannerCaptions.append(today.addDays(day).toString(QStringLiteral("dd/MM/yyyy")));
}

void OptionsProgrammePage::recorderChanged(OptRecorder *previous, OptRecorder &shown)
{
    m_shown = &shown;
    m_view.progType = shown.settings.ProgType;
    layOut();
    showRow();
    // Saving comes before loadPlanner, which clears the list and would lose the previous
    // recorder's items.
    if (previous && previous->settings.ProgType == 2 && m_plannerOwner == previous)
        savePlanner();
    if (m_view.progType == 2)
        loadPlanner(shown);
}

void OptionsProgrammePage::setParams()
{
    if (m_plannerOwner)
        savePlanner();
    for (OptRecorder &work : m_work) {
        RecorderSettings &k = work.rec.settings;
        k.ProgType = work.settings.ProgType;
        k.ProgList = work.settings.ProgList;
        m_programmes.copyScratchToDatedSlots(work.rec);
        // Reads the slots back once they are in force. This makes each recorder in turn the
        // planner's owner, which is why the edited planner is saved before the loop.
        loadPlanner(work);
        k.ProgListAdvanced = DatedSlots{};
        // Slots keep their index; one with date 0 counts as unused and leaves the cleared entry as
        // it is.
        for (int i = 0; i < ProgListAdvancedCount; ++i)
            if (work.settings.ProgListAdvanced[i].dtDate != 0)
                k.ProgListAdvanced[i] = work.settings.ProgListAdvanced[i];
    }
}

void OptionsProgrammePage::setProgType(int progType)
{
    if (progType < 0 || progType > 2)
        return;
    m_shown->settings.ProgType = quint16(progType);
    m_view.progType = progType;
    // layOut resets dayTag before showRow uses it: going from daily to weekly shows row 1, Monday,
    // not row 0.
    layOut();
    if (progType == 2)
        loadPlanner(*m_shown);
    else
        showRow();
}

void OptionsProgrammePage::selectDay(int tag)
{
    if (tag < 0 || tag > DatedTag || !m_view.dayTabVisible[tag])
        return;
    m_view.dayTag = tag;
    showRow();
}

void OptionsProgrammePage::setHour(int hour, bool checked)
{
    if (m_view.progType == 2 || hour < 0 || hour > 23)
        return;
    m_view.hours[hour] = checked;
    m_shown->settings.ProgList[shownRow()] = m_view.hours;
}

void OptionsProgrammePage::setAllHours(bool checked)
{
    if (m_view.progType == 2)
        return;
    m_view.hours.fill(checked);
    m_shown->settings.ProgList[shownRow()] = m_view.hours;
}

// The day tabs of the kind, the first of them selected, and the boxes or the planner.
void OptionsProgrammePage::layOut()
{
    const int type = m_view.progType;
    for (int tag = 0; tag <= DatedTag; ++tag)
        m_view.dayTabVisible[tag] = (type == 0 && tag == 0) || (type == 1 && tag >= 1 && tag <= 7)
            || (type == 2 && tag == DatedTag);
    m_view.dayTag = type == 0 ? 0 : type == 1 ? 1 : DatedTag;
    m_view.hoursVisible = type != 2;
    m_view.plannerVisible = type == 2;
}

// Daily hours live in row 0 and weekly ones in rows 1 to 7, so switching the kind keeps both sets.
int OptionsProgrammePage::shownRow() const
{
    return m_view.progType == 1 ? m_view.dayTag : 0;
}

void OptionsProgrammePage::showRow()
{
    if (m_view.progType != 2)
        m_view.hours = m_shown->settings.ProgList[shownRow()];
}

void OptionsProgrammePage::loadPlanner(OptRecorder &work)
{
    m_planner.clearItems();
    work.settings.ProgListAdvanced = DatedSlots{};
    m_programmes.loadDatedSlots(&m_planner, work.settings.ProgListAdvanced, work.rec, true);
    m_plannerOwner = &work;
    m_view.plannerItems = m_planner.list;
}

void OptionsProgrammePage::savePlanner()
{
    m_programmes.saveDatedSlots(m_planner, m_plannerOwner->rec, true);
    m_view.plannerItems = m_planner.list;
}

QString OptionsProgrammePage::captionOf(int column) const
{
    return m_view.plannerCaptions.value(column);
}

void OptionsProgrammePage::addSlot(int column, const QTime &start, const QTime &end)
{
    // If recorder 1 is advanced and recorder 2 daily, showing recorder 2 leaves the planner with
    // recorder 1, and the slot is refused.
    if (m_plannerOwner != m_shown || column < 0 || column >= PlannerDays || !validTimes(start, end))
        return;
    m_planner.addItem(AdvPlannerItem{column, captionOf(column), start, end});
    savePlanner();
}

void OptionsProgrammePage::resizeSlot(int item, const QTime &start, const QTime &end)
{
    if (m_plannerOwner != m_shown || !validItem(item) || !validTimes(start, end))
        return;
    m_planner.list[item].start = start;
    m_planner.list[item].end = end;
    savePlanner();
}

void OptionsProgrammePage::moveSlot(int item, int column, const QTime &start, const QTime &end)
{
    if (m_plannerOwner != m_shown || !validItem(item) || column < 0 || column >= PlannerDays || !validTimes(start, end))
        return;
    // Replaces the whole item so that its date caption follows the new column.
    m_planner.list[item] = AdvPlannerItem{column, captionOf(column), start, end};
    savePlanner();
}

void OptionsProgrammePage::removeSlot(int item)
{
    if (m_plannerOwner != m_shown || !validItem(item))
        return;
    m_planner.list.removeAt(item);
    savePlanner();
}

void OptionsProgrammePage::removeLastSlot()
{
    if (m_plannerOwner != m_shown || m_planner.list.isEmpty())
        return;
    m_planner.list.removeLast();
    savePlanner();
}

PlannerMark OptionsProgrammePage::nowMark() const
{
    // The first day comes from the stored caption, not from the current date, so the mark stays in
    // line with the columns after midnight.
    const QDate firstDay = QDate::fromString(captionOf(0), QStringLiteral("dd/MM/yyyy"));
    return PlannerGrid::markOf(firstDay, PlannerDays, m_clock.now());
}

/*
 * Edits run on a copy compared with the stored view, so one that changes nothing wakes no
 * listener.
 */
#include "common/MainViewState.h"

RecorderPanelView RecorderPanelView::steadyPart() const
{
    RecorderPanelView steady = *this;
    steady.elapsed.clear();
    steady.loudness.clear();
    steady.meterLeft = steady.meterRight = 0;
    steady.seriesLeft.clear();
    steady.seriesRight.clear();
    return steady;
}

void MainViewState::update(const std::function<void(MainView &)> &edit)
{
    MainView next = m_view;
    edit(next);
    if (next == m_view)
        return;
    // Stored before the signal, so a slot calling get() sees the new view.
    m_view = std::move(next);
    emit changed();
}

void MainViewState::setRecorderCount(int count)
{
    m_levels.resize(size_t(count));
    m_view.recorders.resize(size_t(count));
}

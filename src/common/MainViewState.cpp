#include "common/MainViewState.h"

void MainViewState::update(const std::function<void(MainView &)> &edit)
{
    MainView next = m_view;
    edit(next);
    if (next == m_view)
        return;
    m_view = std::move(next);
    emit changed();
}

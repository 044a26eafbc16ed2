/*
 * Changes the line list first, then signals: lineAppended for one added line, reset otherwise;
 * dropOldest clamps its count.
 */
#include "journal/LogView.h"

void LogView::append(const RichLine &line)
{
    m_lines.append(line);
    emit lineAppended(line);
}

void LogView::clear()
{
    m_lines.clear();
    emit reset();
}

void LogView::setLines(const QList<RichLine> &lines)
{
    m_lines = lines;
    emit reset();
}

void LogView::dropOldest(int count)
{
    m_lines.remove(0, qBound(0, count, int(m_lines.size())));
    emit reset();
}

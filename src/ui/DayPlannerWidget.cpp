/*
 * Draws the planner and turns mouse and key input into request signals, without changing a slot
 * itself: the list changes only through setItems(). Painting and hit-testing share one geometry,
 * in which cellRect() and itemRect() go from cells to pixels and columnAt() and rowAt() go back. A
 * left press fixes the drag mode and the pressed cell, moves update the current cell, and the
 * release hands over to finishDrag(), which emits at most one signal. The keyboard works on the
 * cursor cell instead.
 */
#include "ui/DayPlannerWidget.h"

#include <QDate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int EdgeGrip = 4;   // pixels above an item's lower edge that resize it

double startHours(const AdvPlannerItem &item)
{
    return item.start.hour() + item.start.minute() / 60.0;
}

// A slot that ends at midnight ends at hour 24.
double endHours(const AdvPlannerItem &item)
{
    return item.end == QTime(0, 0) ? 24.0 : item.end.hour() + item.end.minute() / 60.0;
}

// The reverse of endHours() for whole hours: QTime has no 24:00, so hour 24 becomes 00:00.
QTime hourTime(int hour)
{
    return hour >= 24 ? QTime(0, 0) : QTime(hour, 0);
}
}

DayPlannerWidget::DayPlannerWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
}

void DayPlannerWidget::setCaptions(const QStringList &dates)
{
    m_captions = dates;
    // Fewer columns may leave the cursor outside: at column 10 with 5 captions left, it goes to 4.
    // The inner max keeps the clamp's bounds valid when there are no captions.
    m_cursor.setX(std::clamp(m_cursor.x(), 0, std::max(0, columns() - 1)));
    updateGeometry();
    update();
}

void DayPlannerWidget::setItems(const QList<AdvPlannerItem> &items)
{
    if (items == m_items)
        return;
    m_items = items;
    update();
}

QSize DayPlannerWidget::sizeHint() const
{
    return {HourLabelWidth + std::max(1, columns()) * ColumnWidth + 1, HeaderHeight + 24 * RowHeight + 1};
}

QRect DayPlannerWidget::cellRect(int column, int row) const
{
    return {HourLabelWidth + column * ColumnWidth, HeaderHeight + row * RowHeight, ColumnWidth, RowHeight};
}

// A slot from 09:30 to 11:00 has its top at 32 + 123 = 155 and its bottom at 32 + 143 = 175, so
// the rectangle starts at 156 and is 19 pixels high. The minimum of 3 keeps a very short slot
// visible and clickable.
QRect DayPlannerWidget::itemRect(const AdvPlannerItem &item) const
{
    const int top = HeaderHeight + int(startHours(item) * RowHeight);
    const int bottom = HeaderHeight + int(endHours(item) * RowHeight);
    return {HourLabelWidth + item.column * ColumnWidth + 2, top + 1, ColumnWidth - 3, std::max(3, bottom - top - 1)};
}

int DayPlannerWidget::columnAt(int x) const
{
    return std::clamp((x - HourLabelWidth) / ColumnWidth, 0, std::max(0, columns() - 1));
}

int DayPlannerWidget::rowAt(int y) const
{
    return std::clamp((y - HeaderHeight) / RowHeight, 0, 23);
}

// The last item drawn over the point: the one on top.
int DayPlannerWidget::itemAt(const QPoint &pos) const
{
    for (int i = int(m_items.size()) - 1; i >= 0; --i)
        if (m_items[i].column < columns() && itemRect(m_items[i]).adjusted(0, 0, 0, 1).contains(pos))
            return i;
    return -1;
}

// Overlap test with the end excluded: a slot from 09:30 to 11:00 is found in rows 9 and 10 but not
// in row 11.
int DayPlannerWidget::itemAtCell(int column, int row) const
{
    for (int i = int(m_items.size()) - 1; i >= 0; --i)
        if (m_items[i].column == column && startHours(m_items[i]) < row + 1 && endHours(m_items[i]) > row)
            return i;
    return -1;
}

void DayPlannerWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    paintGrid(p);
    paintItems(p);
    paintNow(p);
}

void DayPlannerWidget::paintGrid(QPainter &p) const
{
    const QColor line(0xC8, 0xC8, 0xC8);
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.5));
    p.setFont(small);
    for (int c = 0; c < columns(); ++c) {
        // A caption in another format gives an invalid date, whose dayOfWeek() is 0 and whose text
        // is empty: the column then has no weekend tint and no heading.
        const QDate date = QDate::fromString(m_captions[c], QStringLiteral("dd/MM/yyyy"));
        const QRect column(cellRect(c, 0).left(), HeaderHeight, ColumnWidth, 24 * RowHeight);
        if (date.dayOfWeek() >= 6)
            p.fillRect(column, QColor(0xF0, 0xEC, 0xE0));
        const QRect head(column.left(), 0, ColumnWidth, HeaderHeight);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(head, Qt::AlignCenter, date.toString(QStringLiteral("dd")) + QChar('\n') + date.toString(QStringLiteral("MM")));
    }
    for (int h = 0; h < 24; ++h) {
        const QRect label(0, HeaderHeight + h * RowHeight, HourLabelWidth - 4, RowHeight);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1h").arg(h, 2, 10, QChar('0')));
    }
    p.setPen(line);
    const int right = HourLabelWidth + columns() * ColumnWidth;
    for (int h = 0; h <= 24; ++h)
        p.drawLine(HourLabelWidth, HeaderHeight + h * RowHeight, right, HeaderHeight + h * RowHeight);
    for (int c = 0; c <= columns(); ++c)
        p.drawLine(HourLabelWidth + c * ColumnWidth, 0, HourLabelWidth + c * ColumnWidth, HeaderHeight + 24 * RowHeight);
}

void DayPlannerWidget::paintItems(QPainter &p) const
{
    p.setPen(QColor(0x1F, 0x4E, 0x79));
    for (const AdvPlannerItem &item : m_items) {
        if (item.column < 0 || item.column >= columns())
            continue;   // beyond the 31 days shown: kept, not drawn
        p.fillRect(itemRect(item), QColor(0x7F, 0xB2, 0xE5));
        p.drawRect(itemRect(item));
    }
    // Only a new slot is previewed; a moved or resized one stays where it is until setItems()
    // brings a new list. The outline comes from the same drawnSlot() call as the final request,
    // and since endHour is exclusive, a slot from 8 to 11 covers rows 8 to 10.
    if (m_drag == Drag::Create) {
        const PlannerSpan drawn = PlannerGrid::drawnSlot(m_pressCell, m_currentCell);
        p.setPen(QPen(QColor(0x1F, 0x4E, 0x79), 1, Qt::DashLine));
        p.drawRect(cellRect(drawn.column, drawn.startHour).united(cellRect(drawn.column, drawn.endHour - 1)).adjusted(1, 1, -2, -2));
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 1));
        p.drawRect(cellRect(m_cursor.x(), m_cursor.y()).adjusted(0, 0, -1, -1));
    }
}

// A line across today's column at the current time, with a notch over the hour labels.
void DayPlannerWidget::paintNow(QPainter &p) const
{
    const PlannerMark now = m_now ? m_now() : PlannerMark{};
    if (now.column < 0 || now.column >= columns())
        return;
    // Minutes count from midnight: 570 (09:30) gives 32 + 123 = 155, level with the top of a slot
    // starting then.
    const int y = HeaderHeight + now.minute * RowHeight / 60;
    const int left = cellRect(now.column, 0).left();
    p.setPen(QPen(nowColor(), 2));
    p.drawLine(left + 1, y, left + ColumnWidth - 1, y);
    p.drawLine(HourLabelWidth - 4, y, HourLabelWidth, y);
}

void DayPlannerWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (pos.x() < HourLabelWidth || pos.y() < HeaderHeight || columns() == 0)
        return;
    const QPoint cell(columnAt(pos.x()), rowAt(pos.y()));
    m_cursor = cell;
    const int item = itemAt(pos);
    if (event->button() == Qt::RightButton) {
        if (item >= 0)
            emit itemDeleted(item);
        update();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressCell = m_currentCell = cell;
    m_dragItem = item;
    // Grabbing the last pixels resizes: with the rectangle's bottom at 174, a y of 171 or more
    // starts a resize and a smaller one a move.
    if (item < 0)
        m_drag = Drag::Create;
    else
        m_drag = itemRect(m_items[item]).bottom() - pos.y() < EdgeGrip ? Drag::Resize : Drag::Move;
    update();
}

void DayPlannerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return;
    const QPoint pos = event->position().toPoint();
    m_currentCell = QPoint(columnAt(pos.x()), rowAt(pos.y()));
    update();
}

void DayPlannerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag != Drag::None && event->button() == Qt::LeftButton)
        finishDrag(event->position().toPoint());
}

void DayPlannerWidget::finishDrag(const QPoint &pos)
{
    // The mode is cleared before any signal goes out, so a receiver that reacts at once finds no
    // drag in progress.
    const Drag drag = std::exchange(m_drag, Drag::None);
    m_currentCell = QPoint(columnAt(pos.x()), rowAt(pos.y()));
    update();
    if (drag == Drag::Create) {
        const PlannerSpan drawn = PlannerGrid::drawnSlot(m_pressCell, m_currentCell);
        emit itemInsert(drawn.column, hourTime(drawn.startHour), hourTime(drawn.endHour));
        return;
    }
    // setItems() may have shortened the list since the press.
    if (m_dragItem < 0 || m_dragItem >= m_items.size())
        return;
    const AdvPlannerItem &item = m_items[m_dragItem];
    if (drag == Drag::Resize) {
        // Rounds to the nearest hour line: y = 181 gives 155 / 13 = 11, y = 182 gives 156 / 13 =
        // 12.
        const int line = (pos.y() - HeaderHeight + RowHeight / 2) / RowHeight;
        const int endHour = PlannerGrid::resizedEnd(item.column, item.start.hour(), m_currentCell.x(), line);
        if (hourTime(endHour) != item.end)
            emit itemSize(m_dragItem, item.start, hourTime(endHour));
        return;
    }
    // The slot moves by the distance between the pressed and current cells, so it doesn't matter
    // where it was grabbed. Its length is rounded to whole hours: 09:30 to 11:00 counts as 2, and
    // two rows down it becomes 11:30 to 13:00. The clamp below lets it start in hour 22 at the
    // latest, ending at midnight.
    const int length = int(endHours(item) - startHours(item) + 0.5);
    const int column = std::clamp(item.column + m_currentCell.x() - m_pressCell.x(), 0, columns() - 1);
    const int startHour = std::clamp(item.start.hour() + m_currentCell.y() - m_pressCell.y(), 0, 24 - std::max(1, length));
    if (column != item.column || startHour != item.start.hour())
        emit itemMove(m_dragItem, column, QTime(startHour, item.start.minute()), hourTime(startHour + length));
}

void DayPlannerWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left: m_cursor.rx() = std::max(0, m_cursor.x() - 1); break;
    case Qt::Key_Right: m_cursor.rx() = std::min(columns() - 1, m_cursor.x() + 1); break;
    case Qt::Key_Up: m_cursor.ry() = std::max(0, m_cursor.y() - 1); break;
    case Qt::Key_Down: m_cursor.ry() = std::min(23, m_cursor.y() + 1); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert: toggleAtCursor(); break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (const int item = itemAtCell(m_cursor.x(), m_cursor.y()); item >= 0)
            emit itemDeleted(item);
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    update();
}

void DayPlannerWidget::toggleAtCursor()
{
    if (columns() == 0)
        return;
    // In row 23 the new slot ends at hourTime(24), 00:00, which endHours() reads back as 24.
    if (const int item = itemAtCell(m_cursor.x(), m_cursor.y()); item >= 0)
        emit itemDeleted(item);
    else
        emit itemInsert(m_cursor.x(), hourTime(m_cursor.y()), hourTime(m_cursor.y() + 1));
}

#pragma once
// The 31-day planner of dated slots: one column per day headed by its date, one row per hour. The
// operator draws a slot by dragging down an empty column, moves it by dragging its body, resizes
// it by dragging its lower edge and deletes it with the right button. From the keyboard, the arrow
// keys move a cursor cell, Space or Enter adds a one-hour slot there or removes the one under it,
// and Delete removes the one under it. A line marks "now" at each repaint. The widget only shows
// the items it is given and reports the operator's requests; what a drag means is PlannerGrid's.

#include "scheduling/AdvProgPlanner.h"
#include "scheduling/PlannerGrid.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class DayPlannerWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int HourLabelWidth = 44;
    static constexpr int HeaderHeight = 32;
    static constexpr int ColumnWidth = 22;
    static constexpr int RowHeight = 13;
    static QColor nowColor() { return {0xE0, 0x60, 0x00}; }

    explicit DayPlannerWidget(QWidget *parent = nullptr);

    void setCaptions(const QStringList &dates);
    void setItems(const QList<AdvPlannerItem> &items);
    // Where "now" is, asked at each repaint.
    void setNowSource(std::function<PlannerMark()> source) { m_now = std::move(source); }
    const QList<AdvPlannerItem> &items() const { return m_items; }
    QSize sizeHint() const override;

    // The cell's rectangle in widget coordinates; row 24 is the bottom edge.
    QRect cellRect(int column, int row) const;
    QPoint cursorCell() const { return m_cursor; }

signals:
    void itemInsert(int column, const QTime &start, const QTime &end);
    void itemSize(int item, const QTime &start, const QTime &end);
    void itemMove(int item, int column, const QTime &start, const QTime &end);
    void itemDeleted(int item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Create, Move, Resize };
    int columns() const { return int(m_captions.size()); }
    QRect itemRect(const AdvPlannerItem &item) const;
    int itemAt(const QPoint &pos) const;
    int itemAtCell(int column, int row) const;
    int columnAt(int x) const;
    int rowAt(int y) const;
    void paintGrid(QPainter &p) const;
    void paintItems(QPainter &p) const;
    void paintNow(QPainter &p) const;
    void finishDrag(const QPoint &pos);
    void toggleAtCursor();

    QStringList m_captions;
    QList<AdvPlannerItem> m_items;
    QPoint m_cursor{0, 8};          // column, row
    Drag m_drag = Drag::None;
    int m_dragItem = -1;
    QPoint m_pressCell;
    QPoint m_currentCell;
    std::function<PlannerMark()> m_now;
};

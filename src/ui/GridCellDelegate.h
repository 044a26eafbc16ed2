#pragma once
// The editors and gauges of a grid's cells: a drop-down list where the window offers choices, a
// whole-number editor where it asks for a number, a small fill pie where a cell carries a rate.
// What the operator picks or types goes to the window's handler, not into the grid: the grid
// shows what the core made of it. UI thread.

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role {
        PieRole = Qt::UserRole + 1,   // int 0..100 drawn as a pie; absent or -1: no pie
        PieColourRole                 // QColor of the pie
    };

    struct Handlers {
        std::function<QStringList(const QModelIndex &)> choices;   // drop-down items; empty: no list
        std::function<bool(const QModelIndex &)> numeric;          // a whole-number editor
        std::function<void(const QModelIndex &, const QString &)> commit;
    };

    GridCellDelegate(Handlers handlers, QObject *parent);
    // From now on an edit goes nowhere (the window that handled edits is going away).
    void detach() { m_handlers = {}; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Draws a pie of `percent` (0..100) clockwise from twelve o'clock inside `square`.
    static void drawPie(QPainter &painter, const QRectF &square, int percent, const QColor &colour);

private:
    Handlers m_handlers;
};

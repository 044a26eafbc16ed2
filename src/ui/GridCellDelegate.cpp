/*
 * Gives a grid cell the editor its handlers call for and hands the result to the commit handler,
 * leaving the model untouched; it also paints a small pie in cells that carry a percentage. The
 * view calls createEditor(), then setEditorData(), and on commit setModelData(), where the type of
 * the editor decides how its text is read. The handlers used here may each be unset.
 */
#include "ui/GridCellDelegate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {
constexpr int kPieMargin = 3;
constexpr int kMaxPie = 18;
}

GridCellDelegate::GridCellDelegate(Handlers handlers, QObject *parent)
    : QStyledItemDelegate(parent), m_handlers(std::move(handlers))
{
}

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QStringList items = m_handlers.choices ? m_handlers.choices(index) : QStringList();
    if (!items.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->addItems(items);
        // createEditor() is const but emitting signals isn't. The activated signal comes only from
        // the operator's choice, not from setCurrentIndex(), so filling the editor doesn't commit
        // it.
        auto *self = const_cast<GridCellDelegate *>(this);
        connect(combo, &QComboBox::activated, self, [self, combo] {
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }
    if (m_handlers.numeric && m_handlers.numeric(index)) {
        auto *edit = new QLineEdit(parent);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), edit));
        return edit;
    }
    return nullptr;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data().toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // A text not in the list gives -1, turned into the first choice.
        combo->setCurrentIndex(std::max(0, combo->findText(text)));
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // A cell showing a dash opens as an empty field, since the validator takes digits only.
        edit->setText(text == QLatin1String("-") ? QString() : text);
        edit->selectAll();
    }
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    QString text;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        text = combo->currentText();
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        text = edit->text();
    else
        return;
    if (m_handlers.commit)
        m_handlers.commit(index, text);
}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant pie = index.data(PieRole);
    if (!pie.isValid() || pie.toInt() < 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A row 30 high gives a pie of 18 and text starting 24 from the left; a row 20 high gives 14
    // and 20.
    const int side = std::min(kMaxPie, option.rect.height() - 2 * kPieMargin);
    QStyleOptionViewItem textOption = option;
    textOption.rect.setLeft(option.rect.left() + side + 2 * kPieMargin);
    QStyledItemDelegate::paint(painter, textOption, index);
    const QRectF square(option.rect.left() + kPieMargin, option.rect.center().y() - side / 2.0, side, side);
    drawPie(*painter, square, pie.toInt(), index.data(PieColourRole).value<QColor>());
}

void GridCellDelegate::drawPie(QPainter &painter, const QRectF &square, int percent, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(square);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    constexpr int kTwelveOClock = 90 * 16;   // Qt counts sixteenths of a degree, anticlockwise
    // Negative spans run clockwise: 25 percent gives -1440 sixteenths, a quarter turn from twelve
    // to three o'clock.
    painter.drawPie(square, kTwelveOClock, -std::clamp(percent, 0, 100) * 360 * 16 / 100);
    painter.restore();
}

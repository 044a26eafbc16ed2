/*
 * Shows the view held by DrivesWindowState in two grids and sends edits back to it, keeping no
 * copy of the figures. The constructor builds both grids, subscribes to changed(), calls open()
 * and renders; from then on each changed() rewrites the cells. An edit travels from the cell
 * editor through GridCellDelegate's commit handler to the state, and the grids follow when the
 * state announces a change. done() saves the placement and closes the state once.
 */
#include "ui/DrivesWindow.h"

#include "app/DrivesWindowState.h"
#include "prefs/UserPrefsStore.h"
#include "recording/Recorder.h"
#include "ui/GridCellDelegate.h"
#include "ui/RgbColor.h"
#include "ui/WindowOnScreen.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// These numbers index the columns, so they must follow the order of the header lists given to
// makeGrid(). Column 0 in both is the one setHeaderCell() fills.
enum DrivesColumn { ColName, ColType, ColUsable, ColTotal, ColFree, ColFill, ColLimit, ColLimitValue, DrivesColumns };
enum ReqColumn { ColRecorder, ColFormat, ColParams, ColHour, ColDay, ColMonth, ColProgramme, ReqColumns };

// The cell at (row, column), created on first use; the grid keeps its items between renders so an
// open editor never loses its cell.
QTableWidgetItem *cellAt(QTableWidget *grid, int row, int column)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}

void setCell(QTableWidget *grid, int row, int column, const QString &text, bool editable = false)
{
    QTableWidgetItem *item = cellAt(grid, row, column);
    item->setText(text);
    // Without ItemIsEditable the view never asks the delegate for an editor, so these flags decide
    // which cells can be changed.
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

// Column 0 is the grid's header column.
void setHeaderCell(QTableWidget *grid, int row, const QString &text)
{
    // setCell() also creates the item, so the lookup below can't return null; the flags it set are
    // then cut down so that the cell can be neither selected nor edited.
    setCell(grid, row, 0, text);
    QTableWidgetItem *item = grid->item(row, 0);
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(grid->palette().button());
}

QTableWidget *makeGrid(const QStringList &header, QWidget *parent)
{
    auto *grid = new QTableWidget(0, int(header.size()), parent);
    grid->setHorizontalHeaderLabels(header);
    grid->verticalHeader()->hide();
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // One click on an editable cell is enough to open its editor.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QLabel *captionBar(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // A label doesn't paint its palette's Window colour unless this is set.
    label->setAutoFillBackground(true);
    label->setMargin(3);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(0x52, 0x7B, 0xC6));
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}
}

DrivesWindow::DrivesWindow(DrivesWindowState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("fmDrives"));
    setWindowTitle(QStringLiteral("Lecteurs / Espaces de stockage"));
    lblHeader = new QLabel(DrivesWindowState::kHeader, this);
    lblHeader->setTextFormat(Qt::RichText);
    buildDrivesGrid();
    lblReqCaption = captionBar(DrivesWindowState::kReqCaption, this);
    buildReqDiskSpaceGrid();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(lstDrives, 1);
    layout->addWidget(lblReqCaption);
    layout->addWidget(lstReqDiskSpace);
    connect(&m_state, &DrivesWindowState::changed, this, &DrivesWindow::render);
    // Both grids must exist by now, as render() fills them. The explicit render() shows the data
    // even if open() emits nothing.
    m_state.open();
    render();
    for (QTableWidget *grid : {lstDrives, lstReqDiskSpace})
        grid->setCurrentIndex(QModelIndex());   // no cell is being edited when the window opens
    applyPlacement();
}

// A cell editor still open when the window goes away commits as the dialog hides: it must not
// reach this window, which is being destroyed by then.
DrivesWindow::~DrivesWindow()
{
    // QObject would drop this connection only in its own destructor, when this class's part is
    // already gone. The delegates belong to the grids, which also outlive this body, and their
    // handlers hold the window's pointer.
    disconnect(&m_state, nullptr, this, nullptr);
    for (QTableWidget *grid : {lstDrives, lstReqDiskSpace})
        if (auto *delegate = qobject_cast<GridCellDelegate *>(grid->itemDelegate()))
            delegate->detach();
}

void DrivesWindow::buildDrivesGrid()
{
    lstDrives = makeGrid(DrivesGrid::header(), this);
    GridCellDelegate::Handlers handlers;
    // An empty list makes the delegate try the numeric handler next, and with neither the cell
    // gets no editor.
    handlers.choices = [](const QModelIndex &index) {
        return index.column() == ColLimit ? DrivesWindowState::limitChoices() : QStringList();
    };
    handlers.numeric = [](const QModelIndex &index) { return index.column() == ColLimitValue; };
    handlers.commit = [this](const QModelIndex &index, const QString &value) {
        if (index.column() == ColLimit)
            lstDrivesComboChange(index.row(), value);
        else if (index.column() == ColLimitValue)
            lstDrivesSetEditText(index.row(), value);
    };
    // The view doesn't take ownership of a delegate, so the grid is given as its parent.
    lstDrives->setItemDelegate(new GridCellDelegate(handlers, lstDrives));
}

void DrivesWindow::buildReqDiskSpaceGrid()
{
    lstReqDiskSpace = makeGrid(DrivesWindowState::reqHeader(), this);
    // renderReqDiskSpace() makes the grid tall enough for all its rows.
    lstReqDiskSpace->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridCellDelegate::Handlers handlers;
    handlers.choices = [this](const QModelIndex &index) { return lstReqDiskSpaceGetEditorProp(index); };
    handlers.commit = [this](const QModelIndex &index, const QString &value) {
        lstReqDiskSpaceComboChange(index, value);
    };
    lstReqDiskSpace->setItemDelegate(new GridCellDelegate(handlers, lstReqDiskSpace));
}

// The placement the window was left in, or a size that shows a few drives.
void DrivesWindow::applyPlacement()
{
    const WindowPlacement p = m_state.placement();
    if (!p.saved) {
        resize(860, 440);
        limitSizeToScreen(this);
        return;
    }
    // The normal rectangle goes in first, so that leaving the maximised state has a size to return
    // to.
    applyPlacementOnScreen(this, p.rect);
    if (p.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void DrivesWindow::render()
{
    renderDrives();
    renderReqDiskSpace();
}

void DrivesWindow::renderDrives()
{
    const QList<DriveRowView> &rows = m_state.view().drives;
    // Shrinking deletes the surplus rows with their items; the rows that stay keep theirs for
    // cellAt() to reuse.
    lstDrives->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const DriveRowView &r = rows[row];
        setHeaderCell(lstDrives, row, r.name);
        setCell(lstDrives, row, ColType, r.type);
        setCell(lstDrives, row, ColUsable, r.usable);
        setCell(lstDrives, row, ColTotal, r.total);
        setCell(lstDrives, row, ColFree, r.free);
        setCell(lstDrives, row, ColFill, r.fillRate);
        // setCell() has just made sure the item exists. A negative fillPie makes the delegate draw
        // plain text without a pie.
        QTableWidgetItem *fill = lstDrives->item(row, ColFill);
        fill->setData(GridCellDelegate::PieRole, r.fillPie);
        fill->setData(GridCellDelegate::PieColourRole, toColor(r.fillColour));
        setCell(lstDrives, row, ColLimit, r.limit, r.limitEditable);
        setCell(lstDrives, row, ColLimitValue, r.limitValue, r.limitValueEditable);
        for (int column : {ColTotal, ColFree, ColLimitValue})
            lstDrives->item(row, column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void DrivesWindow::renderReqDiskSpace()
{
    const QList<ReqDiskSpaceRowView> &rows = m_state.view().required;
    lstReqDiskSpace->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const ReqDiskSpaceRowView &r = rows[row];
        setHeaderCell(lstReqDiskSpace, row, r.recorder);
        setCell(lstReqDiskSpace, row, ColFormat, r.format, true);
        setCell(lstReqDiskSpace, row, ColParams, r.params, !DrivesWindowState::paramChoices(r.format).isEmpty());
        setCell(lstReqDiskSpace, row, ColHour, r.hour);
        setCell(lstReqDiskSpace, row, ColDay, r.day);
        setCell(lstReqDiskSpace, row, ColMonth, r.month);
        setCell(lstReqDiskSpace, row, ColProgramme, r.programme);
    }
    // Header, both frame edges and all rows: with a header of 25, a frame of 1 and three rows of
    // 30, the height is 25 + 2 + 90 = 117.
    const int height = lstReqDiskSpace->horizontalHeader()->height() + 2 * lstReqDiskSpace->frameWidth()
                       + lstReqDiskSpace->verticalHeader()->length();
    lstReqDiskSpace->setFixedHeight(height);
}

// The format list, or the parameter texts of the format shown in the row.
QStringList DrivesWindow::lstReqDiskSpaceGetEditorProp(const QModelIndex &index) const
{
    if (index.column() == ColFormat)
        return DrivesWindowState::formatChoices();
    // value() returns a default row for an index outside the list, where operator[] would not be
    // allowed.
    if (index.column() == ColParams)
        return DrivesWindowState::paramChoices(m_state.view().required.value(index.row()).format);
    return {};
}

void DrivesWindow::lstDrivesComboChange(int row, const QString &value)
{
    // The grid row is the drive's position in view().drives, since renderDrives() writes them in
    // that order.
    m_state.setLowLimit(row, value);
}

void DrivesWindow::lstDrivesSetEditText(int row, const QString &value)
{
    m_state.setLowLimitValue(row, value);
}

void DrivesWindow::lstReqDiskSpaceComboChange(const QModelIndex &index, const QString &value)
{
    const Recorder *rec = m_state.recorderOfRow(index.row());
    if (!rec)
        return;
    if (index.column() == ColFormat)
        m_state.chooseFormat(*rec, value);
    else if (index.column() == ColParams)
        m_state.chooseParams(*rec, value);
}

void DrivesWindow::done(int result)
{
    // done() can be called again on a window already closed; the flag keeps the state's close() to
    // one call. The placement is read before QDialog::done() hides the window.
    if (!m_closed) {
        m_closed = true;
        WindowPlacement p;
        p.rect = placementToSave(this);
        p.maximized = isMaximized();
        m_state.close(p);
    }
    QDialog::done(result);
}

// FormResize: the fill pies follow the cells' new sizes.
void DrivesWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    lstDrives->viewport()->update();
}

/*
 * Displays the journal's texts, fault table and window state, and sends the operator's actions
 * back to them. Data flows one way: a menu, radio button, splitter or column drag calls the
 * journal's objects, and their signals bring the result back to render, renderTable,
 * renderTableLook or the text views. Where setting a widget from the state would itself look like
 * an operator's action, its signals are blocked. The widgets must be built before anything is
 * bound or rendered, since those steps use them unchecked.
 */
#include "ui/LogWindow.h"

#include "journal/Journal.h"
#include "ui/RgbColor.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
QWidget *headerLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}
}

LogWindow::LogWindow(Journal &journal, QWidget *parent) : QMainWindow(parent), m_journal(journal)
{
    setObjectName(QStringLiteral("fmLog"));
    buildPanes();
    buildMenus();
    bindText(reLog, m_journal.reLog());
    bindText(reLogViewer, m_journal.reLogViewer());
    bindText(reFaults, m_journal.reFaults());
    FaultTable &table = m_journal.tblFaults();
    connect(&table, &FaultTable::rowsReset, this, &LogWindow::renderTable);
    // Row 0 of the journal's table holds the headings, so the widget has one row fewer. The row
    // after the new one is refreshed too; fillTableRow ignores it when it lies past the end.
    connect(&table, &FaultTable::rowAdded, this, [this](int row) {
        tblFaults->setRowCount(int(m_journal.tblFaults().rows().size()) - 1);
        fillTableRow(row);
        fillTableRow(row + 1);
        tblFaults->scrollToBottom();
    });
    connect(&table, &FaultTable::lookChanged, this, &LogWindow::renderTableLook);
    connect(&m_journal.window(), &LogWindowState::changed, this, &LogWindow::render);
    // The signals report only later changes, so what the journal already holds is drawn here once.
    renderTable();
    renderTableLook();
    render();
}

QTextEdit *LogWindow::makeTextView(QWidget *parent)
{
    auto *edit = new QTextEdit(parent);
    edit->setReadOnly(true);
    // Without wrapping, a journal line stays on one row and long ones are reached with the
    // horizontal bar.
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    edit->setPalette(p);
    return edit;
}

void LogWindow::buildPanes()
{
    splitter = new QSplitter(Qt::Vertical, this);
    // A widget created with the splitter as parent becomes its next pane, so creation order makes
    // this one index 0, the height that is stored and restored.
    auto *upper = new QWidget(splitter);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(headerLabel(QStringLiteral(" Journal général des évenements (Log)"), upper));
    reLog = makeTextView(upper);
    reLogViewer = makeTextView(upper);
    upperLayout->addWidget(reLog);
    upperLayout->addWidget(reLogViewer);

    auto *lower = new QWidget(splitter);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->addWidget(headerLabel(QStringLiteral(" Journal des défauts et des avertissements"), lower), 1);
    rbFaultsText = new QRadioButton(QStringLiteral("Texte"), lower);
    rbFaultsTable = new QRadioButton(QStringLiteral("Tableau"), lower);
    bar->addWidget(rbFaultsText);
    bar->addWidget(rbFaultsTable);
    lowerLayout->addLayout(bar);
    reFaults = makeTextView(lower);
    tblFaults = new QTableWidget(0, FaultTable::kColumns, lower);
    tblFaults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblFaults->setAlternatingRowColors(true);
    tblFaults->verticalHeader()->hide();
    tblFaults->setStyleSheet(QStringLiteral("QTableWidget { background: silver; }"));
    lblReFaultsDisabled = new QLabel(LogWindowState::kFaultsHiddenText, lower);
    lowerLayout->addWidget(reFaults);
    lowerLayout->addWidget(tblFaults);
    lowerLayout->addWidget(lblReFaultsDisabled, 1);
    setCentralWidget(splitter);

    // One connection covers both buttons: they share a parent and so exclude each other, and
    // choosing "Texte" switches this one off, which arrives as false.
    connect(rbFaultsTable, &QRadioButton::toggled, this,
            [this](bool on) { m_journal.window().showFaultsAsTable(on); });
    connect(splitter, &QSplitter::splitterMoved, this,
            [this] { m_journal.window().setPnlLogHeight(splitter->sizes().value(0)); });
    // Widths dragged by the operator are stored in the fault table; renderTableLook blocks this
    // signal while it applies them.
    connect(tblFaults->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { m_journal.tblFaults().setColumnWidth(column, width); });
}

void LogWindow::buildMenus()
{
    LogWindowState &w = m_journal.window();
    QMenu *file = menuBar()->addMenu(QStringLiteral("Fichier"));
    connect(file->addAction(QStringLiteral("Ouvrir")), &QAction::triggered, &w, &LogWindowState::openJournalFile);
    saveShownJournal = file->addAction(QStringLiteral("Sauver"));
    connect(saveShownJournal, &QAction::triggered, &w, &LogWindowState::saveShownJournal);
    connect(file->addAction(QStringLiteral("Sauver sous...")), &QAction::triggered, &w, &LogWindowState::saveShownJournalAs);
    file->addSeparator();
    connect(file->addAction(QStringLiteral("Sauver tableau défauts au format Excel...")), &QAction::triggered, &w,
            &LogWindowState::exportFaultTable);
    file->addSeparator();
    // The window is only hidden, so its text views and table go on following the journal.
    connect(file->addAction(QStringLiteral("Quitter")), &QAction::triggered, this, &QWidget::hide);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Edition"));
    connect(edit->addAction(QStringLiteral("Effacer le journal général des evenements")), &QAction::triggered, &w,
            &LogWindowState::clearEvents);
    connect(edit->addAction(QStringLiteral("Effacer le journal des défauts")), &QAction::triggered, &w,
            &LogWindowState::clearFaults);

    QMenu *view = menuBar()->addMenu(QStringLiteral("Voir"));
    // An action group is exclusive by default, so one of the two views is ticked at a time; render
    // sets the tick from the state.
    auto *group = new QActionGroup(this);
    showDayJournal = view->addAction(QStringLiteral("Log du jour"));
    showOpenedJournal = view->addAction(QStringLiteral("Log d'une autre journée"));
    for (QAction *a : {showDayJournal, showOpenedJournal}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    connect(showDayJournal, &QAction::triggered, &w, &LogWindowState::showDayJournal);
    connect(showOpenedJournal, &QAction::triggered, &w, &LogWindowState::showOpenedJournal);
}

// Adds one coloured line at the end of the document. An empty document already has one block, so
// the first line goes into it and only later lines open a new one. The count is kept as a property
// of the editor because the text alone cannot tell "no line yet" from "one empty line".
void LogWindow::appendLine(QTextEdit *edit, const RichLine &line)
{
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(toColor(line.color));
    const int count = edit->property("lineCount").toInt();
    if (count > 0)
        cursor.insertBlock();
    edit->setProperty("lineCount", count + 1);
    cursor.insertText(line.text, format);
}

void LogWindow::bindText(QTextEdit *edit, LogView &view)
{
    // Rebuilds the whole text from the view. The view is captured by reference and must outlive
    // the editor.
    auto refill = [edit, &view] {
        edit->clear();
        // Without this reset the first line would open a second block and leave a blank line on
        // top.
        edit->setProperty("lineCount", 0);
        QTextCursor cursor(edit->document());
        // Groups all insertions into one edit, so the layout is not updated line by line.
        cursor.beginEditBlock();
        for (const RichLine &line : view.lines())
            appendLine(edit, line);
        cursor.endEditBlock();
        edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
    };
    // The editor is the connection's context, so both connections end when it is destroyed.
    connect(&view, &LogView::reset, edit, refill);
    connect(&view, &LogView::lineAppended, edit, [edit](const RichLine &line) {
        appendLine(edit, line);
        edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());   // newest line in sight
    });
    refill();
}

void LogWindow::render()
{
    const LogWindowView &v = m_journal.window().view();
    setWindowTitle(v.caption);
    saveShownJournal->setText(v.saveCaption);
    showDayJournal->setChecked(v.dayView);
    showOpenedJournal->setChecked(!v.dayView);
    reLog->setVisible(v.dayView);
    reLogViewer->setVisible(!v.dayView);
    reFaults->setVisible(v.faultsTextVisible());
    tblFaults->setVisible(v.faultsTableVisible());
    lblReFaultsDisabled->setVisible(v.faultsHiddenLabelVisible());
    // Keeps the state shown here from coming back as a choice of the operator. It has to cover
    // both calls below: Qt refuses to uncheck the checked button of an exclusive pair directly, so
    // it is checking "Texte" that switches "Tableau" off.
    const QSignalBlocker block(rbFaultsTable);
    rbFaultsTable->setChecked(v.faultsTable);
    rbFaultsText->setChecked(!v.faultsTable);
    const QList<int> sizes = splitter->sizes();
    if (sizes.value(0) != v.pnlLogHeight) {
        // Keeps the total height but leaves the lower pane at least one pixel. From 100 and 200, a
        // stored height of 150 gives 150 and 150; a stored height of 350 gives 350 and 1.
        const int total = qMax(sizes.value(0) + sizes.value(1), v.pnlLogHeight + 1);
        splitter->setSizes({v.pnlLogHeight, total - v.pnlLogHeight});
    }
}

void LogWindow::fillTableRow(int row)
{
    const FaultTable &t = m_journal.tblFaults();
    // Takes the journal's row number: the headings in row 0 and rows past the end are skipped, and
    // row 1 goes to the widget's row 0.
    if (row < 1 || row >= t.rows().size())
        return;
    for (int c = 0; c < FaultTable::kColumns; ++c) {
        // value(c) gives an empty text where a row has fewer cells than the table has columns.
        auto *item = new QTableWidgetItem(t.rows()[row].value(c));
        item->setForeground(toColor(t.rowColor(row)));
        // The table widget takes ownership of the item and deletes the one it replaces.
        tblFaults->setItem(row - 1, c, item);
    }
}

void LogWindow::renderTable()
{
    const FaultTable &t = m_journal.tblFaults();
    tblFaults->setHorizontalHeaderLabels(t.rows().value(0));
    tblFaults->setRowCount(int(t.rows().size()) - 1);
    // Starts at 1 because row 0 has just become the headings.
    for (int r = 1; r < t.rows().size(); ++r)
        fillTableRow(r);
    tblFaults->scrollToBottom();
}

void LogWindow::renderTableLook()
{
    const FaultTable &t = m_journal.tblFaults();
    tblFaults->setFont(QFont(QStringLiteral("Tahoma"), t.fontSize()));
    QFont bold(QStringLiteral("Tahoma"), t.fontSize());
    bold.setBold(true);
    tblFaults->horizontalHeader()->setFont(bold);
    // The vertical header is hidden but still decides the height of the rows.
    tblFaults->verticalHeader()->setDefaultSectionSize(t.rowHeight());
    // Setting the widths would otherwise emit sectionResized and write them back to the fault
    // table as if the operator had dragged them.
    const QSignalBlocker block(tblFaults->horizontalHeader());
    for (int c = 0; c < FaultTable::kColumns; ++c)
        tblFaults->setColumnWidth(c, t.columnWidths()[c]);
}

#pragma once
// The journal window: today's journal or another day's file above, the fault journal as text or
// table below, with its menus. Renders the journal's views, fault table and LogWindowState, and
// forwards every operator event to their operations; holds no behaviour of its own. UI thread.

#include "journal/RichLine.h"

#include <QMainWindow>

class Journal;
class LogView;
class QAction;
class QLabel;
class QRadioButton;
class QSplitter;
class QTableWidget;
class QTextEdit;

class LogWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit LogWindow(Journal &journal, QWidget *parent = nullptr);

    QTextEdit *reLog = nullptr;
    QTextEdit *reLogViewer = nullptr;
    QTextEdit *reFaults = nullptr;
    QTableWidget *tblFaults = nullptr;
    QLabel *lblReFaultsDisabled = nullptr;
    QRadioButton *rbFaultsText = nullptr;
    QRadioButton *rbFaultsTable = nullptr;
    QSplitter *splitter = nullptr;
    QAction *showDayJournal = nullptr;
    QAction *showOpenedJournal = nullptr;
    QAction *saveShownJournal = nullptr;

private:
    void buildPanes();
    void buildMenus();
    void bindText(QTextEdit *edit, LogView &view);
    void render();
    void renderTable();
    void renderTableLook();
    void fillTableRow(int row);
    static QTextEdit *makeTextView(QWidget *parent);
    static void appendLine(QTextEdit *edit, const RichLine &line);

    Journal &m_journal;
};

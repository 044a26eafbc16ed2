#pragma once
// What the journal window shows beyond its texts (caption, which view, which fault pane, the save
// action's caption, the upper pane's height) and the operations behind its actions: view switching,
// open, save, save as, clearing, the .xls export and the "Texte"/"Tableau" selector. The window
// renders `view()` on `changed` and calls these operations. UI thread.

#include <QObject>
#include <QString>

class Dialogs;
class Journal;
struct AppSettings;

struct LogWindowView {
    QString caption = QStringLiteral("Journal général des évenements et des défauts");
    QString saveCaption = QStringLiteral("Sauver");
    bool dayView = true;          // showDayJournal checked (else showOpenedJournal)
    bool faultsTable = false;     // "Tableau" checked (else "Texte")
    int pnlLogHeight = 150;
    bool operator==(const LogWindowView &) const = default;

    bool faultsTextVisible() const { return dayView && !faultsTable; }
    bool faultsTableVisible() const { return dayView && faultsTable; }
    bool faultsHiddenLabelVisible() const { return !dayView; }
};

class LogWindowState : public QObject {
    Q_OBJECT

public:
    static const QString kFaultsHiddenText;
    static const QString kRtfFilter;
    static const QString kXlsFilter;

    LogWindowState(Journal &journal, Dialogs &dialogs, AppSettings &prefs)
        : m_journal(journal), m_dialogs(dialogs), m_prefs(prefs)
    {
    }
    const LogWindowView &view() const { return m_view; }

    void setCaption(const QString &caption);
    void setPnlLogHeight(int height);
    QString dayCaption() const;

    void showDayJournal();
    void showOpenedJournal();
    void loadFromFile(const QString &file);
    void saveToFile(const QString &file);
    void openJournalFile();
    void saveShownJournal();
    void saveShownJournalAs();
    void clearEvents();
    void clearFaults();
    void exportFaultTable();
    // Checks "Tableau" (true) or "Texte" (false) and keeps LogFaultsViewTable in step.
    void showFaultsAsTable(bool table);
    // After the settings are loaded or the options confirmed: font size, row height, selector.
    void applyPrefs();

signals:
    void changed();

private:
    void update(const LogWindowView &next);
    void setSaveCaptionFrom(const QString &caption, const QString &file);

    Journal &m_journal;
    Dialogs &m_dialogs;
    AppSettings &m_prefs;
    LogWindowView m_view;
};

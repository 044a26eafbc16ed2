#pragma once
// The action list of the main window: every command of the menus, tool bar and pop-up menus, with
// its French caption (also its hint) and the core operation it runs. Actions whose windows are not
// part of this program yet stay disabled. UI thread.

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

struct MainWindowParts;
class QAction;
class QWidget;

class MainActions : public QObject {
    Q_OBJECT

public:
    MainActions(const MainWindowParts &parts, QWidget *window);

    QAction *action(const QString &name) const { return m_actions.value(name); }
    const QHash<QString, QAction *> &all() const { return m_actions; }
    // The design state of an action, before the view says otherwise.
    bool designEnabled(const QString &name) const { return m_designEnabled.value(name, true); }
    static QString startName(int recorder) { return QStringLiteral("ActKorvanel%1Start").arg(recorder); }
    static QString stopName(int recorder) { return QStringLiteral("ActKorvanel%1Stop").arg(recorder); }

private:
    QAction *add(const QString &name, const QString &caption, std::function<void()> handler = {},
                 bool enabled = true);
    void addFileActions();
    void addRecorderActions();
    void addFaultActions();
    void addHelpActions();
    void exploreRecordings();
    void openOptions();
    void openWithDesktop(const QString &path);
    void openDocument(const QString &fileName);

    const MainWindowParts &m;
    QWidget *m_window;
    QHash<QString, QAction *> m_actions;
    QHash<QString, bool> m_designEnabled;
};

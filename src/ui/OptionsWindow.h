#pragma once
// The options dialog: a recorder tab strip with the recorder's name over eight pages of settings,
// OK and Cancel. It renders the dialog logic's view and reports each change of a control to it;
// OK puts the settings into force before the dialog closes. UI thread.

#include "app/OptionsTexts.h"

#include <QDialog>
#include <QMap>

#include <functional>

class ComNetMails;
class DayPlannerWidget;
class HttpServerGroup;
class OptionsDialog;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QVBoxLayout;

class OptionsWindow : public QDialog {
    Q_OBJECT

public:
    // `drives` is the main window's action that opens the drives window.
    OptionsWindow(OptionsDialog &logic, ComNetMails &mails, QAction *drives, QWidget *parent = nullptr);

    // Shows the view's values, enabled states and captions; no control reports back meanwhile.
    void render();

    QTabWidget *pages() const { return m_pages; }
    DayPlannerWidget *planner() const { return m_planner; }
    // The box of a Boolean of OptionsTexts::prefChecks() (null for any other).
    QCheckBox *checkBox(bool AppSettings::*field) const;
    // The HTML caption beside a box that has no text of its own (null for any other).
    QLabel *captionOf(QCheckBox *box) const { return m_captions.value(box); }

    void accept() override;

private:
    QWidget *buildProgrammePage();
    QWidget *buildStartupPage();
    QWidget *buildStoragePage(QAction *drives);
    QWidget *buildSilencePage();
    QWidget *buildJournalPage();
    QWidget *buildSystemPage();
    QWidget *buildMailsPage();
    QWidget *buildMiscPage();
    void addPrefChecks(QVBoxLayout *layout, OptionsPage page);
    QCheckBox *addHtmlCheck(QVBoxLayout *layout, const QString &name, const QString &html);
    QSpinBox *addSpin(QVBoxLayout *layout, const OptionsTexts::PrefSpin &spin);
    void connectPlanner();
    void renderProgramme();
    void renderSilence();
    void addMailSecurity(QWidget *page, QGridLayout *form, int row);
    void renderMails();
    void renderTestMailLabel();
    void onEdit(const std::function<void()> &change);

    OptionsDialog &m;
    ComNetMails &m_mails;
    QTabBar *m_recorderTabs = nullptr;
    QLineEdit *m_name = nullptr;
    QTabWidget *m_pages = nullptr;
    // Programme page.
    QButtonGroup *m_progType = nullptr;
    QTabBar *m_dayTabs = nullptr;
    QList<QCheckBox *> m_hours;
    QWidget *m_hoursBox = nullptr;
    DayPlannerWidget *m_planner = nullptr;
    QWidget *m_plannerBox = nullptr;
    QStackedWidget *m_rowsOrPlanner = nullptr;   // the hour boxes or the planner, as the kind wants
    // Settings' boxes, captions that change, spins.
    QList<std::pair<bool AppSettings::*, QCheckBox *>> m_checks;
    QMap<QCheckBox *, QLabel *> m_captions;
    QSpinBox *m_backupDays = nullptr;
    QSpinBox *m_fontSize = nullptr;
    QSpinBox *m_hourOffset = nullptr;
    QSpinBox *m_recorderCount = nullptr;
    QSpinBox *m_loudnessTarget = nullptr;
    QSpinBox *m_loudnessTolerance = nullptr;
    QSpinBox *m_overlap = nullptr;
    QLabel *m_preview = nullptr;
    // Silence page.
    QCheckBox *m_silenceActive = nullptr;
    QCheckBox *m_silenceLink = nullptr;
    QLabel *m_leftLabel = nullptr;
    QLabel *m_rightLabel = nullptr;
    QDoubleSpinBox *m_thres[2] = {};
    QSpinBox *m_duration[2] = {};
    QList<QWidget *> m_leftWidgets, m_rightWidgets;
    // Mails page.
    QCheckBox *m_mailsActive = nullptr;
    QCheckBox *m_mailsLimit = nullptr;
    QSpinBox *m_mailsLimitValue = nullptr;
    QMap<OptionsTexts::MailText, QLineEdit *> m_mailLines;
    QPlainTextEdit *m_mailTo = nullptr;
    QComboBox *m_mailEncryption = nullptr;
    QCheckBox *m_mailVerify = nullptr;
    QCheckBox *m_mailAllowPlain = nullptr;
    QList<QWidget *> m_mailFieldWidgets;
    QLabel *m_testMailLabel = nullptr;
    HttpServerGroup *m_http = nullptr;   // on the last page
    bool m_rendering = false;
};

/*
 * Builds the options dialog's eight pages in code and keeps their widgets in step with the view
 * held by the dialog logic. An operator's change travels from a widget's signal through onEdit()
 * to a setter of the logic, and render() then writes the whole view back into the widgets. The
 * flag m_rendering, set during that write, stops the widgets' own signals from coming back as
 * edits. All pages must exist before the first render(), because it touches widgets on each of
 * them. Accepting the dialog makes the logic apply its view, while the test mail's label is
 * refreshed separately by a signal.
 */
#include "ui/OptionsWindow.h"

#include "alerts/ComNetMails.h"
#include "app/OptionsDialog.h"
#include "ui/DayPlannerWidget.h"
#include "ui/HttpServerGroup.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
using MailText = OptionsTexts::MailText;

// A click on a check box's HTML caption toggles the box, as a click on its own text would.
class CaptionToggles : public QObject {
public:
    // The filter only keeps a pointer to the box; its parent, the caption it watches, owns it, so
    // the two are deleted together.
    CaptionToggles(QCheckBox *box, QObject *parent) : QObject(parent), m_box(box) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A disabled box ignores clicks on its caption too, which keeps the ticked but fixed box
        // of the journal page fixed. click() emits toggled as a real click does, so the change
        // reaches onEdit() in the usual way.
        if (event->type() == QEvent::MouseButtonRelease && m_box->isEnabled())
            m_box->click();
        // The event is passed on, so the label still does its own mouse handling.
        return false;
    }

private:
    QCheckBox *m_box;
};

// The text is taken as HTML even when it holds no tags, so a literal < or & must come escaped. The
// parent may be left null if the label goes straight into a layout set on a widget, since that
// layout then gives it its parent.
QLabel *wrapped(const QString &html, QWidget *parent = nullptr)
{
    auto *label = new QLabel(html, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    return label;
}

// A check box whose own text is its title: bold, as the titles of the HTML captions are.
QCheckBox *titledCheck(const QString &title, QWidget *parent)
{
    auto *box = new QCheckBox(title, parent);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    return box;
}

// Formats a colour for a style sheet: the mask drops everything above the low 24 bits and the
// number is padded with zeros to six hex digits. For example 0xFF0001FF becomes #0001ff; without
// the padding it would be #1ff, which is another colour.
QString rgbText(quint32 rgb)
{
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar('0'));
}
}

// Signals are connected after the tab bars and spin boxes get their first contents, and render()
// comes last. Keep that order: filling a widget can emit the same signals as an operator's change.
OptionsWindow::OptionsWindow(OptionsDialog &logic, ComNetMails &mails, QAction *drives, QWidget *parent)
    : QDialog(parent), m(logic), m_mails(mails)
{
    setObjectName(QStringLiteral("fmOptions"));
    setWindowTitle(OptionsTexts::caption());
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    m_recorderTabs = new QTabBar(this);
    m_recorderTabs->setObjectName(QStringLiteral("tsKorvanelIdx"));
    for (const QString &tab : OptionsTexts::recorderTabs()) {
        const int index = m_recorderTabs->addTab(tab);
        // Tabs beyond the recorders in use stay visible but cannot be chosen: with two recorders,
        // tabs 0 and 1 are enabled and the rest are greyed.
        m_recorderTabs->setTabEnabled(index, index < m.recorderCount());
    }
    top->addWidget(m_recorderTabs);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Nom :"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edKorvanelName"));
    top->addWidget(m_name, 1);
    layout->addLayout(top);
    // Connected only after the tabs are added, because the first addTab() makes that tab current
    // and emits currentChanged. The inner lambda may capture the argument by reference since
    // onEdit() runs it before returning.
    connect(m_recorderTabs, &QTabBar::currentChanged, this,
            [this](int tab) { onEdit([&] { m.selectRecorderTab(tab); }); });
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString &text) { onEdit([&] { m.setRecorderName(text); }); });

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    const QStringList names = OptionsTexts::pageNames();
    // The order here must match OptionsTexts::pageNames(), as page i takes name i; a page added to
    // one list needs its name at the same place in the other. The pages are made without a parent
    // and the tab widget takes ownership of them in addTab().
    const QList<QWidget *> pages = {buildProgrammePage(), buildStartupPage(), buildStoragePage(drives),
                                    buildSilencePage(),   buildJournalPage(), buildSystemPage(),
                                    buildMailsPage(),     buildMiscPage()};
    for (int i = 0; i < pages.size(); ++i)
        m_pages->addTab(pages[i], names[i]);
    layout->addWidget(m_pages, 1);
    // Goes to the logic directly, so no render() follows a mere change of page. Connecting after
    // the loop keeps the first addTab() from counting as a page change.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { m.pageChanged(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // QDialog::accept is virtual, so this runs OptionsWindow::accept() and the view is applied
    // before the dialog closes. The cancel button leads to reject(), which does not call
    // applyView().
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The test mail's state can change with no edit in the dialog, so its label is redrawn alone.
    // This needs no m_rendering guard, as setting a label's text, visibility or style reports
    // nothing to onEdit().
    connect(&m_mails, &ComNetMails::testMailLabelChanged, this, [this] { renderTestMailLabel(); });

    render();
    // Measured after render(), so that the captions and labels filled there count in the size
    // hint. Each dimension is the larger of the two: a hint of 900 x 500 gives 900 x 600.
    setFixedSize(sizeHint().expandedTo(QSize(820, 600)));
}

void OptionsWindow::accept()
{
    // Must come before QDialog::accept(), which ends the dialog and tells its caller that it was
    // accepted.
    m.applyView();
    QDialog::accept();
}

// An operator's change: the logic takes it and the dialog shows the outcome. Changes the dialog
// makes itself while rendering are not reported.
void OptionsWindow::onEdit(const std::function<void()> &change)
{
    // Setters such as setChecked(), setValue() and setPlainText() emit the same signals as the
    // operator's own input. Without this return, a render would feed half-updated widgets back
    // into the logic and start further renders.
    if (m_rendering)
        return;
    // The change runs at once, within the signal's handler, which is why callers can capture their
    // locals by reference. The full render afterwards also shows what the logic altered elsewhere
    // in the view.
    change();
    render();
}

// ---- Pages ----

QWidget *OptionsWindow::buildProgrammePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrapped(OptionsTexts::programmePageLabel()));
    auto *kind = new QGroupBox(QStringLiteral("Type de programmation horaire"), page);
    kind->setObjectName(QStringLiteral("DTProgType"));
    auto *kindLayout = new QVBoxLayout(kind);
    m_progType = new QButtonGroup(page);
    const QStringList kinds = OptionsTexts::progTypeItems();
    for (int i = 0; i < kinds.size(); ++i) {
        auto *radio = new QRadioButton(kinds[i], kind);
        // The position in progTypeItems() becomes the button's id; the same number goes to
        // setProgType() and comes back as progType in the view, so reordering the items changes
        // their meaning.
        m_progType->addButton(radio, i);
        kindLayout->addWidget(radio);
    }
    layout->addWidget(kind);
    connect(m_progType, &QButtonGroup::idClicked, this,
            [this](int id) { onEdit([&] { m.programme().setProgType(id); }); });

    m_dayTabs = new QTabBar(page);
    m_dayTabs->setObjectName(QStringLiteral("tsDTProgDayIdx"));
    for (const QString &day : OptionsTexts::dayTabs())
        m_dayTabs->addTab(day);
    layout->addWidget(m_dayTabs);
    connect(m_dayTabs, &QTabBar::currentChanged, this,
            [this](int tag) { onEdit([&] { m.programme().selectDay(tag); }); });

    m_hoursBox = new QWidget(page);
    auto *hours = new QGridLayout(m_hoursBox);
    for (int h = 0; h < 24; ++h) {
        auto *box = new QCheckBox(OptionsTexts::slotCaption(h), m_hoursBox);
        box->setObjectName(QStringLiteral("cgKorvanelProg%1").arg(h));
        // Fills the grid column by column, six hours in each of four columns: hour 8 lands in row
        // 2, column 1, and hour 23 in row 5, column 3. The two buttons below therefore use row 6
        // and span two columns each.
        hours->addWidget(box, h % 6, h / 6);
        m_hours.append(box);
        connect(box, &QCheckBox::toggled, this,
                [this, h](bool checked) { onEdit([&] { m.programme().setHour(h, checked); }); });
    }
    auto *selectAll = new QPushButton(QStringLiteral("Tout sélectionner"), m_hoursBox);
    selectAll->setObjectName(QStringLiteral("btnKorvanelProgSelectAll"));
    auto *unselectAll = new QPushButton(QStringLiteral("Tout désélectionner"), m_hoursBox);
    unselectAll->setObjectName(QStringLiteral("btnKorvanelProgUnselectAll"));
    hours->addWidget(selectAll, 6, 0, 1, 2);
    hours->addWidget(unselectAll, 6, 2, 1, 2);
    // The logic takes all 24 hours as one change. The boxes then follow in render(), where their
    // toggled signals are ignored, instead of causing 24 separate edits.
    connect(selectAll, &QPushButton::clicked, this,
            [this] { onEdit([&] { m.programme().setAllHours(true); }); });
    connect(unselectAll, &QPushButton::clicked, this,
            [this] { onEdit([&] { m.programme().setAllHours(false); }); });
    // Holds the hour boxes and the planner in the same place, each with its own buttons, so that
    // renderProgramme() switches a whole set by choosing the current widget.
    m_rowsOrPlanner = new QStackedWidget(page);
    m_rowsOrPlanner->addWidget(m_hoursBox);

    m_plannerBox = new QWidget(page);
    auto *plannerLayout = new QVBoxLayout(m_plannerBox);
    plannerLayout->setContentsMargins(0, 0, 0, 0);
    m_planner = new DayPlannerWidget(m_plannerBox);
    m_planner->setObjectName(QStringLiteral("DTProgPlanner"));
    plannerLayout->addWidget(m_planner);
    auto *clearLast = new QPushButton(QStringLiteral("Effacer dernier"), m_plannerBox);
    clearLast->setObjectName(QStringLiteral("btnProgAdvancedClearLast"));
    plannerLayout->addWidget(clearLast, 0, Qt::AlignLeft);
    connect(clearLast, &QPushButton::clicked, this,
            [this] { onEdit([&] { m.programme().removeLastSlot(); }); });
    m_rowsOrPlanner->addWidget(m_plannerBox);
    layout->addWidget(m_rowsOrPlanner);
    connectPlanner();
    layout->addStretch();
    return page;
}

// Turns the planner's gestures into slot changes. After each one, render() hands the planner the
// logic's own items again, so a change that the logic adjusts or declines is shown as the logic
// holds it and not as it was drawn.
void OptionsWindow::connectPlanner()
{
    // The lambdas capture p by reference, which binds the programme page object itself and not
    // this local name, so they remain usable after the method returns. That object has to live as
    // long as the planner can call them.
    OptionsProgrammePage &p = m.programme();
    m_planner->setNowSource([&p] { return p.nowMark(); });
    connect(m_planner, &DayPlannerWidget::itemInsert, this, [this, &p](int column, const QTime &start, const QTime &end) {
        onEdit([&] { p.addSlot(column, start, end); });
    });
    connect(m_planner, &DayPlannerWidget::itemSize, this, [this, &p](int item, const QTime &start, const QTime &end) {
        onEdit([&] { p.resizeSlot(item, start, end); });
    });
    connect(m_planner, &DayPlannerWidget::itemMove, this,
            [this, &p](int item, int column, const QTime &start, const QTime &end) {
                onEdit([&] { p.moveSlot(item, column, start, end); });
            });
    connect(m_planner, &DayPlannerWidget::itemDeleted, this,
            [this, &p](int item) { onEdit([&] { p.removeSlot(item); }); });
}

QWidget *OptionsWindow::buildStartupPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrapped(QStringLiteral("<B>") + OptionsTexts::startupPageLabel() + QStringLiteral("</B>")));
    addPrefChecks(layout, OptionsPage::Startup);
    m_recorderCount = addSpin(layout, OptionsTexts::recorderCount());
    connect(m_recorderCount, &QSpinBox::valueChanged, this,
            [this](int count) { onEdit([&] { m.setNextRecorderCount(count); }); });
    layout->addStretch();
    return page;
}

QWidget *OptionsWindow::buildStoragePage(QAction *drives)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_backupDays = addSpin(layout, OptionsTexts::backupDuration());
    connect(m_backupDays, &QSpinBox::valueChanged, this,
            [this](int days) { onEdit([&] { m.setBackupDurationInDays(days); }); });
    addPrefChecks(layout, OptionsPage::Storage);
    m_overlap = addSpin(layout, OptionsTexts::audioFileOverlap());
    connect(m_overlap, &QSpinBox::valueChanged, this,
            [this](int seconds) { onEdit([&] { m.setFileOverlapSeconds(seconds); }); });
    m_loudnessTarget = addSpin(layout, OptionsTexts::loudnessTarget());
    connect(m_loudnessTarget, &QSpinBox::valueChanged, this,
            [this](int lufs) { onEdit([&] { m.setLoudnessTarget(lufs); }); });
    m_loudnessTolerance = addSpin(layout, OptionsTexts::loudnessTolerance());
    connect(m_loudnessTolerance, &QSpinBox::valueChanged, this,
            [this](int lu) { onEdit([&] { m.setLoudnessTolerance(lu); }); });
    layout->addWidget(wrapped(OptionsTexts::storageAdvice()));
    auto *button = new QPushButton(QStringLiteral("Lecteurs..."), page);
    button->setObjectName(QStringLiteral("BtnDrives"));
    // The action may be null, and the button is then disabled and left unconnected. Its enabled
    // state is read once, when the page is built.
    button->setEnabled(drives && drives->isEnabled());
    if (drives)
        connect(button, &QPushButton::clicked, drives, &QAction::trigger);
    layout->addWidget(button, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

QWidget *OptionsWindow::buildSilencePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_silenceActive = addHtmlCheck(layout, QStringLiteral("cbFaultDetectSilenceActive"),
                                   OptionsTexts::htmlCaption(OptionsTexts::silenceActiveTitle(), QString()));
    m_silenceLink = addHtmlCheck(layout, QStringLiteral("cbFaultDetectSilenceLinkLeftRight"),
                                 OptionsTexts::htmlCaption(OptionsTexts::silenceLinkTitle(), QString()));
    // The logic takes both settings in one call, so either box sends the pair. When toggled is
    // emitted the box already has its new state, so isChecked() gives current values for both.
    for (QCheckBox *box : {m_silenceActive, m_silenceLink})
        connect(box, &QCheckBox::toggled, this, [this] {
            onEdit([&] { m.setSilenceDetection(m_silenceActive->isChecked(), m_silenceLink->isChecked()); });
        });
    auto *channels = new QGridLayout;
    // right is 0 for the left channel and 1 for the right. It also picks the grid columns, 0 and 1
    // or 2 and 3, and the index in m_thres and m_duration that renderSilence() relies on.
    for (int right = 0; right < 2; ++right) {
        QLabel *title = new QLabel(page);
        (right ? m_rightLabel : m_leftLabel) = title;
        channels->addWidget(title, 0, right * 2, 1, 2);
        auto *thresLabel = new QLabel(OptionsTexts::thresholdLabel(), page);
        auto *thres = new QDoubleSpinBox(page);
        thres->setObjectName(right ? QStringLiteral("edFaultDetectSilenceThresRight") : QStringLiteral("edFaultDetectSilenceThresLeft"));
        // Set before the signal is connected: a new spin box holds 0, which this range moves to
        // -1, and that must not reach the logic as an edit. The arrows move by 1, but one decimal
        // can be typed, such as -40.5.
        thres->setRange(-96, -1);
        thres->setSingleStep(1);
        thres->setDecimals(1);
        auto *durLabel = new QLabel(OptionsTexts::durationLabel(), page);
        auto *duration = new QSpinBox(page);
        duration->setObjectName(right ? QStringLiteral("edFaultDetectSilenceMaxDurationRight")
                                      : QStringLiteral("edFaultDetectSilenceMaxDurationLeft"));
        duration->setRange(1, 36000);
        channels->addWidget(thresLabel, 1, right * 2);
        channels->addWidget(thres, 1, right * 2 + 1);
        channels->addWidget(durLabel, 2, right * 2);
        channels->addWidget(duration, 2, right * 2 + 1);
        m_thres[right] = thres;
        m_duration[right] = duration;
        (right ? m_rightWidgets : m_leftWidgets) = {title, thresLabel, thres, durLabel, duration};
        connect(thres, &QDoubleSpinBox::valueChanged, this,
                [this, right](double dB) { onEdit([&] { m.setSilenceThreshold(right, dB); }); });
        connect(duration, &QSpinBox::valueChanged, this,
                [this, right](int s) { onEdit([&] { m.setSilenceMaxDuration(right, s); }); });
    }
    layout->addLayout(channels);
    for (const QString &text : OptionsTexts::silencePageLabels())
        layout->addWidget(wrapped(text));
    layout->addStretch();
    return page;
}

QWidget *OptionsWindow::buildJournalPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_fontSize = addSpin(layout, OptionsTexts::logFaultsFontSize());
    connect(m_fontSize, &QSpinBox::valueChanged, this,
            [this](int points) { onEdit([&] { m.setFaultTableFontSize(points); }); });
    auto *group = new QGroupBox(OptionsTexts::journalGroup(), page);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(wrapped(OptionsTexts::journalPageLabel()));
    QCheckBox *always = addHtmlCheck(groupLayout, QStringLiteral("cbLogInsertEventsToLogText"),
                                     OptionsTexts::htmlCaption(OptionsTexts::logInsertEventsToLogText(), QString()));
    // Shown ticked and greyed for information. It has no connection and is not in m_checks, so
    // neither the operator nor render() changes it.
    always->setChecked(true);
    always->setEnabled(false);
    addPrefChecks(groupLayout, OptionsPage::Journal);
    // Must follow addPrefChecks() for this page, since checkBox() returns null until the box
    // exists. The box stays in m_checks, so it still shows the view's value although the operator
    // cannot change it.
    checkBox(&AppSettings::KorvanelNameShowIndex)->setEnabled(false);
    groupLayout->addWidget(new QLabel(QStringLiteral("Aperçu :"), group));
    m_preview = new QLabel(group);
    m_preview->setObjectName(QStringLiteral("lblKorvanelNamePreview"));
    groupLayout->addWidget(m_preview);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget *OptionsWindow::buildSystemPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    addPrefChecks(layout, OptionsPage::System);
    layout->addWidget(wrapped(OptionsTexts::systemRemark()));
    auto *group = new QGroupBox(OptionsTexts::multiInstanceGroup(), page);
    auto *groupLayout = new QVBoxLayout(group);
    m_hourOffset = addSpin(groupLayout, OptionsTexts::offsetHourChangeDetect());
    groupLayout->addWidget(wrapped(OptionsTexts::multiInstanceLabel()));
    connect(m_hourOffset, &QSpinBox::valueChanged, this,
            [this](int s) { onEdit([&] { m.setHourChangeOffset(s); }); });
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget *OptionsWindow::buildMailsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_mailsActive = addHtmlCheck(layout, QStringLiteral("cbComNetMailsActive"), OptionsTexts::mailsActiveCaption());
    connect(m_mailsActive, &QCheckBox::toggled, this, [this](bool on) { onEdit([&] { m.setMailsActive(on); }); });
    auto *form = new QGridLayout;
    m_mailsLimit = titledCheck(OptionsTexts::mailsCountLimitTitle(), page);
    m_mailsLimit->setObjectName(QStringLiteral("cbComNetMailsCountLimit"));
    connect(m_mailsLimit, &QCheckBox::toggled, this,
            [this](bool on) { onEdit([&] { m.setMailCountLimitOn(on); }); });
    form->addWidget(m_mailsLimit, 0, 0, 1, 2);
    auto *limitLabel = new QLabel(OptionsTexts::mailCountLimit().label, page);
    m_mailsLimitValue = new QSpinBox(page);
    m_mailsLimitValue->setObjectName(QStringLiteral("seComNetMailsCountLimitValue"));
    m_mailsLimitValue->setRange(OptionsTexts::mailCountLimit().min, OptionsTexts::mailCountLimit().max);
    connect(m_mailsLimitValue, &QSpinBox::valueChanged, this,
            [this](int n) { onEdit([&] { m.setMailCountLimit(n); }); });
    form->addWidget(limitLabel, 1, 0);
    form->addWidget(m_mailsLimitValue, 1, 1, Qt::AlignLeft);
    // Lists the widgets that renderMails() enables or greys together. The limit's value and the
    // certificate check are left out because the view has a separate enabled flag for each. This
    // assignment starts the list afresh, so additions must come after it.
    m_mailFieldWidgets = {m_mailsLimit};
    // Rows 0 and 1 hold the count limit. Six texts, for example, would fill rows 2 to 7, and
    // addMailSecurity() would then take rows 8, 9 and 10.
    int row = 2;
    for (MailText text : OptionsTexts::mailTexts()) {
        auto *label = new QLabel(OptionsTexts::mailTextLabel(text), page);
        label->setWordWrap(true);
        QWidget *field;
        if (text == MailText::ToAddresses) {
            m_mailTo = new QPlainTextEdit(page);
            m_mailTo->setObjectName(QStringLiteral("edComNetMailsMsgToAddresses"));
            m_mailTo->setMaximumHeight(54);
            // This editor's textChanged carries no text and also fires on setPlainText(), so the
            // handler reads the text itself and depends on the m_rendering guard. The single-line
            // fields use textEdited, which only typing and similar user edits emit.
            connect(m_mailTo, &QPlainTextEdit::textChanged, this, [this] {
                onEdit([&] { m.setMailText(MailText::ToAddresses, m_mailTo->toPlainText()); });
            });
            field = m_mailTo;
        } else {
            auto *line = new QLineEdit(page);
            // Gives the single-line fields their object names. A text missing from this map would
            // still get a working field, but one without a name to find it by.
            static const QMap<MailText, QString> names = {
                {MailText::Host, "edComNetMailsSMTPHost"}, {MailText::Username, "edComNetMailsSMTPUsername"},
                {MailText::Password, "edComNetMailsSMTPPassword"}, {MailText::FromAddress, "edComNetMailsMsgFromAddress"},
                {MailText::Subject, "edComNetMailsMsgSubject"}};
            line->setObjectName(names.value(text));
            if (text == MailText::Password)
                line->setEchoMode(QLineEdit::Password);
            connect(line, &QLineEdit::textEdited, this,
                    [this, text](const QString &value) { onEdit([&] { m.setMailText(text, value); }); });
            m_mailLines.insert(text, line);
            field = line;
        }
        form->addWidget(label, row, 0);
        form->addWidget(field, row, 1);
        m_mailFieldWidgets << label << field;
        ++row;
    }
    m_mailFieldWidgets << limitLabel;
    addMailSecurity(page, form, row);
    layout->addLayout(form);
    auto *send = new QPushButton(OptionsTexts::testMailButton(), page);
    send->setObjectName(QStringLiteral("btnComNetMailsSend"));
    // Does not pass through onEdit(), so no full render follows; the outcome appears when
    // testMailLabelChanged is emitted.
    connect(send, &QPushButton::clicked, this, [this] { m.sendTestMail(); });
    m_testMailLabel = new QLabel(page);
    m_testMailLabel->setObjectName(QStringLiteral("lblComNetMailsSend"));
    m_testMailLabel->setWordWrap(true);   // a failure's reason can be long
    auto *sendRow = new QHBoxLayout;
    sendRow->addWidget(send);
    sendRow->addWidget(m_testMailLabel, 1);
    layout->addLayout(sendRow);
    layout->addStretch();
    return page;
}

QWidget *OptionsWindow::buildMiscPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    addPrefChecks(layout, OptionsPage::Misc);
    // The group receives onEdit() as a callback, so its edits follow the same path as those of the
    // other pages, including the guard while rendering. In return, render() calls the group's own
    // render().
    m_http = new HttpServerGroup(m, [this](const std::function<void()> &change) { onEdit(change); }, page);
    layout->addWidget(m_http);
    layout->addStretch();
    return page;
}

// Makes one box for each preference listed for this page and records it with its settings field.
// render() goes through that record, so a new entry in prefChecks() needs no drawing code of its
// own.
void OptionsWindow::addPrefChecks(QVBoxLayout *layout, OptionsPage page)
{
    for (const OptionsTexts::PrefCheck &check : OptionsTexts::prefChecks()) {
        if (check.page != page)
            continue;
        QCheckBox *box = addHtmlCheck(layout, QString(), OptionsTexts::htmlCaption(check.title, check.explanation));
        m_checks.append({check.field, box});
        // The field is copied into the lambda because check is only a reference to the loop's
        // current element and is gone when the signal arrives.
        connect(box, &QCheckBox::toggled, this,
                [this, field = check.field](bool checked) { onEdit([&] { m.setCheck(field, checked); }); });
    }
}

// Finds the box by its settings field. The result is null for a field whose page has not been
// built or that prefChecks() does not list, and the callers use it without a test.
QCheckBox *OptionsWindow::checkBox(bool AppSettings::*field) const
{
    for (const auto &[boxField, box] : m_checks)
        if (boxField == field)
            return box;
    return nullptr;
}

// The box has no text of its own, as a check box can neither wrap its text nor show HTML; a label
// beside it does both. The layout must already be set on its widget, which becomes the parent of
// both. The caption is kept in m_captions so that its text and enabled state can be changed later.
QCheckBox *OptionsWindow::addHtmlCheck(QVBoxLayout *layout, const QString &name, const QString &html)
{
    auto *row = new QHBoxLayout;
    auto *box = new QCheckBox(layout->parentWidget());
    box->setObjectName(name);
    QLabel *caption = wrapped(html, layout->parentWidget());
    caption->installEventFilter(new CaptionToggles(box, caption));
    m_captions.insert(box, caption);
    row->addWidget(box, 0, Qt::AlignTop);
    row->addWidget(caption, 1);
    layout->addLayout(row);
    return box;
}

// Sets the range before returning, so the caller's connection is made after any adjustment of the
// initial value. Connect only to the returned box, and the range change is never taken for an
// edit.
QSpinBox *OptionsWindow::addSpin(QVBoxLayout *layout, const OptionsTexts::PrefSpin &spin)
{
    auto *row = new QHBoxLayout;
    auto *box = new QSpinBox(layout->parentWidget());
    box->setObjectName(QString::fromLatin1(spin.control));
    box->setRange(spin.min, spin.max);
    QLabel *label = wrapped(spin.label, layout->parentWidget());
    row->addWidget(label, 1);
    row->addWidget(box);
    layout->addLayout(row);
    return box;
}

// ---- Rendering ----

void OptionsWindow::render()
{
    // The former value is kept and put back at the end, so a nested call would not lift the guard
    // while the outer one is still writing. A return added in between would leave the flag set and
    // make the dialog ignore every later edit.
    const bool wasRendering = std::exchange(m_rendering, true);
    const OptionsView &v = m.view();
    m_recorderTabs->setCurrentIndex(v.recorderTab);
    // Writing the same text again would move the cursor to the end and clear the undo history
    // after each typed character, since every edit ends in a render.
    if (m_name->text() != v.name)
        m_name->setText(v.name);
    for (const auto &[field, box] : m_checks)
        box->setChecked(v.checks.*field);
    // Replaces the caption given at build time with the one from the view. Both fields need an
    // entry in prefChecks(), because the box and caption lookups give null otherwise.
    m_captions.value(checkBox(&AppSettings::AudioFilePurgeAuto))->setText(v.purgeAudioCaption);
    m_captions.value(checkBox(&AppSettings::LogFilePurgeAuto))->setText(v.purgeLogCaption);
    m_backupDays->setValue(v.backupDurationInDays);
    m_fontSize->setValue(v.logFaultsFontSize);
    m_hourOffset->setValue(v.offsetHourChangeDetect);
    m_overlap->setValue(v.audioFileOverlapSeconds);
    m_recorderCount->setValue(v.recorderCount);
    m_loudnessTarget->setValue(v.loudnessTarget);
    m_loudnessTolerance->setValue(v.loudnessTolerance);
    m_preview->setText(v.namePreview);
    renderProgramme();
    renderSilence();
    renderMails();
    renderTestMailLabel();
    m_http->render();
    m_rendering = wasRendering;
}

void OptionsWindow::renderProgramme()
{
    const OptionsProgrammeView &p = m.view().programme;
    // progType has to be one of the ids given in buildProgrammePage(), from 0 up to the number of
    // kinds less one; button() returns null for others.
    m_progType->button(p.progType)->setChecked(true);
    for (int tag = 0; tag < m_dayTabs->count(); ++tag)
        m_dayTabs->setTabVisible(tag, p.dayTabVisible[tag]);
    // Comes after the visibility loop, because hiding the current tab makes the bar select
    // another. In this order the day of the view is the one that ends up selected.
    m_dayTabs->setCurrentIndex(p.dayTag);
    for (int h = 0; h < 24; ++h)
        m_hours[h]->setChecked(p.hours[h]);
    m_rowsOrPlanner->setCurrentWidget(p.plannerVisible ? m_plannerBox : m_hoursBox);
    m_planner->setCaptions(p.plannerCaptions);
    m_planner->setItems(p.plannerItems);
}

void OptionsWindow::renderSilence()
{
    const OptionsSilenceView &s = m.view().silence;
    m_silenceActive->setChecked(s.values.Active);
    m_silenceLink->setChecked(s.values.LinkLeftRight);
    m_silenceLink->setEnabled(s.linkEnabled);
    // The caption is a separate label, so greying the box does not grey it.
    m_captions.value(m_silenceLink)->setEnabled(s.linkEnabled);
    m_leftLabel->setText(s.leftLabel);
    m_rightLabel->setText(s.rightLabel);
    m_thres[0]->setValue(s.values.ThresLeft);
    m_thres[1]->setValue(s.values.ThresRight);
    m_duration[0]->setValue(s.values.MaxDurationLeft);
    m_duration[1]->setValue(s.values.MaxDurationRight);
    for (QWidget *w : std::as_const(m_leftWidgets))
        w->setEnabled(s.leftEnabled);
    for (QWidget *w : std::as_const(m_rightWidgets))
        w->setEnabled(s.rightEnabled);
}

// The encryption, the certificate check and the password over a connection without encryption.
void OptionsWindow::addMailSecurity(QWidget *page, QGridLayout *form, int row)
{
    auto *label = new QLabel(OptionsTexts::mailEncryptionLabel(), page);
    m_mailEncryption = new QComboBox(page);
    m_mailEncryption->setObjectName(QStringLiteral("cbComNetMailsSMTPEncryption"));
    m_mailEncryption->addItems(OptionsTexts::mailEncryptionItems());
    connect(m_mailEncryption, &QComboBox::activated, this,
            [this](int index) { onEdit([&] { m.setMailEncryption(index); }); });
    form->addWidget(label, row, 0);
    form->addWidget(m_mailEncryption, row, 1, Qt::AlignLeft);
    m_mailVerify = titledCheck(OptionsTexts::mailVerifyCertificateCaption(), page);
    m_mailVerify->setObjectName(QStringLiteral("cbComNetMailsSMTPVerifyCertificate"));
    connect(m_mailVerify, &QCheckBox::toggled, this,
            [this](bool on) { onEdit([&] { m.setMailVerifyCertificate(on); }); });
    form->addWidget(m_mailVerify, row + 1, 0, 1, 2);
    m_mailAllowPlain = titledCheck(OptionsTexts::mailAllowPlainLoginCaption(), page);
    m_mailAllowPlain->setObjectName(QStringLiteral("cbComNetMailsSMTPAllowPlainLogin"));
    connect(m_mailAllowPlain, &QCheckBox::toggled, this,
            [this](bool on) { onEdit([&] { m.setMailAllowPlainLogin(on); }); });
    form->addWidget(m_mailAllowPlain, row + 2, 0, 1, 2);
    // m_mailVerify is not added, since renderMails() enables it from verifyCertificateEnabled and
    // not from the common flag.
    m_mailFieldWidgets << label << m_mailEncryption << m_mailAllowPlain;
}

void OptionsWindow::renderMails()
{
    const OptionsMailsView &mails = m.view().mails;
    m_mailsActive->setChecked(mails.values.Active);
    m_mailsLimit->setChecked(mails.values.CountLimit);
    m_mailsLimitValue->setValue(mails.values.CountLimitValue);
    // Only fields that differ are written, so the one being typed in keeps its cursor. The address
    // editor below is treated alike, as setPlainText() would send its cursor back to the start.
    for (auto it = m_mailLines.cbegin(); it != m_mailLines.cend(); ++it)
        if (it.value()->text() != OptionsTexts::mailTextField(mails.values, it.key()))
            it.value()->setText(OptionsTexts::mailTextField(mails.values, it.key()));
    if (m_mailTo->toPlainText() != mails.values.MsgToAddresses)
        m_mailTo->setPlainText(mails.values.MsgToAddresses);
    for (QWidget *w : std::as_const(m_mailFieldWidgets))
        w->setEnabled(mails.fieldsEnabled);
    m_mailsLimitValue->setEnabled(mails.limitValueEnabled);
    // The stored value is used directly as the position in mailEncryptionItems(), so the order of
    // those items must agree with it. The combo box is connected through activated, which this
    // call does not emit.
    m_mailEncryption->setCurrentIndex(mails.values.SMTPEncryption);
    m_mailVerify->setChecked(mails.values.SMTPVerifyCertificate);
    m_mailVerify->setEnabled(mails.verifyCertificateEnabled);
    m_mailAllowPlain->setChecked(mails.values.SMTPAllowPlainLogin);
}

// Reads the label's state from the mail service and not from the dialog's view, so it can be
// called by render() or by the service's signal with the same result.
void OptionsWindow::renderTestMailLabel()
{
    const ComNetMails::TestMailLabel &label = m_mails.testMailLabel();
    m_testMailLabel->setVisible(label.visible);
    m_testMailLabel->setText(label.text);
    m_testMailLabel->setStyleSheet(QStringLiteral("color: %1").arg(rgbText(label.color)));
}

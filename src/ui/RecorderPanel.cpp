/*
 * Shows one recorder as a panel of input and output choices, level displays, status and disk
 * gauge, and passes the operator's changes to the objects held in MainWindowParts. The constructor
 * lays out the choices in grid columns 0 and 1 and the levels in columns 2 and 3, then connects
 * the signals. render takes a new view: the meters, chart, elapsed time and loudness are refreshed
 * on each call, the rest only when the steady part of the view differs from m_shown. The caption,
 * gradient and frame are not widgets but are drawn by paintEvent from members, so a change to them
 * has to ask for a repaint.
 */
#include "ui/RecorderPanel.h"

#include "app/MainPresenter.h"
#include "common/Dialogs.h"
#include "common/MainViewState.h"
#include "ui/MainWindowParts.h"
#include "ui/RgbColor.h"
#include "ui/LevelChartWidget.h"
#include "ui/TickingLabel.h"
#include "ui/VuMeterWidget.h"
#include "recording/Multimedia.h"
#include "recording/RecorderControl.h"
#include "recording/Recorder.h"
#include "storage/DiskSpace.h"
#include "storage/RecordingNames.h"
#include "supervision/Listening.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace {
// Pads to six hexadecimal digits, as a sheet colour needs: 0xff becomes #0000ff, not #ff.
QString css(Rgb rgb) { return QStringLiteral("#%1").arg(rgb, 6, 16, QChar('0')); }

// The drop-down list is as wide as its longest item.
void setItems(QComboBox *box, const QStringList &items, int index)
{
    QSignalBlocker block(box);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    // The list is rebuilt only when its texts differ, so an unchanged view does not empty a box
    // the operator may have open. The index is set in either case, as it can change alone.
    if (shown != items) {
        box->clear();
        box->addItems(items);
        int widest = 0;
        for (const QString &item : items)
            widest = std::max(widest, box->view()->fontMetrics().horizontalAdvance(item));
        // With a widest item of 120 pixels and a frame of 1, the list is at least 120 + 2 + 16 =
        // 138 pixels wide.
        box->view()->setMinimumWidth(widest + 2 * box->view()->frameWidth() + 16);   // the item's margins
    }
    box->setCurrentIndex(index);
}

// The status label keeps the width of its longest text (in bold), so the panel is not laid out
// again when the state changes.
void holdWidthForStatuses(QLabel *label)
{
    // Measured in bold because renderLooks can set the status in bold, which usually takes more
    // room. A status added to the enumeration must join the list below, or its text may not fit.
    QFont bold = label->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (RecordingStatus status : {RecordingStatus::Inactive, RecordingStatus::Waiting, RecordingStatus::Stopped,
                                   RecordingStatus::Recording})
        widest = std::max(widest, metrics.horizontalAdvance(MainPresenter::statusLook(status).text));
    label->setMinimumWidth(widest + 8);   // the sheet's padding
    // Ignored makes the layout disregard the label's own width hint, which follows its text; the
    // minimum width set above still holds.
    label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
}

// Style sheets cost a re-polish: set one only when it changes.
void setSheet(QWidget *w, const QString &sheet)
{
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: black;"));
    return label;
}
}

// Both references are kept for the panel's lifetime and used by its event handlers, so parts and
// rec must outlive it.
RecorderPanel::RecorderPanel(const MainWindowParts &parts, Recorder &rec, QWidget *parent)
    : QWidget(parent), m(parts), m_rec(rec)
{
    setObjectName(QStringLiteral("pnlKorvanel%1").arg(rec.number));
    auto *grid = new QGridLayout(this);
    // The top margin of 22 keeps the widgets below the caption, which paintEvent draws in a band
    // 18 pixels high starting at 2.
    grid->setContentsMargins(8, 22, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    buildChoices(grid);
    buildLevelArea(grid);
    wireEvents();
}

void RecorderPanel::buildChoices(QGridLayout *grid)
{
    lstInputDevice1 = new QComboBox(this);
    lstInputDevice1->setToolTip(QStringLiteral("Interface d'entrée audio"));
    lstInputDeviceLine1 = new QComboBox(this);
    sldInputLineLevel = new QSlider(Qt::Horizontal, this);
    sldInputLineLevel->setRange(0, 100);
    lstOutputFormat1 = new QComboBox(this);
    lstOutputFormat1->setToolTip(QStringLiteral("Format d'enregistrement"));
    lstOutputParams1 = new QComboBox(this);
    // Sized on the parameter sets of the format in force, not on those it had when first shown.
    lstOutputParams1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    edOutputDir1 = new QLineEdit(this);
    edOutputDir1->setToolTip(QStringLiteral("Emplacement archivage audio"));
    edOutputDir1->setPlaceholderText(QStringLiteral("Aucun emplacement d'archivage spécifié"));
    btnBrowseDir = new QToolButton(this);
    btnBrowseDir->setText(QStringLiteral("..."));
    btnBrowseDir->setToolTip(QStringLiteral("Emplacement de stockage des enregistrements audio"));
    lblOutputDir2 = new QLabel(this);
    lblOutputDir2->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblOutputDir2->hide();
    grid->addWidget(caption(QStringLiteral("Interface audio"), this), 0, 0, 1, 2);
    grid->addWidget(lstInputDevice1, 1, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("Entrée audio + niveau audio"), this), 2, 0, 1, 2);
    grid->addWidget(lstInputDeviceLine1, 3, 0);
    grid->addWidget(sldInputLineLevel, 3, 1);
    grid->addWidget(caption(QStringLiteral("Format de sortie (format des fichiers enregistrés)"), this), 4, 0, 1, 2);
    grid->addWidget(lstOutputFormat1, 5, 0);
    grid->addWidget(lstOutputParams1, 5, 1);
    grid->addWidget(caption(QStringLiteral("Répertoire de destination des enregistrements audio"), this), 6, 0, 1, 2);
    auto *dirRow = new QHBoxLayout;
    dirRow->addWidget(edOutputDir1, 1);
    dirRow->addWidget(btnBrowseDir);
    grid->addLayout(dirRow, 7, 0, 1, 2);
    grid->addWidget(lblOutputDir2, 8, 0, 1, 2);
}

void RecorderPanel::buildLevelArea(QGridLayout *grid)
{
    btnStart1 = new QPushButton(QStringLiteral("Active"), this);
    btnStart1->setCheckable(true);
    btnStart1->setMinimumWidth(70);
    lblProg1 = new QLabel(this);
    lblProg1->setTextFormat(Qt::RichText);
    lblNoAudio = new QLabel(QStringLiteral("Absence audio"), this);
    lblNoAudio->setStyleSheet(QStringLiteral("color: red;"));
    lblNoAudio->hide();
    VuMeter1 = new VuMeterWidget(this);
    vuChart1 = new LevelChartWidget(this);
    vuChart1->setMinimumSize(256, 56);
    // The elapsed time changes every second: its label keeps its size inside a box that fills the
    // cell, so the panel is not laid out again each time.
    auto *elapsedBox = new QWidget(this);
    // The name lets the sheet select this box alone; a bare rule would also apply to the label
    // inside it.
    elapsedBox->setObjectName(QStringLiteral("ElapsedBox"));
    elapsedBox->setAttribute(Qt::WA_StyledBackground);
    elapsedBox->setStyleSheet(QStringLiteral("#ElapsedBox { background: navy; }"));
    DT1 = new TickingLabel(elapsedBox);
    DT1->setAlignment(Qt::AlignCenter);
    DT1->setStyleSheet(QStringLiteral("background: navy; color: aqua; font-weight: bold; font-family: monospace; padding: 2px;"));
    auto *elapsedLayout = new QHBoxLayout(elapsedBox);
    elapsedLayout->setContentsMargins(0, 0, 0, 0);
    elapsedLayout->addWidget(DT1, 0, Qt::AlignCenter);
    lblStatus1 = new QLabel(this);
    lblStatus1->setAlignment(Qt::AlignCenter);
    holdWidthForStatuses(lblStatus1);
    vuDisk1 = new QProgressBar(this);
    vuDisk1->setRange(0, 100);
    vuDisk1->setTextVisible(false);
    vuDisk1->setMaximumHeight(12);
    // A progress bar has no click signal, so its mouse presses are caught in eventFilter.
    vuDisk1->installEventFilter(this);
    lblLoudness1 = new QLabel(this);
    lblLoudness1->setToolTip(QStringLiteral("Sonie à court terme (3 s) du fichier en cours"));
    lblLoudness1->setStyleSheet(QStringLiteral("background: navy; color: aqua; font-family: monospace; padding: 2px;"));
    lblLoudness1->hide();
    auto *top = new QHBoxLayout;
    top->addWidget(btnStart1);
    top->addWidget(lblProg1, 1);
    top->addWidget(lblLoudness1);
    grid->addLayout(top, 0, 2, 2, 2);
    // The label and the meter share one cell; the label is hidden, and a hidden widget takes no
    // room in the layout.
    grid->addWidget(lblNoAudio, 2, 2, 1, 2);
    grid->addWidget(VuMeter1, 2, 2, 1, 2);
    grid->addWidget(vuChart1, 3, 2, 3, 2);
    grid->addWidget(elapsedBox, 6, 2);
    grid->addWidget(lblStatus1, 6, 3);
    grid->addWidget(caption(QStringLiteral("Remplissage disque :"), this), 7, 2);
    grid->addWidget(vuDisk1, 7, 3);
    // Spare width goes to columns 0 and 3 in the ratio 2 to 1; columns 1 and 2 get no stretch of
    // their own.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(3, 1);
}

void RecorderPanel::wireEvents()
{
    Multimedia &mm = m.multimedia;
    // activated comes only from the operator, not from setCurrentIndex, so the lists filled by
    // renderChoices do not call back here.
    connect(lstInputDevice1, &QComboBox::activated, this, [this, &mm](int i) { mm.selectDevice(m_rec, i); });
    connect(lstInputDeviceLine1, &QComboBox::activated, this, [this, &mm](int i) { mm.selectLine(m_rec, i); });
    // Unlike activated, valueChanged also fires when code sets the slider, which is why
    // renderChoices blocks its signals.
    connect(sldInputLineLevel, &QSlider::valueChanged, this, [this, &mm](int v) { mm.setLineLevel(m_rec, v); });
    connect(lstOutputFormat1, &QComboBox::activated, this, [this, &mm](int i) { mm.selectFormat(m_rec, i); });
    connect(lstOutputParams1, &QComboBox::activated, this, [this, &mm](int i) { mm.selectParams(m_rec, i); });
    // textEdited reports each keystroke but not setText, so a folder written by code has to be
    // passed on separately. The folder is created only when Return is pressed.
    connect(edOutputDir1, &QLineEdit::textEdited, this,
            [this](const QString &text) { m.names.setOutputDir(m_rec, text); });
    connect(edOutputDir1, &QLineEdit::returnPressed, this, [this] { m.names.createOutputDir(m_rec); });
    connect(btnBrowseDir, &QToolButton::clicked, this, &RecorderPanel::browseOutputDir);
    connect(btnStart1, &QPushButton::clicked, this, [this](bool on) {
        m.recorder.switchPower(m_rec, on);
        // A checkable button has already toggled itself when clicked arrives, so the true state is
        // read back from the view. Without this a refused switch could leave the button wrong,
        // because render skips an unchanged view. Recorder numbers start at 1, the list at 0:
        // recorder 3 is entry 2. setChecked does not emit clicked, so this cannot loop.
        btnStart1->setChecked(m.view.get().recorders.at(size_t(m_rec.number - 1)).activeButtonOn);   // the core may refuse
    });
}

void RecorderPanel::browseOutputDir()
{
    const QString folder = m.dialogs.chooseFolder(
        QStringLiteral("Emplacement de stockage des enregistrements audio"), edOutputDir1->text());
    // An empty answer means no folder was chosen; the field and the setting both keep their
    // values.
    if (folder.isEmpty())
        return;
    edOutputDir1->setText(folder);
    // setText does not emit textEdited, so the new folder must be handed over here.
    m.names.setOutputDir(m_rec, folder);
}

void RecorderPanel::pnlKorvanel1DblClick()
{
    // The dialog gets a copy of the name, so the recorder's setting changes only through setName,
    // and only if the dialog returns true.
    QString name = m_rec.settings.Name;
    if (m.dialogs.inputText(QStringLiteral("Nom pour l'enregistreur :"), QStringLiteral("Nouveau nom :"), name))
        m.recorder.setName(m_rec, name);
}

void RecorderPanel::showOutputDir(const QString &folder)
{
    // setText moves the cursor to the end and clears the undo history, so writing back the same
    // text would disturb someone typing. render does not touch this text; it is written here and
    // in browseOutputDir.
    if (edOutputDir1->text() != folder)
        edOutputDir1->setText(folder);
}

void RecorderPanel::render(const RecorderPanelView &r)
{
    renderMovingParts(r);
    RecorderPanelView steady = r.steadyPart();
    // Until the first render m_shown holds nothing that was drawn, so m_rendered makes that pass
    // complete even if the two happen to be equal. Changes that steadyPart leaves out cost only
    // renderMovingParts.
    if (m_rendered && steady == m_shown)
        return;
    m_shown = std::move(steady);
    m_rendered = true;
    renderChoices(r);
    renderLooks(r);
}

void RecorderPanel::renderMovingParts(const RecorderPanelView &r)
{
    VuMeter1->setValues(r.meterLeft, r.meterRight);
    vuChart1->setSeries(r.seriesLeft, r.seriesRight);
    DT1->setTickText(r.elapsed);
    if (lblLoudness1->text() != r.loudness)
        lblLoudness1->setText(r.loudness);
    // An empty loudness hides the label, which gives its room to the programme text beside it.
    lblLoudness1->setVisible(!r.loudness.isEmpty());
}

void RecorderPanel::renderChoices(const RecorderPanelView &r)
{
    setItems(lstInputDevice1, r.devices, r.deviceIndex);
    setItems(lstInputDeviceLine1, r.lines, r.lineIndex);
    setItems(lstOutputFormat1, r.formats, r.formatIndex);
    setItems(lstOutputParams1, r.params, r.paramsIndex);
    lstInputDeviceLine1->setToolTip(r.lineLevelHint);
    sldInputLineLevel->setToolTip(r.lineLevelHint);
    lstOutputParams1->setToolTip(r.paramsHint);
    {
        // The slider clamps to 0..100 and signals the result: a level of 130 would show as 100,
        // and without the blocker that 100 would be sent to setLineLevel.
        QSignalBlocker block(sldInputLineLevel);
        sldInputLineLevel->setValue(r.lineLevel);
    }
    const QString inputsLook =
        QStringLiteral("background: %1; color: black; border: 1px solid #7a8aa8; padding: 1px 3px;").arg(css(r.inputsBackground));
    for (QWidget *w : std::initializer_list<QWidget *>{lstInputDevice1, lstInputDeviceLine1, lstOutputFormat1,
                                                      lstOutputParams1, edOutputDir1}) {
        w->setEnabled(r.inputsEnabled);
        setSheet(w, inputsLook);
    }
    btnBrowseDir->setEnabled(r.inputsEnabled);
    lblOutputDir2->setText(r.outputDirHint);
    lblOutputDir2->setVisible(r.outputDirHintVisible);
}

void RecorderPanel::renderLooks(const RecorderPanelView &r)
{
    // These three values are only painted, so they are stored for paintEvent and a repaint is
    // requested when one of them differs.
    if (m_caption != r.caption || m_gradientFrom != r.gradientFrom || m_gradientTo != r.gradientTo) {
        m_caption = r.caption;
        m_gradientFrom = r.gradientFrom;
        m_gradientTo = r.gradientTo;
        update();
    }
    // setChecked does not emit clicked, so showing the state does not switch the recorder.
    btnStart1->setChecked(r.activeButtonOn);
    btnStart1->setEnabled(r.powerEnabled);
    setSheet(btnStart1, r.activeButtonOn ? QStringLiteral("QPushButton { color: #00c000; font-weight: bold; }")
                                              : QStringLiteral("QPushButton { color: #404040; }"));
    lblProg1->setText(r.progHtml);
    lblStatus1->setText(r.status.text);
    setSheet(lblStatus1, QStringLiteral("background: %1; color: %2; font-weight: %3; padding: 2px;")
                                  .arg(css(r.status.background), css(r.status.foreground),
                                       r.status.bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    vuDisk1->setValue(r.diskPosition);
    // An empty hint falls back to the general text, so the gauge always has a tooltip.
    vuDisk1->setToolTip(r.diskHint.isEmpty() ? QStringLiteral("Occupation disque") : r.diskHint);
    setSheet(vuDisk1, QStringLiteral("QProgressBar { background: black; border: 1px solid gray; }"
                                          "QProgressBar::chunk { background: %1; }")
                               .arg(css(r.diskBar)));
}

void RecorderPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, toColor(m_gradientFrom));
    gradient.setColorAt(1, toColor(m_gradientTo));
    p.fillRect(rect(), gradient);
    if (m_chosen) {
        p.setPen(QPen(QColor(255, 255, 0), 3));
        // A 3-pixel pen reaches one pixel to each side of its line, so the rectangle is pulled in.
        // In a panel 100 wide the vertical lines run at 1 and 98 and cover 0 to 2 and 97 to 99.
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    } else {
        p.setPen(QColor(0, 0, 128));
        // drawRect puts its right line at left plus width, so one pixel is taken off: in a panel
        // 100 wide the line falls on 99, the last visible column.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(QRect(8, 2, width() - 16, 18), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

void RecorderPanel::showChosen(bool chosen)
{
    // Calling this again with the same state costs no repaint.
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    update();
}

// A click in the panel chooses its recorder: listening and the folder action follow it.
void RecorderPanel::mousePressEvent(QMouseEvent *event)
{
    m.listening.choose(m_rec);
    // The base class ignores the press, so it goes on to the parent widget after the recorder has
    // been chosen.
    QWidget::mousePressEvent(event);
}

void RecorderPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers a press before the double click, so mousePressEvent has already chosen this
    // recorder when the name dialog opens. The base handler is not called, as it would run
    // mousePressEvent a second time.
    pnlKorvanel1DblClick();
    event->accept();
}

// vuDisk1MouseDown: pressing the gauge refreshes it.
bool RecorderPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == vuDisk1 && event->type() == QEvent::MouseButtonPress)
        m.diskSpace.refreshGauge(m_rec, m_rec.settings.OutputDir);
    // The press is not consumed. The progress bar does not handle it either, so it reaches
    // mousePressEvent and pressing the gauge also chooses the recorder.
    return QWidget::eventFilter(watched, event);
}

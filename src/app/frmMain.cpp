/*
 * Builds the main window around one recorder panel and redraws it from the core's current view.
 * The widgets are made once, in the constructor and buildPanel; after that the view state's change
 * signal runs render, which sets texts, lists, colours and enabled states again instead of
 * tracking what changed. Closing goes through closeEvent, where the lifecycle object can refuse,
 * whether it began at the window itself or in requestClose.
 */
#include "app/frmMain.h"

#include "app/AppLifecycle.h"
#include "app/KorvanelApp.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Pads to six hexadecimal digits, so 0x80 becomes #000080 and not the invalid #80.
QString css(Rgb rgb) { return QStringLiteral("#%1").arg(rgb, 6, 16, QChar('0')); }

// Refills the box only when its texts differ, so a redraw for another reason leaves the list
// alone. Signals are blocked because a change made here is not the operator's.
void setItems(QComboBox *box, const QStringList &items, int index)
{
    QSignalBlocker block(box);
    // The sizes are compared first, so the loop indexes both lists within range.
    if (box->count() != items.size() || [&] {
            for (int i = 0; i < items.size(); ++i)
                if (box->itemText(i) != items[i])
                    return true;
            return false;
        }()) {
        box->clear();
        box->addItems(items);
    }
    // Set in both cases: the choice can move while the texts stay the same, and refilling loses
    // it. An index of -1 shows no choice.
    box->setCurrentIndex(index);
}
}

TfmMain::TfmMain(KorvanelApp &app, QWidget *parent) : QMainWindow(parent), m_app(app)
{
    setObjectName(QStringLiteral("fmMain"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    lblMainStatus = new QLabel(central);
    lblMainStatus->setStyleSheet(QStringLiteral("background: navy; color: aqua; padding: 6px; font-weight: bold;"));
    layout->addWidget(lblMainStatus);
    pnlKorvanel1 = new QGroupBox(central);
    layout->addWidget(pnlKorvanel1);
    setCentralWidget(central);
    // The panel's widgets must exist before render uses them; the first render fills the window
    // without waiting for a change.
    buildPanel();
    connect(&m_app.view(), &MainViewState::changed, this, &TfmMain::render);
    render();
}

void TfmMain::buildPanel()
{
    auto *grid = new QGridLayout(pnlKorvanel1);
    lstInputDevice1 = new QComboBox(pnlKorvanel1);
    lstInputDevice1->setToolTip(QStringLiteral("Interface d'entrée audio"));
    lstInputDeviceLine1 = new QComboBox(pnlKorvanel1);
    lstInputDeviceLine1->setToolTip(QStringLiteral("Interface d'entrée audio"));
    lstOutputFormat1 = new QComboBox(pnlKorvanel1);
    lstOutputFormat1->setToolTip(QStringLiteral("Format d'enregistrement"));
    lstOutputParams1 = new QComboBox(pnlKorvanel1);
    lstOutputParams1->setToolTip(QStringLiteral("Débit (bitrate)"));
    edOutputDir1 = new QLineEdit(pnlKorvanel1);
    edOutputDir1->setToolTip(QStringLiteral("Emplacement archivage audio"));
    btnStart1 = new QPushButton(pnlKorvanel1);
    btnStop1 = new QPushButton(pnlKorvanel1);
    lblProg1 = new QLabel(pnlKorvanel1);
    // progHtml carries markup, so the label is not left to guess the format.
    lblProg1->setTextFormat(Qt::RichText);
    DT1 = new QLabel(pnlKorvanel1);
    lblStatus1 = new QLabel(pnlKorvanel1);
    grid->addWidget(new QLabel(QStringLiteral("Interface audio"), pnlKorvanel1), 0, 0);
    grid->addWidget(lstInputDevice1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Entrée audio + niveau audio"), pnlKorvanel1), 1, 0);
    grid->addWidget(lstInputDeviceLine1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Format de sortie (format des fichiers enregistrés)"), pnlKorvanel1), 2, 0);
    grid->addWidget(lstOutputFormat1, 2, 1);
    grid->addWidget(lstOutputParams1, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Répertoire de destination des enregistrements audio"), pnlKorvanel1), 3, 0);
    grid->addWidget(edOutputDir1, 3, 1, 1, 2);
    grid->addWidget(btnStart1, 4, 0);
    grid->addWidget(btnStop1, 4, 1);
    grid->addWidget(lblProg1, 4, 2);
    grid->addWidget(DT1, 5, 0);
    grid->addWidget(lblStatus1, 5, 1, 1, 2);
}

void TfmMain::render()
{
    const MainView &v = m_app.view().get();
    const RecorderPanelView &r = v.recorder;
    setWindowTitle(v.caption);
    lblMainStatus->setText(v.mainStatus);
    pnlKorvanel1->setTitle(r.caption);
    // The gradient runs from left to right: x goes from 0 to 1 while y stays at 0.
    pnlKorvanel1->setStyleSheet(QStringLiteral("QGroupBox { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                               "stop:0 %1, stop:1 %2); }")
                                    .arg(css(r.gradientFrom), css(r.gradientTo)));
    setItems(lstInputDevice1, r.devices, r.deviceIndex);
    setItems(lstInputDeviceLine1, r.lines, r.lineIndex);
    setItems(lstOutputFormat1, r.formats, r.formatIndex);
    setItems(lstOutputParams1, r.params, r.paramsIndex);
    // The casts give the box and edit pointers one type, which the braced list needs for its own
    // type to be deduced.
    for (QWidget *w : {static_cast<QWidget *>(lstInputDevice1), static_cast<QWidget *>(lstInputDeviceLine1),
                       static_cast<QWidget *>(lstOutputFormat1), static_cast<QWidget *>(lstOutputParams1),
                       static_cast<QWidget *>(edOutputDir1)}) {
        w->setEnabled(r.inputsEnabled);
        w->setStyleSheet(QStringLiteral("background: %1;").arg(css(r.inputsBackground)));
    }
    // Taken from recorder 1 itself rather than from the view, so a new folder appears at the next
    // render.
    edOutputDir1->setText(m_app.Korvanels[1].OutputDir);
    btnStart1->setText(r.startCaption);
    btnStart1->setEnabled(r.startEnabled);
    btnStop1->setText(r.stopCaption);
    btnStop1->setEnabled(r.stopEnabled);
    lblProg1->setText(r.progHtml);
    DT1->setText(r.elapsed);
    DT1->setStyleSheet(QStringLiteral("background: navy; color: aqua; font-weight: bold; font-family: monospace;"));
    lblStatus1->setText(r.status.text);
    lblStatus1->setStyleSheet(QStringLiteral("background: %1; color: %2; font-weight: %3;")
                                  .arg(css(r.status.background), css(r.status.foreground),
                                       r.status.bold ? QStringLiteral("bold") : QStringLiteral("normal")));
}

// close() calls closeEvent before it returns, so the member carries the argument there; it goes
// back to true for the window's own close button.
void TfmMain::requestClose(bool interactive)
{
    m_interactiveClose = interactive;
    close();
    m_interactiveClose = true;
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    // A refused close leaves the window open and does not emit closing.
    if (!m_app.lifecycle().FormCloseQuery(m_interactiveClose)) {
        event->ignore();
        return;
    }
    emit closing();
    event->accept();
}

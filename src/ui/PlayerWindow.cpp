/*
 * Draws the browser's state in Qt widgets and turns clicks, list choices and slider moves into
 * calls on AudioPlayer and PlayerTransport. The constructor builds the widgets from top to bottom,
 * connects them and fills them once. From then on the model's changed signals run render or
 * renderMedia, which copy the current view into the widgets. Both raise m_rendering meanwhile, so
 * that a widget filled by code does not report back as if the operator had moved it. m_shown keeps
 * the last view drawn, which lets render skip the grid and the list when they are unchanged.
 */
#include "ui/PlayerWindow.h"

#include "ui/RgbColor.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kRowHeight = 15;   // the 32 rows show whole

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

void setTextColor(QLabel *label, Rgb rgb)
{
    // A new sheet replaces the old one whole, so the background and padding must be given again
    // with each colour.
    label->setStyleSheet(QStringLiteral("color: %1; background: black; padding: 1px 4px;").arg(toColor(rgb).name()));
}
} // namespace

// The reference to player is kept and used by the connections, so the player must outlive the
// window. Tabs are filled before currentChanged is connected, because the first tab added to an
// empty bar becomes current and would be reported as a choice. Both renders run at the end, since
// neither covers the other's widgets.
PlayerWindow::PlayerWindow(AudioPlayer &player, QWidget *parent) : QWidget(parent), m_player(player)
{
    setObjectName(QStringLiteral("fmAudioPlayer"));
    resize(760, 720);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    AdvTabSet1 = new QTabBar(this);
    for (const QString &tab : m_player.view().tabs)
        AdvTabSet1->addTab(tab);
    lblKorvanelName = boldLabel(QString(), this);
    top->addWidget(AdvTabSet1);
    top->addWidget(lblKorvanelName, 1);
    layout->addLayout(top);
    buildGrid();
    layout->addWidget(AdvStringGrid1);
    lblPeriodRange = new QLabel(this);
    lblPeriodRange->setTextFormat(Qt::RichText);
    lblPeriodRange->setStyleSheet(QStringLiteral("background: black; padding: 3px;"));
    layout->addWidget(lblPeriodRange);
    layout->addWidget(buildMediaPanel());
    layout->addWidget(buildTransportBar());
    layout->addStretch(1);

    connect(AdvTabSet1, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_rendering)
            m_player.selectRecorder(tab);
    });
    connect(lstFiles, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_rendering)
            m_player.selectFile(index);
    });
    connect(&m_player, &AudioPlayer::changed, this, &PlayerWindow::render);
    connect(&m_player.transport(), &PlayerTransport::changed, this, &PlayerWindow::renderMedia);
    render();
    renderMedia();
}

void PlayerWindow::buildGrid()
{
    AdvStringGrid1 = new QTableWidget(PlayerGrid::kDays + 1, PlayerGrid::kHours + 1, this);
    AdvStringGrid1->viewport()->installEventFilter(this);
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    AdvStringGrid1->setFocusPolicy(Qt::NoFocus);
    QFont font = AdvStringGrid1->font();
    font.setPointSize(7);
    AdvStringGrid1->setFont(font);
    // The minimum is lowered first, so that a larger minimum from the style does not stand in the
    // way of the 15-pixel rows.
    AdvStringGrid1->verticalHeader()->setMinimumSectionSize(kRowHeight);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    AdvStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no scroll bars the height must hold all rows: 32 rows of 15 pixels make 480, and a
    // frame one pixel wide brings it to 482.
    AdvStringGrid1->setFixedHeight((PlayerGrid::kDays + 1) * kRowHeight + 2 * AdvStringGrid1->frameWidth());
    // Each cell gets its item once, here; renderGrid changes these items in place and uses item()
    // without a null check.
    for (int row = 0; row <= PlayerGrid::kDays; ++row)
        for (int col = 0; col <= PlayerGrid::kHours; ++col) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            AdvStringGrid1->setItem(row, col, item);
        }
    // The signal gives the row first while selectSlot takes the column first: a click on row 3,
    // column 10 calls selectSlot(10, 3). Row 0 and column 0 are passed on as well.
    connect(AdvStringGrid1, &QTableWidget::cellClicked, this, [this](int row, int col) { m_player.selectSlot(col, row); });
}

QWidget *PlayerWindow::buildMediaPanel()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    lblLstFiles = boldLabel(QString(), panel);
    lstFiles = new QComboBox(panel);
    lblFileName = boldLabel(QString(), panel);
    lblStart = new QLabel(panel);
    lblEnd = new QLabel(panel);
    lblEnd->hide();
    lblDuration = new QLabel(panel);
    lblPos = new QLabel(panel);
    ProgressBar1 = new QSlider(Qt::Horizontal, panel);
    ProgressBar1->setPageStep(60000);
    grid->addWidget(lblLstFiles, 0, 0, 1, 6);
    grid->addWidget(lstFiles, 1, 0, 1, 6);
    grid->addWidget(lblFileName, 2, 0, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("Début :"), panel), 3, 0);
    grid->addWidget(lblStart, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Durée :"), panel), 3, 2);
    grid->addWidget(lblDuration, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("Position :"), panel), 3, 4);
    grid->addWidget(lblPos, 3, 5);
    grid->addWidget(lblEnd, 3, 6);
    grid->addWidget(ProgressBar1, 4, 0, 1, 6);
    connectSlider();
    return panel;
}

// A drag moves the shown position only; the media follows when the slider is let go. A click on
// the groove or a key moves it at once.
void PlayerWindow::connectSlider()
{
    PlayerTransport &t = m_player.transport();
    connect(ProgressBar1, &QSlider::sliderPressed, this, [&t] { t.holdPosition(); });
    connect(ProgressBar1, &QSlider::sliderMoved, this, [&t](int value) { t.dragPosition(value); });
    connect(ProgressBar1, &QSlider::sliderReleased, this, [this, &t] {
        // The slider's value is read and sent before the hold ends. valueChanged cannot do this,
        // as its handler ignores the changes made while the slider is down.
        t.setPosition(ProgressBar1->value());
        t.releasePosition();
    });
    connect(ProgressBar1, &QSlider::valueChanged, this, [this, &t](int value) {
        if (!m_rendering && !ProgressBar1->isSliderDown())
            t.setPosition(value);
    });
}

QWidget *PlayerWindow::buildTransportBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Each call appends its button to the row, so the order of the calls below is the order on
    // screen.
    const auto button = [this, bar, row](QStyle::StandardPixmap icon, const QString &hint) {
        auto *b = new QPushButton(style()->standardIcon(icon), QString(), bar);
        b->setToolTip(hint);
        row->addWidget(b);
        return b;
    };
    btnPlay = button(QStyle::SP_MediaPlay, QStringLiteral("Lecture"));
    btnPause = button(QStyle::SP_MediaPause, QStringLiteral("Pause"));
    btnStop = button(QStyle::SP_MediaStop, QStringLiteral("Stop"));
    btnPrev = button(QStyle::SP_MediaSkipBackward, QStringLiteral("Fichier précédent"));
    btnBack = button(QStyle::SP_MediaSeekBackward, QStringLiteral("Reculer"));
    btnStep = button(QStyle::SP_MediaSeekForward, QStringLiteral("Avancer"));
    btnNext = button(QStyle::SP_MediaSkipForward, QStringLiteral("Fichier suivant"));
    row->addStretch(1);
    // The lambdas refer to the player's own transport through t, not to a local copy, so they stay
    // valid after this method returns.
    PlayerTransport &t = m_player.transport();
    connect(btnPlay, &QPushButton::clicked, this, [&t] { t.play(); });
    connect(btnPause, &QPushButton::clicked, this, [&t] { t.pause(); });
    connect(btnStop, &QPushButton::clicked, this, [&t] { t.stop(); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { m_player.previousFile(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { m_player.nextFile(); });
    return bar;
}

void PlayerWindow::render()
{
    const AudioPlayerView &v = m_player.view();
    // The flag is a plain bool, not a counter: if one render ran inside the other, the inner one
    // would clear it and the rest of the outer one would be taken for operator input.
    m_rendering = true;
    setWindowTitle(v.caption);
    // Tabs are added when the view has more of them, but none is removed here.
    while (AdvTabSet1->count() < v.tabs.size())
        AdvTabSet1->addTab(QString());
    for (int tab = 0; tab < v.tabs.size(); ++tab)
        AdvTabSet1->setTabText(tab, v.tabs[tab]);
    AdvTabSet1->setCurrentIndex(v.tabIndex);
    lblKorvanelName->setText(v.korvanelName);
    lblPeriodRange->setText(v.periodRange);
    lblLstFiles->setText(v.listTitle);
    // On the first pass m_shown is still a default view, which could equal the real one and leave
    // the cells blank; m_gridShown forces that first drawing.
    if (!m_gridShown || v.grid != m_shown.grid || v.selectedColumn != m_shown.selectedColumn || v.selectedRow != m_shown.selectedRow)
        renderGrid();
    if (v.files != m_shown.files || v.fileIndex != m_shown.fileIndex)
        renderList();
    m_shown = v;
    m_gridShown = true;
    m_rendering = false;
}

void PlayerWindow::renderGrid()
{
    const AudioPlayerView &v = m_player.view();
    for (int row = 0; row <= PlayerGrid::kDays; ++row)
        for (int col = 0; col <= PlayerGrid::kHours; ++col) {
            const CellLook look = v.grid.look(col, row, v.selectedColumn, v.selectedRow);
            QTableWidgetItem *item = AdvStringGrid1->item(row, col);
            item->setText(look.text);
            item->setBackground(toColor(look.background));
            item->setForeground(toColor(look.foreground));
        }
}

void PlayerWindow::renderList()
{
    const AudioPlayerView &v = m_player.view();
    // clear() and addItems() move the current index by themselves, to -1 and then to 0, before the
    // view's index is set; the blocker keeps these steps from being signalled.
    const QSignalBlocker block(lstFiles);
    lstFiles->clear();
    lstFiles->addItems(v.files);
    lstFiles->setCurrentIndex(v.fileIndex);
}

void PlayerWindow::renderMedia()
{
    const PlayerMediaView &m = m_player.transport().view();
    m_rendering = true;
    lblFileName->setText(m.fileName);
    lblStart->setText(m.start);
    lblEnd->setText(m.end);
    lblDuration->setText(m.duration);
    lblPos->setText(m.position);
    setTextColor(lblPos, m.positionColor);
    // A shorter range clamps the slider: at 90000 with a new maximum of 60000 it jumps to 60000
    // and emits valueChanged, which would seek the media if m_rendering were not set.
    ProgressBar1->setRange(0, m.sliderMax);
    // During a drag the handle belongs to the operator; setting the value here would pull it from
    // under the mouse.
    if (!ProgressBar1->isSliderDown())
        ProgressBar1->setValue(m.sliderPosition);
    btnPlay->setEnabled(m.playEnabled);
    btnPause->setEnabled(m.pauseEnabled);
    btnStop->setEnabled(m.stopEnabled);
    btnPrev->setEnabled(m.previousEnabled);
    btnBack->setEnabled(m.backEnabled);
    btnStep->setEnabled(m.stepEnabled);
    btnNext->setEnabled(m.nextEnabled);
    m_rendering = false;
}

void PlayerWindow::setColumnWidths()
{
    AdvStringGrid1->setColumnWidth(0, PlayerGrid::kDateColumnWidth);
    // The hour columns share one width worked out from the viewport. With the scroll bars off,
    // setting widths cannot bring up a bar that would resize the viewport again.
    const int hourWidth = PlayerGrid::hourColumnWidth(AdvStringGrid1->viewport()->width());
    for (int col = 1; col <= PlayerGrid::kHours; ++col)
        AdvStringGrid1->setColumnWidth(col, hourWidth);
}

// The grid's inside is resized by the layout after the window: its columns follow it.
bool PlayerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == AdvStringGrid1->viewport() && event->type() == QEvent::Resize)
        setColumnWidths();
    // The resize is only observed: the base result lets it go on to the grid.
    return QWidget::eventFilter(watched, event);
}

void PlayerWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The player learns of visibility here and in hideEvent, so hiding by any route, closeEvent
    // included, is reported.
    m_player.setShown(true);
}

void PlayerWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_player.setShown(false);
}

void PlayerWindow::closeEvent(QCloseEvent *event)
{
    // closing is emitted while the window is still visible. Ignoring the event keeps Qt from
    // closing the widget itself, so a caller of close() gets false; hide() then leads to hideEvent
    // and setShown(false).
    emit closing();
    event->ignore();
    hide();
}

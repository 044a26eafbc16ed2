/*
 * Builds one fixed-size dialog that serves in two roles. The constructor lays everything out for
 * the ordinary one, with the status label hidden and OK visible; prepareAsSplash() swaps the two,
 * after which setInitStatus() has a visible label to write to. Nothing here switches back, so a
 * window turned into a splash has no OK button from then on.
 */
#include "ui/AboutWindow.h"

#include "common/Version.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutWindow::AboutWindow(const QString &mainVersion, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("A propos..."));
    setFixedSize(419, 307);
    setStyleSheet(QStringLiteral("AboutWindow { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                 "stop:0 #D6E7FF, stop:1 #527BC6); }"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Enregistreur audio programmable"), this);
    title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    auto *lblVersion = new QLabel(QStringLiteral("Korvanel ") + mainVersion, this);
    // The two literals are joined at compile time, so KORVANEL_VERSION has to be a string literal.
    auto *lblVersionNum = new QLabel(QStringLiteral("Version " KORVANEL_VERSION), this);
    auto *legal = new QLabel(QStringLiteral("Enregistreur d'antenne fonctionnant 24 h sur 24"), this);
    lblInitStatus = new QLabel(QStringLiteral("Initialisation en cours..."), this);
    lblInitStatus->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold;"));
    lblInitStatus->setVisible(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    for (QWidget *w : {static_cast<QWidget *>(title), static_cast<QWidget *>(lblVersion),
                       static_cast<QWidget *>(lblVersionNum), static_cast<QWidget *>(legal),
                       static_cast<QWidget *>(lblInitStatus)})
        layout->addWidget(w, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
}

void AboutWindow::prepareAsSplash()
{
    btnOK->setVisible(false);
    setWindowTitle(QStringLiteral("Initialisation"));
    lblInitStatus->setVisible(true);
}

void AboutWindow::setInitStatus(const QString &text)
{
    // setText() only schedules a repaint: the text shows once the event loop runs again.
    lblInitStatus->setText(text);
}

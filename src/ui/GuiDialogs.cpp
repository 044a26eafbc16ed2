/*
 * Shows the program's messages, questions and file choices through Qt's ready-made modal dialogs,
 * each parented to whichever window is active at that moment. The file dialogs work in two steps:
 * qtFilter rewrites the stored filter before the dialog opens, and withExtension completes the
 * name that comes back. A cancelled file or folder dialog yields an empty string.
 */
#include "ui/GuiDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QWidget *parentWindow() { return QApplication::activeWindow(); }

QString withExtension(QString file, const QString &defaultExt)
{
    // An empty name means the dialog was cancelled and must stay empty. With defaultExt "txt",
    // "notes" becomes "notes.txt", while "notes.log" is kept.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty() && !defaultExt.isEmpty())
        file += QChar('.') + defaultExt;
    return file;
}
}

void GuiDialogs::message(Kind kind, const QString &text)
{
    const QString title = QStringLiteral("Korvanel");
    QString shown = text;
    // A bare carriage return also counts as a line break: "a\rb" is shown on two lines.
    shown.replace(QChar('\r'), QChar('\n'));
    switch (kind) {
    case Kind::Warning: QMessageBox::warning(parentWindow(), title, shown); break;
    case Kind::Error: QMessageBox::critical(parentWindow(), title, shown); break;
    default: QMessageBox::information(parentWindow(), title, shown); break;
    }
}

Dialogs::Answer GuiDialogs::confirm(const QString &text)
{
    QString shown = text;
    shown.replace(QChar('\r'), QChar('\n'));
    // Cancel is the default button, so Enter pressed by reflex does not confirm; whatever is not
    // Yes is returned as Cancel.
    const auto answer = QMessageBox::question(parentWindow(), QStringLiteral("Confirmation"), shown,
                                              QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    return answer == QMessageBox::Yes ? Answer::Yes : Answer::Cancel;
}

QString GuiDialogs::openFile(const QString &filter, const QString &defaultExt, const QString &dir)
{
    return withExtension(QFileDialog::getOpenFileName(parentWindow(), QString(), dir, qtFilter(filter)), defaultExt);
}

QString GuiDialogs::saveFile(const QString &filter, const QString &defaultExt, const QString &dir)
{
    // The dialog does not ask before an existing file is picked, so a caller that cares must check
    // the returned name, which may have gained its extension after the dialog closed.
    return withExtension(QFileDialog::getSaveFileName(parentWindow(), QString(), dir, qtFilter(filter), nullptr,
                                                      QFileDialog::DontConfirmOverwrite),
                         defaultExt);
}

bool GuiDialogs::inputText(const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    // The present value is offered for editing and is replaced only on OK.
    const QString text = QInputDialog::getText(parentWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

QString GuiDialogs::chooseFolder(const QString &title, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parentWindow(), title, dir);
}

QString GuiDialogs::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QChar('|'));
    QStringList filters;
    // Parts go in pairs, and an odd last part is dropped: "Text|*.txt|All|*.*" gives "Text
    // (*.txt);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        const QString pattern = parts[i + 1];
        // A label that already shows its pattern is not given it twice.
        if (!label.contains(pattern))
            label += QStringLiteral(" (") + pattern + QChar(')');
        filters << label;
    }
    return filters.join(QStringLiteral(";;"));
}
